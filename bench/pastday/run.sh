#!/usr/bin/env bash
# A past day in the real app (the update test build against a loopback server of the relay's files):
# a tap to the rows drawn at a past day's rates, cold (asked of the server) and kept, beside a key
# press's redraw of the live screen; the chart's first drawing of five years of a pair and a
# pointer move over it, beside the frame budget. An argument sets the number of kept and key runs.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ ! -x build/update-test/host/cambrel-webdriver ]; then
  echo "skipped: make build-update-test has not run"
  exit 0
fi
# The server takes the relay test's fixed port.
exec flock /tmp/cambrel-e2e.lock node bench/pastday/bench.mjs "$@"
