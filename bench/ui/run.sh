#!/usr/bin/env bash
# Key press to next frame in the real app (WebKitWebDriver under Xvfb, 10 currencies, 200 presses):
# prints the median and the 95th percentile of the page work and of the frame beside their goals.
set -euo pipefail
cd "$(dirname "$0")/../.."
export CAMBREL_BUILD_DIR=${CAMBREL_BUILD_DIR:-build/native}
exec node bench/ui/press.mjs "$@"
