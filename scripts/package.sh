#!/usr/bin/env bash
# Builds the game and makes its Debian package in build/package/; prints the
# package's path. Install it with: sudo apt install ./build/package/monster-arena_*.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" >&2
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
cmake --build "$root/build" --target ma_package_files >&2
rm -rf "$root/build/package"
cpack --config "$root/build/CPackConfig.cmake" -B "$root/build/package" >&2
rm -rf "$root/build/package/_CPack_Packages"
ls "$root"/build/package/*.deb
