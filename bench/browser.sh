#!/usr/bin/env bash
# The page's size, first frame, idle CPU, tunes and memory in headless Chromium: builds the page
# and runs browser_bench.mjs. Usage: bench/browser.sh   (needs what the page's test needs)
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/web_build.sh" >/dev/null || exit 1
if [ ! -d "$root/tests/browser/node_modules" ]; then
  (cd "$root/tests/browser" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --silent) || exit 1
fi
node "$root/bench/browser_bench.mjs" "$root/build-web/site"
