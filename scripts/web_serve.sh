#!/usr/bin/env bash
# web_serve.sh [PORT]: builds the page, says where its one file is (build-web/ptrevok.html) and
# serves build-web/site on http://127.0.0.1:PORT/ until interrupted. The port is the argument, else $PORT, else 8000.
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
port=${1:-${PORT:-8000}}
if ! [[ $port =~ ^[0-9]{1,5}$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
  echo "usage: ./run web [PORT]: a port is a number from 1 to 65535, not '$port'" >&2
  exit 2
fi
"$root/scripts/web_build.sh" >&2 || { echo "web build failed" >&2; exit 1; }
echo "Pila Trevok as one file, to copy anywhere and open: $root/build-web/ptrevok.html"
echo "Pila Trevok is served on http://127.0.0.1:$port/ (Ctrl+C stops it)"
cd "$root/build-web/site" && exec python3 -m http.server --bind 127.0.0.1 "$port"
