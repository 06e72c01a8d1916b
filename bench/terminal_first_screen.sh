#!/usr/bin/env bash
# The program's first screen in a terminal against a bare ncurses program's first screen (one
# line of text, bench/minimal_screen.c): both started on fresh 80 x 25 pseudo-terminals, in
# turn, RUNS times each; the time is from the start to the last byte of the first burst of
# output. Prints the medians side by side and their ratio.
# Usage: bench/terminal_first_screen.sh [RUNS, default 51]   (after a build in build/; needs cc
#        and libncurses-dev)
# PTREVOK_PROGRAM names the program (default: build/ptrevok of this tree).
set -u
root=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
program=${PTREVOK_PROGRAM:-$root/build/ptrevok}
runs=${1:-51}
[ -x "$program" ] || { echo "no program at $program (build first)" >&2; exit 1; }

work=$(mktemp -d --tmpdir ptrevok-first-screen-XXXXXX)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/first_output" "$root/bench/first_output.c" -lutil || exit 1
peer=$work/minimal_screen
read -r -a ncurses <<<"$(pkg-config --cflags --libs ncursesw)"
cc -O2 -o "$peer" "$root/bench/minimal_screen.c" "${ncurses[@]}" || exit 1

# No display, so the program goes straight to the terminal; a fresh directory for its settings.
time_one() {
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY TERM=xterm-256color PTREVOK_ADAPTER=color \
    "$work/first_output" 100 "$@")
}
for _ in $(seq "$runs"); do
  time_one "$program" >>"$work/program.times"
  time_one "$peer" "Pila Trevok" >>"$work/peer.times"
done

median() { sort -n -k1,1 "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
bytes() { awk 'NR == 1 { print $2 }' "$1"; }
ours=$(median "$work/program.times")
theirs=$(median "$work/peer.times")
printf '%-34s %8s %8s\n' "first screen (median of $runs)" "ms" "bytes"
printf '%-34s %8.2f %8s\n' "ptrevok" "$ours" "$(bytes "$work/program.times")"
printf '%-34s %8.2f %8s\n' "bare ncurses" "$theirs" "$(bytes "$work/peer.times")"
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "ratio ptrevok / bare ncurses: %.2fx\n", a / b }'
