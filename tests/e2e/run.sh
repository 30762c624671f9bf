#!/usr/bin/env bash
# Runs the end-to-end tests against the built executables (it builds nothing): each test file starts
# its own Xvfb display, window manager, XDG folders and WebKitWebDriver. Later interface tests add
# more *.test.mjs files beside these, or in ui/test/e2e/, with the same harness.
set -euo pipefail
cd "$(dirname "$0")/../.."
export CAMBREL_BUILD_DIR=${CAMBREL_BUILD_DIR:-build/native}
for exe in cambrel cambrel-webdriver; do
  if [ ! -x "$CAMBREL_BUILD_DIR/host/$exe" ]; then
    echo "e2e: $CAMBREL_BUILD_DIR/host/$exe is missing; run make build first" >&2
    exit 1
  fi
done
files=(tests/e2e/*.test.mjs)
[ -d ui/test/e2e ] && files+=(ui/test/e2e/*.test.mjs)
# The files that serve the update-test build's fixed loopback ports (47443, 47444) would collide when two
# ran at once, so they run one at a time after the rest.
shared=() others=()
for file in "${files[@]}"; do
  if grep -qE '\b4744[34]\b' "$file"; then shared+=("$file"); else others+=("$file"); fi
done
status=0
node --test --test-concurrency=2 --test-timeout=180000 "${others[@]}" || status=$?
if [ ${#shared[@]} -gt 0 ]; then
  node --test --test-concurrency=1 --test-timeout=180000 "${shared[@]}" || status=$?
fi
exit $status
