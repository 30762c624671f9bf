#!/usr/bin/env bash
# make run-relay: the relay's serve on http://127.0.0.1:8080 (RELAY_LISTEN to change), fed by loopback
# HTTPS upstreams that play the three sources with the test fixtures dated today. Ctrl-C stops both.
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH=/usr/share/nodejs
work=build/relay-demo
listen=${RELAY_LISTEN:-127.0.0.1:8080}
mkdir -p "$work/published" "$work/upstream"
tests/support/make_test_ca.sh "$work/ca"
coproc UPSTREAM { exec node tests/support/https_server.mjs "$work/ca" "$work/upstream" 0; }
trap 'kill "$UPSTREAM_PID" 2>/dev/null || true' EXIT
read -r _ port <&"${UPSTREAM[0]}"
node --input-type=module -e "
import { prepareUpstreams } from './tests/support/relay_upstreams.mjs';
prepareUpstreams({ dir: '$work', certDir: '$work/ca', port: $port });
"
echo "run-relay: upstreams on https://127.0.0.1:$port; try curl -i http://$listen/latest.json and /healthz"
build/native/relay/cambrel-relay serve --config "$work/relay.json" --dir "$work/published" --listen "$listen"
