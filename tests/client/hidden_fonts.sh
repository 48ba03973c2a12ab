#!/bin/sh
# Runs a test program with the system's font folders hidden (an empty folder
# mounted over each in a private mount namespace), so whatever fonts it finds
# come from the game's assets: hidden_fonts.sh PROGRAM ARGS...
if [ "$(id -u)" -eq 0 ]; then ns="unshare -m --propagation private"; else ns="unshare -r -m --propagation private"; fi
$ns true 2>/dev/null || { echo "SKIP: no private mount namespace here (unshare)"; exit 77; }
exec $ns sh -c '
  set -e
  for d in /usr/share/fonts /usr/local/share/fonts; do
    if [ -d "$d" ]; then mount -t tmpfs none "$d"; fi
  done
  MA_SYSTEM_FONTS_HIDDEN=1 exec "$@"' hidden "$@"
