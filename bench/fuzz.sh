#!/usr/bin/env bash
# Runs every fuzz target for the given number of seconds each (default 60),
# from seeds made of the script tests, in the sanitizer build (build-asan,
# made here unless VELMORA_FUZZ_REBUILD=0; needs clang). The fuzzer goes on
# after a finding; each finding is kept under build-asan/fuzz-findings/<target>/
# and run again for its report. Findings that fuzz/known-crashes.txt lists are
# named; any other finding makes the exit status 1.
#   bash bench/fuzz.sh [seconds] [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(program statement expression arrays csv codepages)

if [ "${VELMORA_FUZZ_REBUILD:-1}" = 1 ] || [ ! -x build-asan/fuzz/fuzz_csv ]; then
  CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DVELMORA_FUZZ=ON > /dev/null
  cmake --build build-asan -j2 --target fuzz_targets
fi
work="$PWD/build-asan/fuzz-work"
findings="$PWD/build-asan/fuzz-findings"
rm -rf "$work/seeds"
python3 fuzz/make_seeds.py . "$work/seeds"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Prints the known-crash line a report matches; nothing when it matches none.
known_crash() {
  local report="$1" kind frame why
  while IFS=$'\t' read -r kind frame why; do
    [[ -z "$kind" || "$kind" == \#* ]] && continue
    if grep -Eq "ERROR: .*($kind)" "$report" && grep -Eq "$frame" "$report"; then
      echo "$why"
      return
    fi
  done < fuzz/known-crashes.txt
}

status=0
for t in "${targets[@]}"; do
  mkdir -p "$work/corpus/$t" "$findings/$t"
  log="$work/$t.log"
  marker="$work/$t.started"
  touch "$marker"
  echo "== fuzz_$t for ${seconds}s"
  ./build-asan/fuzz/fuzz_"$t" -fork=1 -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1 \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
    -artifact_prefix="$findings/$t/" "$work/corpus/$t" "$work/seeds/$t" > "$log" 2>&1 || true
  grep -E '^#[0-9]+: cov' "$log" | tail -1 || true
  while IFS= read -r -d '' input; do
    report="$input.report"
    # A stack overflow's report now and then comes without its stack: try again.
    for _ in 1 2 3; do
      ./build-asan/fuzz/fuzz_"$t" -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=20 \
        "$input" > "$report" 2>&1 || true
      grep -q '^    #1 ' "$report" && break
    done
    why="$(known_crash "$report")"
    if ! grep -Eq 'ERROR:|SUMMARY:|runtime error' "$report"; then
      # The fork mode leaves an empty input behind when it ends a job at the
      # time limit; what does not fail again on its own is no finding.
      echo "not reproduced: $(basename "$input")"
    elif [ -n "$why" ]; then
      echo "known: $(basename "$input") — $why"
    else
      status=1
      echo "NEW FINDING: $input"
      grep -E 'ERROR|SUMMARY|runtime error' "$report" | head -4
    fi
  done < <(find "$findings/$t" -type f ! -name '*.report' -newer "$marker" -print0)
done
exit $status
