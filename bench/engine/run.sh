#!/usr/bin/env bash
# evaluateLoose natively (Google Benchmark) and in wasm beside decimal.js (Node), in one run.
set -euo pipefail
cd "$(dirname "$0")/../.."
json=$(mktemp)
build/native/bench/engine/engine_bench --benchmark_format=json --benchmark_min_time=0.05 bench/engine/corpus.txt >"$json"
native=$(node -e '
  const r = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
  const t = r.benchmarks.map((b) => b.cpu_time * ({ ns: 1, us: 1e3, ms: 1e6 }[b.time_unit] ?? 1)).sort((a, b) => a - b);
  console.log(t[Math.floor(t.length / 2)]);' "$json")
rm -f "$json"
node bench/engine/compare.mjs "$native"
