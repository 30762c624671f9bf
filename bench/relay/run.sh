#!/usr/bin/env bash
# The rates relay. bench.mjs: one fetch round over loopback upstreams (time and peak memory, beside
# curl fetching the same three answers). serve.mjs: serve beside nginx serving the same latest.json
# with the same headers (requests per second against one worker and one per processor, p99 with and
# without keep-alive, memory after 100 000 connections, 2,000 idle connections while clients ask).
# Loopback only; bounded counts and times; stops by itself.
set -euo pipefail
cd "$(dirname "$0")/../.."
ulimit -n "$(ulimit -Hn)"
node bench/relay/bench.mjs "${RELAY_BENCH_ROUNDS:-10}"
exec node bench/relay/serve.mjs
