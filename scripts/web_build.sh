#!/usr/bin/env bash
# Builds the page (index.html, ptrevok.js, ptrevok.wasm) with Emscripten into build-web/site/.
set -u
# shellcheck source=scripts/setup.sh
source "$(dirname "$(readlink -f "$0")")/setup.sh"
root=$ptrevok_root
# emcc's optimiser needs Debian's acorn.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
if [ ! -f "$root/build-web/CMakeCache.txt" ]; then
  emcmake cmake -S "$root/web" -B "$root/build-web" -DCMAKE_BUILD_TYPE=Release >/dev/null || exit 1
fi
ptrevok_cmake_build "$root/build-web"
