#!/usr/bin/env bash
# Sets up, builds and runs the sample script (in console mode without a display).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
./build/velmora "${1:-examples/hello.vel}"
