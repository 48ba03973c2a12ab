#!/bin/sh
# What can be checked of the Android build here: the project files
# (CheckAndroidProject.java), and a configure of the game's CMake as an
# Android build, which must make the game's libraries and libmain.so and
# nothing that runs on the build machine (tests, benches, tools, icons).
#   check_android.sh SOURCE_DIR WORK_DIR
set -eu
src=$1
work=$2
fail() { echo "FAIL: $*"; exit 1; }

java "$src/tests/android/CheckAndroidProject.java" "$src/android"

rm -rf "$work"
cmake -S "$src" -B "$work" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$src/tests/android/stand_in_toolchain.cmake" \
  >"$work.log" 2>&1 || { cat "$work.log"; fail "the Android configure failed"; }
targets=$(ninja -C "$work" -t targets all | sed -n 's/^\([^:]*\): .*/\1/p' | sed 's#.*/##' | sort -u)
for want in libmain.so libma_engine.a libma_progress.a libma_hostbridge.a libma_gameplay.a libma_frontend.a \
  libma_content.a libma_client.a libma_app.a; do
  printf '%s\n' "$targets" | grep -qxF "$want" || fail "the Android build makes no $want"
done
for unwanted in monster-arena ma_make_icon ma_icons balance-sweep test_jvm test_client test_engine_core \
  bench_render_bench ma_package_files; do
  if printf '%s\n' "$targets" | grep -qxF "$unwanted"; then fail "the Android build makes $unwanted"; fi
done
if printf '%s\n' "$targets" | grep -qE '^(test_|bench_|fuzz_)'; then fail "the Android build makes tests or benches"; fi
grep -q '^MA_BUILD_TESTS:BOOL=OFF' "$work/CMakeCache.txt" || fail "MA_BUILD_TESTS is not off for Android"
if grep -q '^Java_JAVAC_EXECUTABLE' "$work/CMakeCache.txt"; then fail "the Android configure looked for a JDK"; fi
[ ! -e "$work/CTestTestfile.cmake" ] || fail "the Android build registers tests"
echo "android configure: $(printf '%s\n' "$targets" | grep -E '^lib(main|ma_).*' | tr '\n' ' ')"
