#!/usr/bin/env bash
# Sets everything up, builds the game, its tests and benchmarks, runs the whole
# suite (with the browser build played in headless Chromium), then builds and runs it once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, and gives each fuzz target of tests/fuzz a few
# seconds. Any failure or sanitizer report fails the run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${JOBS:-$(nproc)}"

"$root/scripts/setup.sh"
# The browser build and its test (ctest's browser_game) need their own tools.
"$root/scripts/web.sh" --setup

# Compiled objects are cached outside the clone (ccache), keyed without the
# clone's path, so a fresh clone of the same sources rebuilds in seconds.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi

echo "== build"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
cmake --build "$root/build" -j "$jobs"
# Window tests need a display: the suite runs inside one virtual X server
# (Mesa's llvmpipe renders), 24-bit so GL finds an RGB visual.
xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24")
echo "== tests"
# On a loaded machine the virtual display now and then refuses a window its
# connection ("no display"); a test that fails twice in a row is ours.
"${xvfb[@]}" ctest --test-dir "$root/build" --output-on-failure -j "$jobs" --repeat until-pass:2

echo "== render bench"
# Draw calls, triangles and frame time of a six-rival arena at each graphics
# quality, and the time to the first menu and arena frames, kept in the log (about 40 s).
"${xvfb[@]}" "$root/build/bench/bench_render_bench"
"${xvfb[@]}" "$root/build/bench/bench_startup_bench"
echo "== browser budgets"
# Measured by the browser test above (none is asserted), beside the window's.
cat "$root/build/browser-budgets.txt" 2>/dev/null || echo "(the browser test wrote no budgets)"

echo "== build with sanitizers"
cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMA_SANITIZE=ON -DMA_BUILD_BENCH=OFF "${launcher[@]}"
cmake --build "$root/build-asan" -j "$jobs"
echo "== tests with sanitizers"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# Leaks inside the GL driver, SDL and the font libraries are theirs; the file
# names only those libraries, never our code.
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
# LeakSanitizer's own tracer now and then crashes while the GL driver's threads
# wind down at exit ("Tracer caught signal 11", after the test has passed); a
# test that fails twice in a row is ours, so each failure gets one rerun.
"${xvfb[@]}" ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" --repeat until-pass:2
# Every parser of outside input, a few seconds each under the sanitizers
# (docs/reliability.md has the longer run).
echo "== fuzzing"
JOBS="$jobs" "$root/scripts/fuzz.sh" 5
echo "== all tests passed"
