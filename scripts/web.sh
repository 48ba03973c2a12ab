#!/usr/bin/env bash
# The game in the browser. Installs what is missing (Debian's emscripten and
# Node.js, the tools for the compressed copies), builds the libraries for
# WebAssembly once (scripts/web-deps.sh, cached outside the clone), then the
# game into build/web/: index.html, the .js, .wasm and .data, with .br and .gz
# copies where the tools exist.
#
#   ./scripts/web.sh                 build build/web
#   ./scripts/web.sh --serve [PORT]  build, then serve build/web on http://127.0.0.1:PORT (8080)
#   ./scripts/web.sh --setup         install what is missing, build nothing
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
serve=""
port=8080
case "${1:-}" in
  --serve) serve=1; port="${2:-8080}" ;;
  --setup) ;;
  "") ;;
  *) echo "usage: $0 [--serve [PORT] | --setup]" >&2; exit 2 ;;
esac

# Debian's packages the browser build and its test need, only those missing.
# Node.js and npm come from Debian unless the machine already has its own.
packages=(emscripten node-acorn binaryen cmake ninja-build ccache dpkg-dev
  libglm-dev nlohmann-json3-dev brotli gzip debian-archive-keyring
  chromium g++ zlib1g-dev libgl-dev)
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "web: installing missing packages: ${missing[*]}" >&2
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi
[ "${1:-}" = "--setup" ] && exit 0

# emcc's JavaScript optimiser needs Debian's acorn, wherever node comes from.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
n="$(nproc)"
jobs="${JOBS:-$((n < 4 ? n : 4))}"
deps="$("$root/scripts/web-deps.sh")"
out="$root/build/web"
mkdir -p "$out"

# Compiled objects are cached outside the clone, keyed without the clone's path.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
bullet_libs="$deps/lib/libBulletDynamics.a;$deps/lib/libBulletCollision.a;$deps/lib/libLinearMath.a"
echo "== web build (libraries: $deps)" >&2
emcmake cmake -S "$root" -B "$root/build/web-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" "${launcher[@]}" \
  -DCMAKE_PREFIX_PATH="$deps" -DCMAKE_FIND_ROOT_PATH="$deps" \
  -DBULLET_INCLUDE_DIRS="$deps/include/bullet" -DBULLET_LIBRARIES="$bullet_libs" \
  -DMA_WEB_OUT="$out" >"$root/build/web-configure.log" 2>&1 || {
  tail -n 40 "$root/build/web-configure.log" >&2
  exit 1
}
cmake --build "$root/build/web-build" -j "$jobs"

# The icons, drawn by the game's own code (the same art as the desktop's).
icons="$root/build/web-icons"
mkdir -p "$icons"
icon_srcs=("$root"/packaging/icon/make_icon.cpp "$root"/packaging/icon/png.cpp "$root"/art/icon/icon_art.cpp)
if [ ! -x "$icons/ma_make_icon" ] ||
  [ -n "$(find "$root/packaging/icon" "$root/art/icon" -newer "$icons/ma_make_icon" -type f | head -n 1)" ]; then
  g++ -std=c++20 -O2 -I"$root" "${icon_srcs[@]}" -lz -o "$icons/ma_make_icon"
fi
"$icons/ma_make_icon" "$icons" icon
cp "$icons/256x256/apps/icon.png" "$out/icon-256.png"
cp "$icons/512x512/apps/icon.png" "$out/icon-512.png"

# Compressed copies for servers that send them (web/serve.js does).
for f in "$out"/monster-arena.{js,wasm,data} "$out"/{index.html,page.js,host.js,page.css}; do
  [ -f "$f" ] || continue
  gzip -9 -n -k -f "$f"
  if command -v brotli >/dev/null; then brotli -q 11 -k -f "$f"; fi
done
echo "web: built $out" >&2

if [ -n "$serve" ]; then
  exec node "$root/web/serve.js" "$out" "$port"
fi
