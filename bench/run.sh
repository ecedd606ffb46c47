#!/usr/bin/env bash
# Builds Velmora and runs the benchmarks: bash bench/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh > /dev/null
python3 bench/run.py build/velmora
QT_QPA_PLATFORM=offscreen build/bench/objects_bench
QT_QPA_PLATFORM=offscreen build/bench/dialogs_bench
QT_QPA_PLATFORM=offscreen build/bench/lists_bench
QT_QPA_PLATFORM=offscreen build/bench/menus_bench
