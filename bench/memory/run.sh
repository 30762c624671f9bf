#!/usr/bin/env bash
# Memory over a long session of the real app: PSS of every process before 20 000 key presses, right
# after them and after the web view has had time to collect.
set -euo pipefail
cd "$(dirname "$0")/../.."
export CAMBREL_BUILD_DIR=${CAMBREL_BUILD_DIR:-build/native}
exec node bench/memory/presses.mjs "$@"
