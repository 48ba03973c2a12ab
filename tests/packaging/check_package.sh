#!/usr/bin/env bash
# Checks the Debian package the way a player's machine meets it:
#   check_package.sh STEP BUILD_DIR SOURCE_DIR WORK_DIR
#   build     makes the .deb from the build tree (CPack) and unpacks it into WORK_DIR/root
#   contents  the files are in their standard places, the icons have their sizes, and the
#             dependencies are the runtime packages of the libraries the program links
#   lint      lintian passes the package with no override, the desktop entry and the
#             AppStream metadata (its screenshots too) pass Debian's validators
#   play      the unpacked game, with the source and build trees hidden, is found on a
#             player's PATH in /usr/games, wins a mission headless with the bot, and
#             opens its window when there is a display
set -euo pipefail
step="$1" build="$(cd "$2" && pwd)" src="$(cd "$3" && pwd)" work="$4"
id=org.monsterarena.MonsterArena
root="$work/root"
fail() { echo "FAIL: $*" >&2; exit 1; }

case "$step" in
build)
  rm -rf "$work"
  mkdir -p "$work"
  cpack --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
  deb=$(ls "$work"/cpack/*.deb)
  cp "$deb" "$work/monster-arena.deb"
  dpkg-deb -x "$work/monster-arena.deb" "$root"
  dpkg-deb --info "$work/monster-arena.deb"
  ;;

contents)
  for f in usr/games/monster-arena usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
    usr/share/doc/monster-arena/copyright usr/share/doc/monster-arena/changelog.gz \
    usr/share/man/man6/monster-arena.6.gz; do
    [ -f "$root/$f" ] || fail "missing $f"
  done
  [ ! -e "$root/usr/bin" ] || fail "a program in /usr/bin: Debian keeps games in /usr/games"
  [ ! -e "$root/usr/share/lintian" ] || fail "a lintian override ships: the package must pass as it is"
  for t in "$src"/content/data/*.json; do
    cmp -s "$t" "$root/usr/share/monster-arena/data/$(basename "$t")" || fail "content table $(basename "$t") not shipped as is"
  done
  # Every font of the assets ships: as a link to a font package's copy of the
  # same file where Debian has one, else as the file itself.
  for t in "$src"/content/data/fonts/*; do
    shipped="$root/usr/share/monster-arena/data/fonts/$(basename "$t")"
    if [ -L "$shipped" ]; then
      # Relative, as Debian's policy asks: data/fonts is three folders below share/.
      target=$(readlink "$shipped")
      case "$target" in ../../../fonts/*) ;; *) fail "font link $(basename "$t") points at $target" ;; esac
      system="/usr/share/fonts/${target#../../../fonts/}"
      cmp -s "$t" "$system" || fail "font $(basename "$t") differs from the font package's $system"
    else
      cmp -s "$t" "$shipped" || fail "font $(basename "$t") not shipped as is"
    fi
  done
  for s in 16 24 32 48 64 128 256 512; do
    png="$root/usr/share/icons/hicolor/${s}x${s}/apps/$id.png"
    [ -f "$png" ] || fail "missing icon $png"
    # IHDR width and height, big-endian, at bytes 16..23.
    read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$png")
    [ "$w" = "$s" ] && [ "$h" = "$s" ] || fail "icon ${s}x${s} is ${w}x${h}"
  done
  # The package that owns the library the loader picks for the program (dpkg
  # may know it under /lib or /usr/lib, either being a link to the other).
  resolved=$(ldd "$root/usr/games/monster-arena")
  owner() {
    local path real p
    path=$(echo "$resolved" | awk -v l="$1" '$1 == l && $2 == "=>" { print $3; exit }')
    [ -n "$path" ] || return 0
    real=$(readlink -f "$path")
    for p in "$path" "$real" "${real#/usr}" "/usr${path}"; do
      dpkg -S "$p" 2>/dev/null | head -1 | cut -d: -f1 && return 0
    done
  }
  # The manual page names every option the program's --help lists, and the
  # changelog's newest entry is the package's version.
  man=$(gunzip -c "$root/usr/share/man/man6/monster-arena.6.gz")
  for opt in $("$root/usr/games/monster-arena" --help | grep -oE '^  --[a-z-]+'); do
    grep -qF -- "$(echo "$opt" | sed 's/-/\\-/g')" <<<"$man" || fail "the manual page lacks $opt"
  done
  version=$(dpkg-deb -f "$work/monster-arena.deb" Version)
  head -1 < <(gunzip -c "$root/usr/share/doc/monster-arena/changelog.gz") | grep -qF "monster-arena ($version)" ||
    fail "packaging/changelog does not start with version $version"
  depends=$(dpkg-deb -f "$work/monster-arena.deb" Depends)
  echo "Depends: $depends"
  names=" $(echo "$depends" | tr ',|' '\n\n' | sed 's/(.*//; s/ //g' | tr '\n' ' ') "
  # Every shared library the program links comes from a package it depends on.
  for lib in $(readelf -d "$root/usr/games/monster-arena" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'); do
    pkg=$(owner "$lib")
    [ -n "$pkg" ] || fail "no installed package owns $lib"
    case "$names" in *" $pkg "*) echo "$lib: $pkg" ;; *) fail "$lib comes from $pkg, which the package does not depend on" ;; esac
  done
  # GL is opened through SDL, the fonts by file name: no linked library names
  # them. Every font package the project installs is one the game draws with.
  fonts=$(grep -oE '\bfonts-[a-z0-9.+-]+' "$src/scripts/setup.sh" | sort -u)
  for pkg in libgl1 $fonts; do
    case "$names" in *" $pkg "*) ;; *) fail "no dependency on $pkg (packaging/CMakeLists.txt)" ;; esac
  done
  case "$names" in *-dev\ *) fail "a build-only package among the dependencies: $depends" ;; esac
  # Nothing in the package points back at the tree it was built from.
  if grep -rlF "$src/" "$root" >/dev/null; then fail "the package names the source tree: $(grep -rlF "$src/" "$root")"; fi
  ;;

lint)
  # No override: every warning and error of Debian's own check counts, and the
  # hardening of Debian's build flags must be in the binary.
  lintian --info --display-info --pedantic --no-tag-display-limit "$work/monster-arena.deb" >"$work/lintian.log" 2>&1 || true
  cat "$work/lintian.log"
  if grep -E '^[EWX]: ' "$work/lintian.log"; then fail "lintian reports errors or warnings"; fi
  for tag in hardening-no-bindnow hardening-no-fortify-functions hardening-no-relro hardening-no-pie; do
    if grep -q " $tag " "$work/lintian.log"; then fail "lintian: $tag (the build lacks Debian's build flags)"; fi
  done
  dynamic=$(readelf -W -d "$root/usr/games/monster-arena") symbols=$(readelf -W --dyn-syms "$root/usr/games/monster-arena")
  grep -qE 'BIND_NOW|FLAGS.*NOW' <<<"$dynamic" || fail "the program is not linked with BIND_NOW"
  grep -q '__[a-z]*_chk' <<<"$symbols" || fail "no fortified functions in the program"
  # Every screenshot the metadata names is one of ours, of the size it says.
  meta="$root/usr/share/metainfo/$id.metainfo.xml"
  shots=$(grep -oE '<image [^>]*>[^<]+</image>' "$meta" || true)
  [ -n "$shots" ] || fail "the metadata has no screenshots"
  while read -r shot; do
    url=$(echo "$shot" | sed -E 's/.*>([^<]+)<.*/\1/')
    want_w=$(echo "$shot" | sed -nE 's/.*width="([0-9]+)".*/\1/p')
    want_h=$(echo "$shot" | sed -nE 's/.*height="([0-9]+)".*/\1/p')
    case "$url" in https://*/screenshots/*.png) ;; *) fail "screenshot $url is not an https PNG under screenshots/" ;; esac
    png="$src/packaging/screenshots/$(basename "$url")"
    [ -f "$png" ] || fail "screenshot $url: no $png"
    read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$png")
    [ "$w" = "$want_w" ] && [ "$h" = "$want_h" ] || fail "screenshot $png is ${w}x${h}, the metadata says ${want_w}x${want_h}"
    echo "screenshot $(basename "$url"): ${w}x${h}"
  done <<<"$shots"
  grep -q '<url type="homepage">https://' "$meta" || fail "the metadata has no homepage"
  desktop-file-validate "$root/usr/share/applications/$id.desktop"
  appstreamcli validate --no-net --strict --explain "$root/usr/share/metainfo/$id.metainfo.xml"
  appstreamcli validate-tree --no-net --strict --explain "$root"
  ;;

play)
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  case "$tmp/" in "$src/"* | "$build/"*) fail "the temp folder $tmp lies inside the tree it must not see" ;; esac
  dpkg-deb -x "$work/monster-arena.deb" "$tmp/root"
  cp "$src/tests/packaging/win_mission0.txt" "$tmp/script.txt"
  mkdir -p "$tmp/empty"
  # A private mount namespace in which the source and build trees are empty
  # folders: whatever the game reads, it cannot be there.
  if [ "$(id -u)" -eq 0 ]; then ns=(unshare -m --propagation private); else ns=(unshare -r -m --propagation private); fi
  "${ns[@]}" true 2>/dev/null || { echo "SKIP: no private mount namespace here (unshare)"; exit 77; }
  hidden() {
    "${ns[@]}" env -u MA_CONTENT_DIR -u MA_FONT_DIR bash -c '
      set -e
      # The build tree first: it is often inside the source tree.
      for d in "$BUILD" "$SRC"; do
        if [ -d "$d" ]; then mount --bind "$EMPTY" "$d"; fi
      done
      for d in "$BUILD" "$SRC"; do
        if [ -e "$d" ] && [ -n "$(ls -A "$d")" ]; then echo "$d is still visible" >&2; exit 1; fi
      done
      cd /
      exec "$@"' hidden "$@"
  }
  export SRC="$src" BUILD="$build" EMPTY="$tmp/empty"
  game="$tmp/root/usr/games/monster-arena"
  # The font packages the game depends on, as an installed system has them.
  ln -s /usr/share/fonts "$tmp/root/usr/share/fonts"

  # A player types its name: Debian's PATH for users ends in /usr/games.
  userpath=$(sed -n 's/^ENV_PATH[[:space:]]*PATH=//p' /etc/login.defs 2>/dev/null)
  userpath=${userpath:-/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games}
  case ":$userpath:" in *:/usr/games:*) ;; *) fail "/usr/games is not on the users' PATH ($userpath)" ;; esac
  if [ -d /usr/games ]; then
    found=$("${ns[@]}" env GAMES="$tmp/root/usr/games" PATH="$userpath" bash -c \
      'mount --bind "$GAMES" /usr/games && command -v monster-arena && monster-arena --version')
    echo "$found"
    [ "$(echo "$found" | head -1)" = /usr/games/monster-arena ] || fail "monster-arena is not found on PATH in /usr/games"
    echo "$found" | grep -qE '^monster-arena [0-9]' || fail "monster-arena --version from PATH printed no version"
  fi

  # Seed 2's game is one the bot wins (it wins mission 0 about four games in five).
  hidden "$game" --headless --autoplay --seed 2 --data-dir "$tmp/saves" --script "$tmp/script.txt" >"$tmp/out" 2>"$tmp/err" ||
    { cat "$tmp/out" "$tmp/err"; fail "the unpacked game did not finish its script"; }
  for line in "scene 1" "active completePanal 1" "pref Mission 1" "pref PlayerCoins 150"; do
    grep -qxF "$line" "$tmp/out" || { cat "$tmp/out" "$tmp/err"; fail "no line \"$line\" in the transcript"; }
  done
  [ -f "$tmp/saves/prefs.txt" ] || fail "no saves in the --data-dir folder"
  echo "unpacked game won mission 0 with the source tree hidden"

  if [ -n "${DISPLAY:-}" ]; then
    hidden "$game" --data-dir "$tmp/saves" --frames 30 --screenshot "$tmp/shot.bmp" >"$tmp/wout" 2>"$tmp/werr" ||
      { cat "$tmp/wout" "$tmp/werr"; fail "the unpacked game's window did not run"; }
    [ -s "$tmp/shot.bmp" ] || fail "the window saved no screenshot"
    if grep -qi "font" "$tmp/werr"; then cat "$tmp/werr"; fail "the window reports a font problem"; fi
    echo "unpacked game drew its window"
  fi

  # The control: the same tree without its data folder fails and names the
  # folder it looked in, so the run above read the unpacked tree's tables.
  rm -rf "$tmp/root/usr/share/monster-arena/data"
  if hidden "$game" --headless --data-dir "$tmp/saves2" --script "$tmp/script.txt" >"$tmp/out" 2>"$tmp/err"; then
    fail "the game ran without its data folder"
  fi
  grep -qF "$tmp/root/usr/share/monster-arena/data/" "$tmp/err" || { cat "$tmp/err"; fail "the error does not name the install's data folder"; }
  echo "without its data folder the unpacked game stops and names it"
  ;;

*) fail "unknown step $step" ;;
esac
