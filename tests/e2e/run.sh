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
exec node --test --test-concurrency=2 --test-timeout=180000 "${files[@]}"
