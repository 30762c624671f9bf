#!/usr/bin/env bash
# Start-up and idle memory of the host against a bare web view; prints both figures and the ratios.
set -euo pipefail
cd "$(dirname "$0")/../.."
export CAMBREL_BUILD_DIR=${CAMBREL_BUILD_DIR:-build/native}
exec node bench/startup/startup.mjs
