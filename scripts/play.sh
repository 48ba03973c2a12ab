#!/usr/bin/env bash
# Sets everything up, builds the game and plays it. Options go to the game
# (see ./scripts/play.sh --help). The set-up and build output goes to a log
# file; only a failure shows it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$root/build"
log="$root/build/play-build.log"
echo "play.sh: setting up and building (log: $log)" >&2
if ! {
  "$root/scripts/setup.sh" &&
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
    cmake --build "$root/build" --target monster-arena
} >"$log" 2>&1; then
  echo "play.sh: the set-up or build failed; the end of $log:" >&2
  tail -n 40 "$log" >&2
  exit 1
fi
echo "play.sh: starting the game" >&2
exec "$root/build/monster-arena" "$@"
