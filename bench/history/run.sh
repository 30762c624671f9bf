#!/usr/bin/env bash
# The relay's backfill of a full history: a fixture of 7,000 working days x 30 codes made from a seed
# (about the ECB's file since 1999), served over loopback HTTPS, backfilled into an empty folder and
# again into the filled one, each with its time and peak memory beside the same run's baselines: curl
# fetching the same file and xmllint's plain streaming parse of it. Then a round's update of the index
# and series beside a rebuild of all of them. Bounded; stops by itself.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build/native
days=${HISTORY_BENCH_DAYS:-7000}
codes=${HISTORY_BENCH_CODES:-30}
work=$(mktemp -d)
server=
cleanup() {
  exec 3>&- 2>/dev/null || true
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$build/bench/history/history_bench" fixture "$work/hist.xml" "$days" "$codes" 26
tests/support/make_test_ca.sh "$work/ca"
mkfifo "$work/in"
node tests/support/https_server.mjs "$work/ca" "$work" <"$work/in" >"$work/port" &
server=$!
exec 3>"$work/in"
for _ in $(seq 100); do grep -q listening "$work/port" && break; sleep 0.1; done
port=$(sed -n 's/listening //p' "$work/port")
url="https://127.0.0.1:$port/files/hist.xml"
printf '{"sources":[{"name":"European Central Bank","kind":"ecb-xml","url":"%s","historyUrl":"%s"}],"caBundle":"%s"}\n' \
  "$url" "$url" "$work/ca/ca.pem" >"$work/relay.json"

# name, then the command: prints its wall time and peak resident memory.
declare -A seconds
measure() {
  local name=$1
  shift
  /usr/bin/time -f '%e %M' -o "$work/time" "$@" >"$work/out" 2>&1 || { cat "$work/out"; return 1; }
  read -r s kb <"$work/time"
  seconds[$name]=$s
  printf '%-44s %7.2f s  peak %6.1f MiB\n' "$name" "$s" "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')"
}
ratio() { printf '  %s / %s: %.1f\n' "$1" "$2" "$(awk -v a="${seconds[$1]}" -v b="${seconds[$2]}" 'BEGIN { print (b > 0 ? a / b : 0) }')"; }

echo "fixture: $days days x $codes codes, $(($(stat -c %s "$work/hist.xml") / 1024)) KiB of XML"
measure "download alone (curl, baseline)" curl -sf --cacert "$work/ca/ca.pem" -o "$work/copy.xml" "$url"
measure "plain streaming parse (xmllint, baseline)" xmllint --stream --noout "$work/hist.xml"
measure "the relay's adapter alone" "$build/bench/history/history_bench" parse "$work/hist.xml"
measure "backfill into an empty folder" "$build/relay/cambrel-relay" backfill --config "$work/relay.json" --out "$work/out-dir"
tail -1 "$work/out"
measure "backfill again (every day there)" "$build/relay/cambrel-relay" backfill --config "$work/relay.json" --out "$work/out-dir"
ratio "backfill into an empty folder" "plain streaming parse (xmllint, baseline)"
ratio "backfill into an empty folder" "download alone (curl, baseline)"
ratio "backfill again (every day there)" "plain streaming parse (xmllint, baseline)"
echo "files: $(find "$work/out-dir" -type f | wc -l), $(du -sk "$work/out-dir" | cut -f1) KiB"
"$build/bench/history/history_bench" round "$work/out-dir"
