#!/usr/bin/env bash
# CPU and memory of the window presenter while the program waits for the pupil, under Xvfb:
# first at the instructions question (a typed line, the cursor blinking), then at the main menu
# (waiting for a key, nothing moving). CPU is user + system time of all the program's threads
# over the measuring time, from /proc/PID/stat; memory is the peak resident set (VmHWM).
#
# Usage: bench/window_idle.sh [seconds per scene, default 10]   (after a build in build/;
#        needs Xvfb and xdotool, packages xvfb and xdotool)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
# shellcheck source=scripts/xvfb_window.sh
source "$root/scripts/xvfb_window.sh"
xvfb_window_open Xvfb xdotool

ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' /proc/$app/stat; }
measure() {
  local scene=$1 before after
  before=$(cpu_ticks)
  sleep "$seconds"
  after=$(cpu_ticks)
  awk -v name="$scene" -v t=$((after - before)) -v hz="$ticks_per_second" -v s="$seconds" \
    -v threads="$(find "/proc/$app/task" -mindepth 1 -maxdepth 1 | wc -l)" \
    'BEGIN { printf "%-22s CPU %5.2f %% over %d s (%d ticks), %d thread(s)\n", name, 100 * t / hz / s, s, t, threads }'
}

sleep 6  # the title screen holds 61 ticks, then the question is asked
measure "instructions question"
xdotool key --delay 100 n Return
sleep 2
measure "main menu"
echo "peak RSS $(awk '/VmHWM/ { print $2, $3 }' /proc/$app/status)"
