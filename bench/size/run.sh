#!/usr/bin/env bash
# Size of the shipped wasm module before compression, beside its deferred part (the code of past days
# and charts, fetched when first asked for), the whole module as linked, the full module the tests load
# (which adds the engine's and the rates' own functions), and the page's other files.
set -euo pipefail
cd "$(dirname "$0")/../.."
dir=build/wasm/web
goal=350000
size() { stat -c %s "$1"; }
kib() { awk -v b="$1" 'BEGIN { printf "%7.1f KB", b / 1000 }'; }
shipped=$(size "$dir/cambrel-core.wasm")
full=$(size "$dir/cambrel-core-full.wasm")
echo "wasm module sizes before compression (gzip -9 in brackets)"
echo "  shipped cambrel-core.wasm        $(kib "$shipped")  ($(kib "$(gzip -9c "$dir/cambrel-core.wasm" | wc -c)"))"
echo "  deferred part                    $(kib "$(size "$dir/cambrel-core.deferred.wasm")")  ($(kib "$(gzip -9c "$dir/cambrel-core.deferred.wasm" | wc -c)")), fetched with the first past day or chart"
echo "  full cambrel-core-full.wasm      $(kib "$full")"
echo "  shipped loader cambrel-core.mjs  $(kib "$(size "$dir/cambrel-core.mjs")")"
verdict=$([ "$shipped" -le "$goal" ] && echo met || echo "NOT MET")
echo "GOAL shipped wasm module: $(kib "$shipped" | tr -s ' ') (goal ≤ 350 KB) $verdict"
