#!/usr/bin/env bash
# Builds the page (index.html, ptrevok.js, ptrevok.wasm) with Emscripten into build-web/site/.
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# emcc's optimiser needs Debian's acorn.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
if [ ! -f "$root/build-web/CMakeCache.txt" ]; then
  emcmake cmake -S "$root/web" -B "$root/build-web" -DCMAKE_BUILD_TYPE=Release >/dev/null || exit 1
fi
cmake --build "$root/build-web" -j "$(nproc)" -- --no-print-directory | grep -v -E '^\[ *[0-9]+%\]'
[ "${PIPESTATUS[0]}" -eq 0 ]
