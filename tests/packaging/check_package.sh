#!/usr/bin/env bash
# Checks the Debian package the way a player's machine meets it:
#   check_package.sh STEP BUILD_DIR SOURCE_DIR WORK_DIR
#   build     makes the .deb from the build tree (CPack) and unpacks it into WORK_DIR/root
#   contents  the files are in their standard places, the icons have their sizes, and the
#             dependencies are the runtime packages of the libraries the program links
#   lint      the desktop entry and the AppStream metadata pass Debian's validators
#   play      the unpacked game, with the source and build trees hidden, wins a mission
#             headless with the bot, and opens its window when there is a display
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
  for f in usr/bin/monster-arena usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
    usr/share/doc/monster-arena/copyright usr/share/doc/monster-arena/changelog.gz \
    usr/share/man/man6/monster-arena.6.gz usr/share/lintian/overrides/monster-arena; do
    [ -f "$root/$f" ] || fail "missing $f"
  done
  for t in "$src"/content/data/*.json; do
    cmp -s "$t" "$root/usr/share/monster-arena/data/$(basename "$t")" || fail "content table $(basename "$t") not shipped as is"
  done
  # Every font of the assets ships: as a link to a font package's copy of the
  # same file where Debian has one, else as the file itself.
  for t in "$src"/content/data/fonts/*; do
    shipped="$root/usr/share/monster-arena/data/fonts/$(basename "$t")"
    if [ -L "$shipped" ]; then
      target=$(readlink "$shipped")
      case "$target" in /usr/share/fonts/*) ;; *) fail "font link $(basename "$t") points at $target" ;; esac
      cmp -s "$t" "$target" || fail "font $(basename "$t") differs from the font package's $target"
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
  resolved=$(ldd "$root/usr/bin/monster-arena")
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
  for opt in $("$root/usr/bin/monster-arena" --help | grep -oE '^  --[a-z-]+'); do
    grep -qF -- "$(echo "$opt" | sed 's/-/\\-/g')" <<<"$man" || fail "the manual page lacks $opt"
  done
  version=$(dpkg-deb -f "$work/monster-arena.deb" Version)
  head -1 < <(gunzip -c "$root/usr/share/doc/monster-arena/changelog.gz") | grep -qF "monster-arena ($version)" ||
    fail "packaging/changelog does not start with version $version"
  depends=$(dpkg-deb -f "$work/monster-arena.deb" Depends)
  echo "Depends: $depends"
  names=" $(echo "$depends" | tr ',|' '\n\n' | sed 's/(.*//; s/ //g' | tr '\n' ' ') "
  # Every shared library the program links comes from a package it depends on.
  for lib in $(readelf -d "$root/usr/bin/monster-arena" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'); do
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
  game="$tmp/root/usr/bin/monster-arena"

  hidden "$game" --headless --autoplay --data-dir "$tmp/saves" --script "$tmp/script.txt" >"$tmp/out" 2>"$tmp/err" ||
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
