#!/usr/bin/env bash
# Sets everything up, builds the game and plays it. Options go to the game
# (see ./scripts/play.sh --help).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" >&2
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
cmake --build "$root/build" --target monster-arena >&2
exec "$root/build/monster-arena" "$@"
