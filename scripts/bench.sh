#!/usr/bin/env bash
# Runs every benchmark under bench/<name>/run.sh in turn; each prints its own figures and ratios.
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH=/usr/share/nodejs
for script in bench/*/run.sh; do
  echo "== $(dirname "$script")"
  "$script"
done
