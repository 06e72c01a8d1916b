#!/usr/bin/env bash
# CPU and memory of the window presenter while the program waits for the pupil, under Xvfb:
# first at the instructions question (a typed line, the cursor blinking), then at the main menu
# (waiting for a key, nothing moving). CPU is user + system time of all the program's threads
# over the measuring time, from /proc/PID/stat; memory is the peak resident set (VmHWM).
#
# Usage: bench/window_idle.sh [seconds per scene, default 10]   (after a build in build/)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
program=${PTREVOK_BIN:-$root/build/ptrevok}
seconds=${1:-10}
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "needs $tool (packages xvfb, xdotool)" >&2; exit 1; }
done
[ -x "$program" ] || { echo "no program at $program: build first" >&2; exit 1; }

display=99
while [ -e /tmp/.X11-unix/X$display ] || [ -e /tmp/.X$display-lock ]; do display=$((display + 1)); done
workdir=$(mktemp -d)
Xvfb :$display -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() {
  [ -n "${app:-}" ] && kill $app 2>/dev/null && wait $app 2>/dev/null
  kill $xvfb 2>/dev/null && wait $xvfb 2>/dev/null
  rm -rf "$workdir"
}
trap cleanup EXIT
export DISPLAY=:$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

cd "$workdir"
PTREVOK_ADAPTER=ega SDL_AUDIODRIVER=dummy "$program" >/dev/null 2>&1 &
app=$!
window=$(timeout 10 xdotool search --sync --name "Pila Trevok" | head -1)
[ -n "$window" ] || { echo "the window did not appear" >&2; exit 1; }
xdotool windowfocus --sync "$window" 2>/dev/null

ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' /proc/$app/stat; }
measure() {
  local scene=$1 before after
  before=$(cpu_ticks)
  sleep "$seconds"
  after=$(cpu_ticks)
  awk -v name="$scene" -v t=$((after - before)) -v hz="$ticks_per_second" -v s="$seconds" \
    -v threads="$(ls /proc/$app/task | wc -l)" \
    'BEGIN { printf "%-22s CPU %5.2f %% over %d s (%d ticks), %d thread(s)\n", name, 100 * t / hz / s, s, t, threads }'
}

sleep 6  # the title screen holds 61 ticks, then the question is asked
measure "instructions question"
xdotool key --delay 100 n Return
sleep 2
measure "main menu"
echo "peak RSS $(awk '/VmHWM/ { print $2, $3 }' /proc/$app/status)"
