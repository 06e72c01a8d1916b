#!/usr/bin/env bash
# A key's latency in the window on X11, as a pupil meets it: the program on a private Xvfb, keys
# pressed through the server's keyboard (XTEST), each timed to the window's redraw that echoes it
# (bench/key_latency.c, through the DAMAGE extension). Prints the median, the 90th percentile and
# the largest of KEYS keys.
# Usage: bench/window_key_latency.sh [KEYS, default 41]   (after a build in build/)
# PTREVOK_PROGRAM names the program (default: build/ptrevok of this tree).
set -u
root=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
program=${PTREVOK_PROGRAM:-$root/build/ptrevok}
keys=${1:-41}
[ -x "$program" ] || { echo "no program at $program (build first)" >&2; exit 1; }
for tool in Xvfb cc; do
  command -v $tool >/dev/null || { echo "needs $tool (packages xvfb, gcc)" >&2; exit 1; }
done

work=$(mktemp -d --tmpdir ptrevok-key-latency-XXXXXX)
display=99
while [ -e /tmp/.X11-unix/X$display ] || [ -e /tmp/.X$display-lock ]; do display=$((display + 1)); done
Xvfb :$display -screen 0 1600x1200x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
export DISPLAY=:$display
cc -O2 -o "$work/key_latency" "$root/bench/key_latency.c" -lX11 -lXdamage || exit 1
for _ in $(seq 50); do [ -S /tmp/.X11-unix/X$display ] && break; sleep 0.1; done

(cd "$work" && PTREVOK_ADAPTER=ega SDL_AUDIODRIVER=dummy "$work/key_latency" "$keys" "$program") \
  >"$work/times" || exit 1
# A key never echoed within 5 s is written as -1, and counted apart.
sort -n "$work/times" | awk '
  $1 < 0 { missed++; next }
  { v[++n] = $1 }
  END {
    if (n == 0) { print "no key was echoed"; exit 1 }
    printf "key to echo, ms, %d keys: median %.2f, 90th percentile %.2f, largest %.2f; %d never echoed\n",
      n, v[int((n + 1) / 2)], v[int(n * 0.9 + 0.5)], v[n], missed
  }'
