#!/usr/bin/env bash
# Key press to next frame in the real app (WebKitWebDriver under Xvfb, 10 currencies, 200 presses):
# prints the page work per press and whether the frame after the page got the key draws the change,
# beside their goals, with a bare text line taking the same keys as the baseline, then the same for
# presses that move the active row and those that follow them, and the arrows' figures beside the
# typing ones. An argument sets the number of typing presses; PRESS_DUMP=file keeps every press's
# times as JSON.
set -euo pipefail
cd "$(dirname "$0")/../.."
export CAMBREL_BUILD_DIR=${CAMBREL_BUILD_DIR:-build/native}
exec node bench/ui/press.mjs "$@"
