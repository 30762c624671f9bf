#!/usr/bin/env bash
# A main-screen key press (10 conversions and formatted amounts), natively and in wasm under Node.
set -euo pipefail
cd "$(dirname "$0")/../.."
native=$(build/native/bench/rates/rates_bench)
node bench/rates/press.mjs "$native"
