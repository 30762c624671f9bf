#!/usr/bin/env bash
# Memory over a long session of the real app: PSS of every process before 20 000 key presses and, in
# rounds, right after them and after a full JavaScript collection; a bare web view given the same
# presses beside it. Reads the processes' page maps, so it runs as root.
set -euo pipefail
cd "$(dirname "$0")/../.."
export CAMBREL_BUILD_DIR=${CAMBREL_BUILD_DIR:-build/native}
exec node bench/memory/presses.mjs "$@"
