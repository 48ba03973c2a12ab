#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (everything under
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs each one for a
# bounded time from its seed corpus. Any crash, leak, sanitizer report or hang
# fails the run and leaves the input that caused it in build-fuzz/findings/.
#
#   ./scripts/fuzz.sh            5 seconds per target (what scripts/test.sh runs)
#   ./scripts/fuzz.sh 600        ten minutes per target
#   ./scripts/fuzz.sh 600 prefs  one target only
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-5}"
only="${2:-}"
jobs="${JOBS:-$(nproc)}"
build="$root/build-fuzz"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMA_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
targets=()
for src in "$root"/tests/fuzz/*_fuzz.cpp; do
  name="$(basename "$src" _fuzz.cpp)"
  if [ -z "$only" ] || [ "$only" = "$name" ]; then targets+=("$name"); fi
done
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"

export MA_CONTENT_DIR="$root/content/data"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
mkdir -p "$build/findings"
for name in "${targets[@]}"; do
  # New inputs go to a scratch corpus; the seeds in the tree stay as they are.
  work="$build/corpus/$name"
  mkdir -p "$work"
  echo "== fuzz $name for ${seconds}s"
  "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$name-" "$work" "$root/tests/fuzz/corpus/$name" \
    2>"$build/findings/$name.log" || {
    tail -n 60 "$build/findings/$name.log"
    echo "fuzz $name failed; the input is in $build/findings/"
    exit 1
  }
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$build/findings/$name.log" | tr '\n' ' '
  echo
done
echo "== fuzzing passed"
