#!/usr/bin/env bash
# Runs every fuzzer in build/fuzz for a bounded time from its seed corpus; any finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shopt -s nullglob
status=0
for fuzzer in build/fuzz/tests/fuzz/*_fuzz; do
  name=$(basename "$fuzzer" _fuzz)
  work=$(mktemp -d)
  mkdir "$work/corpus" && cp -r "tests/fuzz/corpus/$name/." "$work/corpus/" 2>/dev/null || true
  echo "fuzz: $name for ${seconds}s"
  if ! (cd "$work" && "$OLDPWD/$fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
        -rss_limit_mb=4096 -print_final_stats=0 corpus >"$work.log" 2>&1); then
    echo "fuzz: $name FAILED"; tail -n 40 "$work.log"; status=1
  else
    tail -n 1 "$work.log"
  fi
  rm -rf "$work" "$work.log"
done
exit $status
