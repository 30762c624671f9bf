#!/usr/bin/env bash
# Start-up (exec to the main screen on the X display, with its split) and idle memory of the host against
# a bare web view showing a trivial page; prints the figures and the ratios beside their goals.
set -euo pipefail
cd "$(dirname "$0")/../.."
export CAMBREL_BUILD_DIR=${CAMBREL_BUILD_DIR:-build/native}
exec node bench/startup/startup.mjs
