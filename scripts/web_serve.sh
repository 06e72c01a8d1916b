#!/usr/bin/env bash
# Builds the page and serves build-web/site on http://127.0.0.1:8000/ until interrupted.
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/web_build.sh" >&2 || { echo "web build failed" >&2; exit 1; }
echo "Pila Trevok is served on http://127.0.0.1:8000/ (Ctrl+C stops it)"
cd "$root/build-web/site" && exec python3 -m http.server --bind 127.0.0.1 8000
