#!/usr/bin/env bash
# Installs the Debian packages Monster Arena needs, only those that are missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache
  libbullet-dev libglm-dev nlohmann-json3-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-ttf-dev libgl-dev libgl1-mesa-dri libpng-dev
  fonts-lato fonts-bebas-neue
  xvfb xauth xdotool glslang-tools
  zlib1g-dev dpkg-dev desktop-file-utils appstream lintian
  openjdk-17-jdk-headless
  clang-14 libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all needed packages are installed"
  exit 0
fi

echo "setup: installing missing packages: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
$sudo apt-get update -qq
# The JDK's installer links its manual pages into this folder, which slim Debian
# images leave out; without it the install fails.
$sudo mkdir -p /usr/share/man/man1
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
