#!/usr/bin/env bash
# Unpacks the sources of the libraries the Android build compiles into
# android/deps/ (docs/android.md): SDL from its signed release (Debian's
# source package leaves out SDL's Java side), the rest from Debian's source
# packages, which apt checks against the archive's signatures.
#
#   android/deps.sh            needs deb-src lines for bookworm, gpg, and SDL's
#                              release key imported (docs/android.md)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
deps="$here/deps"
sdl_version=2.26.5   # the version Debian 12 ships, which the desktop build uses
mkdir -p "$deps"
cd "$deps"

# SDL: the release tarball, refused unless its signature verifies.
if [ ! -d sdl2 ]; then
  base="https://github.com/libsdl-org/SDL/releases/download/release-$sdl_version/SDL2-$sdl_version.tar.gz"
  curl -fL -o sdl2.tar.gz "$base"
  curl -fL -o sdl2.tar.gz.sig "$base.sig"
  gpg --verify sdl2.tar.gz.sig sdl2.tar.gz
  mkdir sdl2
  tar -xzf sdl2.tar.gz -C sdl2 --strip-components=1
  rm sdl2.tar.gz sdl2.tar.gz.sig
fi

# The others from Debian 12's source packages, each into a fixed folder name.
fetch() {
  local package=$1 folder=$2
  [ -d "$folder" ] && return 0
  local work
  work=$(mktemp -d "$deps/.src.XXXXXX")
  (cd "$work" && apt-get source --only-source "$package/bookworm")
  local unpacked
  unpacked=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -1)
  mv "$unpacked" "$folder"
  rm -rf "$work"
}
fetch libsdl2-ttf sdl2-ttf
fetch freetype freetype
fetch bullet bullet
fetch glm glm
fetch nlohmann-json3 nlohmann-json
echo "android/deps: $(ls "$deps" | tr '\n' ' ')"
