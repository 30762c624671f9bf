#!/usr/bin/env bash
# Every process of the app killed at once (kill -9) right after a burst of key presses, N times:
# prints how many kills lost the last change and how many lost two or more keys, with the host's copy
# of the record and, in the same run, with the web view's storage alone (the copy removed before the
# restart), which is the baseline.
set -euo pipefail
cd "$(dirname "$0")/../.."
export CAMBREL_BUILD_DIR=${CAMBREL_BUILD_DIR:-build/native}
exec node bench/durability/kill.mjs "$@"
