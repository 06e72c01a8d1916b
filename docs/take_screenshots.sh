#!/usr/bin/env bash
# Screenshots of the window presenter (display mode 3) for the documentation, taken from the
# real window under Xvfb: docs/title.png, menu.png, addition.png and results.png. The pupil is
# scripted with xdotool: no instructions, one Addition problem answered 0 three times (about
# 30 s of the program's own pauses), then no more practice, which leads to the results table.
#
# Usage: docs/take_screenshots.sh [output directory, default docs/]   (after a build in build/;
#        needs Xvfb, xdotool and ImageMagick, packages xvfb, xdotool and imagemagick)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$root/docs}" && cd "${1:-$root/docs}" && pwd)
# shellcheck source=scripts/xvfb_window.sh
source "$root/scripts/xvfb_window.sh"
xvfb_window_open Xvfb xdotool import

shot() {
  kill -0 $app 2>/dev/null || { echo "the program ended before the $1 screen" >&2; exit 1; }
  timeout 20 import -window "$window" "$out/$1.png" && echo "wrote $out/$1.png"
}
keys() {
  xdotool key --delay 150 "$@"
}

sleep 2.5  # the title's window has zoomed open; it holds 61 ticks
shot title
sleep 3.5
keys n Return  # no instructions
sleep 1.5
shot menu
keys Return  # Addition, where the light bar starts
sleep 1
keys 1 Return  # one problem
sleep 1.5
shot addition
keys 0 Return 0 Return 0 Return n Return  # typed ahead: the pauses keep them
sleep 34
shot results
kill -TERM $app  # closing the window ends the run
wait $app
app=
