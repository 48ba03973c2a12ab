#!/usr/bin/env bash
# Builds the libraries the browser build links (SDL2, FreeType, SDL2_ttf,
# Bullet) for WebAssembly from Debian's own source packages, once, into a cache
# folder outside the clone, and prints that folder (an install prefix with
# include/ and lib/). Later runs with the same script and the same emcc find the
# finished prefix and return at once, without touching the network.
#
#   ./scripts/web-deps.sh            prints the prefix, building it first if needed
#
# The sources come through apt-get source with an apt configuration of our own
# (a deb-src list, lists and cache folders under the cache folder); the
# machine's apt sources are never read or changed. glm and nlohmann-json are
# header-only and come from the machine's Debian -dev packages.
#   MA_WEB_DEPS_DIR   cache root (default: ${XDG_CACHE_HOME:-~/.cache}/monster-arena/web-deps)
#   MA_DEBIAN_MIRROR  archive to fetch sources from (default: http://deb.debian.org/debian)
#   JOBS              parallel build jobs (default and ceiling: 4)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cache_root="${MA_WEB_DEPS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/monster-arena/web-deps}"
mirror="${MA_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
jobs="${JOBS:-4}"
if [ "$jobs" -gt 4 ]; then jobs=4; fi

# The headers of header-only libraries, from the machine's -dev packages, are
# copied on every run (they follow the packages): glm, nlohmann-json, and the
# Khronos GL declarations the client's loader is written against.
headers() {
  local inc="$1/include"
  cp -r /usr/include/glm /usr/include/nlohmann "$inc/"
  mkdir -p "$inc/GL" "$inc/KHR"
  cp /usr/include/GL/glcorearb.h "$inc/GL/"
  cp /usr/include/KHR/khrplatform.h "$inc/KHR/"
  # Their CMake package files locate the headers relative to themselves.
  mkdir -p "$1/share/cmake"
  cp -r /usr/share/cmake/glm /usr/share/cmake/nlohmann_json "$1/share/cmake/"
}

# The key changes whenever the recipe of the built libraries (this file down to
# the headers above) or the compiler does, so a stale prefix is never reused.
emcc_version="$(emcc --version | head -n 1)"
key="$( { sed '/^# The headers of header-only/,/^}/d' "$0"; echo "$emcc_version"; } | sha256sum | cut -c1-16)"
prefix="$cache_root/$key"
if [ -f "$prefix/.complete" ]; then
  headers "$prefix"
  echo "$prefix"
  exit 0
fi

log() { echo "web-deps: $*" >&2; }
log "building the browser libraries into $prefix (once; later runs reuse it)"
work="$cache_root/work-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix/include" "$prefix/lib"

# A private apt: our own source list, lists and package cache. Only the
# machine's trusted keyring is shared, so the archive's signatures are checked.
apt_dir="$cache_root/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
cat >"$apt_dir/sources.list" <<EOF
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror bookworm-updates main
EOF
apt_opts=(
  -o "Dir::Etc::sourcelist=$apt_dir/sources.list"
  -o "Dir::Etc::sourceparts=/dev/null"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
  -o "Debug::NoLocking=1"
)
# Run as root, apt would hand downloads to its _apt user, who cannot write here.
if [ "$(id -u)" -eq 0 ]; then apt_opts+=(-o "APT::Sandbox::User=root"); fi
log "fetching the source lists"
apt-get "${apt_opts[@]}" -qq update >&2
sources=(libsdl2 freetype libsdl2-ttf bullet)
(cd "$work" && apt-get "${apt_opts[@]}" -qq source "${sources[@]}" >&2)
# Record what was built, for the credits and for anyone reading the cache.
for s in "${sources[@]}"; do
  dsc="$(ls "$work"/"${s}"_*.dsc)"
  echo "$s $(basename "$dsc" .dsc | cut -d_ -f2)"
done >"$prefix/SOURCES.txt"
srcdir() { find "$work" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -n 1; }

# Static libraries only, no demos, tests or shared objects; -O2 like the game.
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix"
  -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS_RELEASE=-O2 -DCMAKE_CXX_FLAGS_RELEASE=-O2)
build() {
  local name="$1" src="$2"
  shift 2
  log "building $name"
  emcmake cmake -S "$src" -B "$work/build-$name" "${common[@]}" "$@" >"$work/$name.log" 2>&1 &&
    cmake --build "$work/build-$name" -j "$jobs" >>"$work/$name.log" 2>&1 &&
    cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 || {
    tail -n 40 "$work/$name.log" >&2
    log "$name failed; the whole log is $work/$name.log"
    exit 1
  }
}

# Without threads, as the game is built: a threaded wasm needs cross-origin
# isolation headers from every server that hosts it.
build sdl2 "$(srcdir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
build freetype "$(srcdir freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build sdl2-ttf "$(srcdir libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
  -DSDL2TTF_INSTALL=ON
build bullet "$(srcdir bullet)" -DBUILD_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF \
  -DBUILD_PYBULLET=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF \
  -DBUILD_BULLET3=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DINSTALL_LIBS=ON -DUSE_GLUT=OFF \
  -DUSE_GRAPHICAL_BENCHMARK=OFF -DBULLET2_MULTITHREADING=OFF

headers "$prefix"
for s in "${sources[@]}"; do
  d="$(srcdir "$s")"
  mkdir -p "$prefix/licenses/$s"
  cp "$d/debian/copyright" "$prefix/licenses/$s/copyright"
done
rm -rf "$work"
touch "$prefix/.complete"
log "done"
echo "$prefix"
