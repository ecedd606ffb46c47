#!/usr/bin/env bash
# Sets up, builds and runs every test: unit tests, widget tests and script tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2
cd ..
# In CI (or with VELMORA_SANITIZERS=1) the same tests run again under the
# address and undefined-behaviour sanitizers, the kept fuzz findings among
# them, and a short fuzzing run (FUZZ_SECONDS=N per target; 10 in CI).
if [ "${CI:-}" = true ] || [ "${VELMORA_SANITIZERS:-0}" = 1 ]; then
  bash scripts/test-sanitizers.sh
fi
