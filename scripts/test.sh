#!/usr/bin/env bash
# Sets up, builds and runs every test: unit tests, widget tests and script tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2
cd ..
# With VELMORA_SANITIZERS=1 the same tests run again under the address and
# undefined-behaviour sanitizers, followed by a short fuzzing run.
if [ "${VELMORA_SANITIZERS:-0}" = 1 ]; then
  bash scripts/test-sanitizers.sh
fi
