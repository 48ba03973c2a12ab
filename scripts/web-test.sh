#!/usr/bin/env bash
# Builds the browser game (scripts/web.sh) and plays it in Debian's Chromium,
# headless, as a phone held in landscape (tests/web/browser_test.js). The test's
# npm packages (puppeteer-core, from tests/web/package-lock.json) are installed
# once per lock file into a cache folder outside the clone. ctest runs this.
#   ./scripts/web-test.sh [--shots DIR] [--report FILE]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$root/build"
log="$root/build/web-test-build.log"
# Beside the rest of the suite: a few jobs only.
n="$(nproc)"
export JOBS="${JOBS:-$((n < 4 ? n : 4))}"
if ! "$root/scripts/web.sh" >"$log" 2>&1; then
  tail -n 60 "$log"
  echo "web-test: the browser build failed; the whole log is $log"
  exit 1
fi

lock="$root/tests/web/package-lock.json"
mods="${XDG_CACHE_HOME:-$HOME/.cache}/monster-arena/web-test/$(sha256sum "$lock" | cut -c1-16)"
if [ ! -f "$mods/.complete" ]; then
  rm -rf "$mods"
  mkdir -p "$mods"
  cp "$root/tests/web/package.json" "$lock" "$mods/"
  (cd "$mods" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
  touch "$mods/.complete"
fi
export NODE_PATH="$mods/node_modules"
exec node "$root/tests/web/browser_test.js" "$root/build/web" "$@"
