#!/usr/bin/env bash
# The rates relay: one fetch round over loopback upstreams (time and peak memory, beside curl fetching
# the same three answers), and serve's requests per second for /latest.json with and without
# If-None-Match (beside Node's own HTTP server sending the same file). Bounded counts; stops by itself.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec node bench/relay/bench.mjs "${RELAY_BENCH_ROUNDS:-10}" "${RELAY_BENCH_REQUESTS:-4000}"
