#!/usr/bin/env bash
# Sets up, builds the run time alone (not the tests) and runs the sample
# script (in console mode without a display).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja
cmake --build build --target velmora
./build/velmora "${1:-examples/hello.vel}"
