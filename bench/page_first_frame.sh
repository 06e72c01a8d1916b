#!/usr/bin/env bash
# Measures the page's first frame on a first visit against a one-canvas Emscripten page built
# with the same emcc and size options, interleaved (see page_first_frame.mjs).
# Usage: bench/page_first_frame.sh [LOADS [EARLIER_SITE...]]   (needs what the page's test needs: emscripten,
#        nodejs, npm, chromium)
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/web_build.sh" >/dev/null || exit 1
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}  # emcc's optimiser needs Debian's acorn
minimal=$root/build-web/minimal_page
mkdir -p "$minimal"
emcc -Oz -sENVIRONMENT=web -sFILESYSTEM=0 -sMALLOC=emmalloc "$root/bench/minimal_page/minimal_page.c" \
  -o "$minimal/minimal_page.js" || exit 1
cp "$root/bench/minimal_page/index.html" "$minimal/"
if [ ! -d "$root/tests/browser/node_modules" ]; then
  (cd "$root/tests/browser" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --silent) || exit 1
fi
loads=${1:-15}
shift $(($# > 0 ? 1 : 0))
node "$root/bench/page_first_frame.mjs" "$loads" "$minimal" "$root/build-web/site" "$@"
