#!/usr/bin/env bash
# Measures the page's first frame on a first visit against a one-canvas Emscripten page built
# with the same emcc and size options, interleaved, and the page as one file from disk against
# that page built as one file, from disk (see page_first_frame.mjs).
# Usage: bench/page_first_frame.sh [LOADS [EARLIER_SITE_DIR_OR_ONE_FILE...]]
#        (needs what the page's test needs: emscripten, nodejs, npm, chromium)
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/web_build.sh" >/dev/null || exit 1
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}  # emcc's optimiser needs Debian's acorn
minimal=$root/build-web/minimal_page
mkdir -p "$minimal"
emcc -Oz -sENVIRONMENT=web -sFILESYSTEM=0 -sMALLOC=emmalloc "$root/bench/minimal_page/minimal_page.c" \
  -o "$minimal/minimal_page.js" || exit 1
cp "$root/bench/minimal_page/index.html" "$minimal/"
# The same page as one file, the code inside its script, for a visit from disk.
minimal_file=$root/build-web/minimal_page_file
mkdir -p "$minimal_file"
emcc -Oz -sENVIRONMENT=web -sFILESYSTEM=0 -sMALLOC=emmalloc -sSINGLE_FILE=1 \
  "$root/bench/minimal_page/minimal_page.c" -o "$minimal_file/minimal_page.js" || exit 1
cp "$root/bench/minimal_page/index.html" "$minimal_file/"
if [ ! -d "$root/tests/browser/node_modules" ]; then
  (cd "$root/tests/browser" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --silent) || exit 1
fi
loads=${1:-15}
shift $(($# > 0 ? 1 : 0))
# Earlier builds given as folders are sites; files (an earlier ptrevok.html) are opened from disk.
earlier_sites=()
earlier_files=()
for earlier in "$@"; do
  if [ -d "$earlier" ]; then earlier_sites+=("$earlier"); else earlier_files+=("$earlier"); fi
done
node "$root/bench/page_first_frame.mjs" "$loads" "$minimal" "$root/build-web/site" "${earlier_sites[@]}" \
  --disk "$minimal_file/index.html" "$root/build-web/ptrevok.html" "${earlier_files[@]}"
