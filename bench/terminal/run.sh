#!/usr/bin/env bash
# The terminal's answer (`cambrel calc 100`) against units(1) converting 100 USD to EUR, alternating
# runs in the same round; prints wall time, peak memory and their ratios beside the goals.
set -euo pipefail
cd "$(dirname "$0")/../.."
export CAMBREL_BUILD_DIR=${CAMBREL_BUILD_DIR:-build/native}
exec node bench/terminal/terminal.mjs
