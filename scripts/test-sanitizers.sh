#!/usr/bin/env bash
# Builds Velmora with clang under AddressSanitizer and UndefinedBehavior-
# Sanitizer (build-asan/), runs the test suite there, then runs each fuzz
# target for a short while (FUZZ_SECONDS each; 10 in CI, else none).
# Tests listed in tests/sanitizer-known-failures.txt (faults being mended in
# the core) are left out and named at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

# Leaks at exit are not what this build looks for (Qt and fontconfig keep
# caches to the end); any other finding ends the process with a report.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DVELMORA_FUZZ=ON > /dev/null
cmake --build build-asan -j2

known=$(grep -v '^\s*#' tests/sanitizer-known-failures.txt | awk 'NF {print $1}' | paste -sd'|' || true)
# The install and editor tests check files, not memory: the normal build runs
# them. So does the WebEngine browser test: Chromium's own sized deletes trip
# the sanitizer's new/delete check inside the library, not in our code.
exclude="^(install|editor_syntax|widgets\.browser_test\.webengine)\$"
[ -n "$known" ] && exclude="$exclude|^($known)\$"
(cd build-asan && ctest --output-on-failure -j2 -E "$exclude")
# The kept findings above are the fixed regression tests; a short random run
# of every target looks for new ones (a minute in all in CI, FUZZ_SECONDS per
# target otherwise).
seconds="${FUZZ_SECONDS:-0}"
[ "${CI:-}" = true ] && [ -z "${FUZZ_SECONDS:-}" ] && seconds=10
if [ "$seconds" -gt 0 ]; then
  VELMORA_FUZZ_REBUILD=0 bash bench/fuzz.sh "$seconds"
fi
if [ -n "$known" ]; then
  echo "Left out under the sanitizers (known faults being mended): ${known//|/, }"
fi
