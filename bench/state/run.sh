#!/usr/bin/env bash
# One key press end to end: natively (Google Benchmark) and in wasm (Node), in one run.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${CAMBREL_NATIVE_BUILD:-build/native}
json=$(mktemp)
"$build/bench/state/state_bench" --benchmark_format=json --benchmark_min_time=0.2 >"$json"
native=$(node -e '
  const r = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
  const ns = (name) => { const b = r.benchmarks.find((x) => x.name === name); return b.cpu_time * ({ ns: 1, us: 1e3, ms: 1e6 }[b.time_unit] ?? 1); };
  console.log([ns("BM_Press"), ns("BM_Save"), ns("BM_MainScreen")].join(" "));' "$json")
rm -f "$json"
# shellcheck disable=SC2086
node bench/state/press.mjs $native
