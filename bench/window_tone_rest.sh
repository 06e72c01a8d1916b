#!/usr/bin/env bash
# Wake-ups of all the window's threads while it waits at a typed-line prompt (the cursor
# blinking), before any tone and after tones, under Xvfb with SDL's dummy audio driver: 10 s at
# Addition's count prompt, then one problem with three wrong tries (two wrong tones) and 10 s at
# "DO YOU WANT TO PRACTICE AGAIN". A wake-up is a voluntary context switch, summed over threads.
# Usage: bench/window_tone_rest.sh [SECONDS, default 10]   (after a build in build/; needs Xvfb
#        and xdotool, packages xvfb and xdotool)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
# shellcheck source=scripts/xvfb_window.sh
source "$root/scripts/xvfb_window.sh"
# shellcheck source=bench/wakeups.sh
source "$root/bench/wakeups.sh"
xvfb_window_open Xvfb xdotool

sleep 4  # the title screen holds 61 ticks
xdotool key --delay 100 n Return
sleep 1
xdotool key --delay 100 Return  # Addition, the light bar's first entry
sleep 1
measure_wakeups "count prompt, before any tone" "$app" "$seconds"
xdotool key --delay 100 1 Return
sleep 1
xdotool key --delay 100 0 Return 0 Return 0 Return
sleep 24  # two wrong-answer pauses of 180 ticks, then the answer shown
measure_wakeups "practice question, after tones" "$app" "$seconds"
