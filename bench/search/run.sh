#!/usr/bin/env bash
# The desktop search's service: its start on the first search and each query's answer, from a
# returning user's record, beside the session bus's own answer (which shares none of the service's work).
set -euo pipefail
cd "$(dirname "$0")/../.."
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p "$data/app.cambrel.cambrel"
node bench/returning_user.mjs >"$data/app.cambrel.cambrel/state.json"
build/native/bench/search/search_bench "$data"
