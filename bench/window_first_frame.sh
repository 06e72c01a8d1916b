#!/usr/bin/env bash
# The window's first frame against a minimal SDL2 program's (bench/minimal_window.c), under a
# private Xvfb: both started in turn, RUNS times each, timed from the start to the first drawing
# that leaves a pixel that is not black (bench/first_frame.c, through the DAMAGE extension).
# Then the connections each opens to the X server, counted with strace. Prints the medians and
# the counts side by side, with their ratios.
# Usage: bench/window_first_frame.sh [RUNS, default 21]   (after a build in build/)
# PTREVOK_PROGRAM names the program (default: build/ptrevok of this tree).
set -u
root=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
program=${PTREVOK_PROGRAM:-$root/build/ptrevok}
runs=${1:-21}
[ -x "$program" ] || { echo "no program at $program (build first)" >&2; exit 1; }
for tool in Xvfb strace cc pkg-config; do
  command -v $tool >/dev/null || { echo "needs $tool (packages xvfb, strace, gcc, pkg-config)" >&2; exit 1; }
done

work=$(mktemp -d --tmpdir ptrevok-first-frame-XXXXXX)
display=99
while [ -e /tmp/.X11-unix/X$display ] || [ -e /tmp/.X$display-lock ]; do display=$((display + 1)); done
# 1600 x 1200, as the other window scripts: the program opens its window at twice 640 x 480.
Xvfb :$display -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
export DISPLAY=:$display

cc -O2 -o "$work/first_frame" "$root/bench/first_frame.c" -lX11 -lXdamage || exit 1
read -r -a sdl_cflags <<<"$(pkg-config --cflags sdl2)"
read -r -a sdl_libs <<<"$(pkg-config --libs sdl2)"
cc -O2 "${sdl_cflags[@]}" -o "$work/minimal_window" "$root/bench/minimal_window.c" \
  "${sdl_libs[@]}" || exit 1
for _ in $(seq 50); do [ -S /tmp/.X11-unix/X$display ] && break; sleep 0.1; done

# The program in a fresh directory (a fresh configuration file), with silent tones.
run_program() { (cd "$work" && PTREVOK_ADAPTER=ega SDL_AUDIODRIVER=dummy "$@" "$program"); }
run_peer() { "$@" "$work/minimal_window"; }
for _ in $(seq "$runs"); do
  run_program "$work/first_frame" >>"$work/program.times" || exit 1
  run_peer "$work/first_frame" >>"$work/peer.times" || exit 1
done

# Connections to the display's socket, whether by path or in the abstract namespace.
connections() {
  strace -f -e trace=connect -o "$work/strace.log" timeout -s TERM 3 "$@" >/dev/null 2>&1
  grep -c "X11-unix/X$display\"" "$work/strace.log"
}
ours_connections=$(run_program connections)
peer_connections=$(run_peer connections)

median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ours=$(median "$work/program.times")
theirs=$(median "$work/peer.times")
printf '%-28s %12s %14s\n' "" "ptrevok" "minimal SDL2"
printf '%-28s %12.1f %14.1f   ratio %.2fx\n' "first frame, ms (median of $runs)" "$ours" "$theirs" \
  "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { print a / b }')"
printf '%-28s %12d %14d   ratio %.2fx\n' "X connections" "$ours_connections" "$peer_connections" \
  "$(awk -v a="$ours_connections" -v b="$peer_connections" 'BEGIN { print a / b }')"
