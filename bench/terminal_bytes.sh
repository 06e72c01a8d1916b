#!/usr/bin/env bash
# Bytes the program sends to the terminal for each kind of screen change, against a bare ncurses
# program's (bench/minimal_screen.c) for the same change, under two terminal descriptions: one
# that erases in any colour (xterm-256color) and one that erases only in the terminal's own
# colours (tmux-256color, where every blank of another colour is written out). The program's
# changes: up to its first typed-line prompt, each character typed there, the main menu drawn
# over the prompt's screen, a full redraw of the menu (a resize), the count prompt of Addition
# over the menu, and the first problem over it. The floor's: a screen of shade, then the screen
# erased and the count question written, then a typed digit. Every byte is logged by script(1).
# Usage: bench/terminal_bytes.sh   (after a build in build/; needs tmux, script and cc, packages
#        tmux, bsdutils and libncurses-dev)
set -u
here=$(dirname "$(readlink -f "$0")")
if [ $# -eq 0 ]; then
  for term in xterm-256color tmux-256color; do
    echo "TERM=$term"
    "$0" program "$term" >"${TMPDIR:-/tmp}/ptrevok-bytes-$$" || exit 1
    "$0" floor "$term" >"${TMPDIR:-/tmp}/ptrevok-floor-$$" || exit 1
    sed 's/^/  /' "${TMPDIR:-/tmp}/ptrevok-bytes-$$"
    sed 's/^/  bare ncurses, /' "${TMPDIR:-/tmp}/ptrevok-floor-$$"
    for kind in 'the count question over the menu' "typed character '1'"; do
      ours=$(grep "^$kind:" "${TMPDIR:-/tmp}/ptrevok-bytes-$$" | grep -o '[0-9]* bytes' | cut -d' ' -f1)
      floor=$(grep "^$kind:" "${TMPDIR:-/tmp}/ptrevok-floor-$$" | grep -o '[0-9]* bytes' | cut -d' ' -f1)
      awk -v a="$ours" -v b="$floor" -v k="$kind" \
        'BEGIN { printf "  %s: %.2fx the bare ncurses program (goal: at most 1.2x)\n", k, a / b }'
    done
    rm -f "${TMPDIR:-/tmp}/ptrevok-bytes-$$" "${TMPDIR:-/tmp}/ptrevok-floor-$$"
  done
  exit 0
fi
which=$1
export PTREVOK_BENCH_TERM=$2
# shellcheck source=bench/terminal_pane.sh
source "$(dirname "$(readlink -f "$0")")/terminal_pane.sh"
log=$work/output.log

if [ "$which" = floor ]; then
  read -r -a ncurses <<<"$(pkg-config --cflags --libs ncursesw)"
  cc -O2 -o "$work/minimal_screen" "$here/minimal_screen.c" "${ncurses[@]}" || exit 1
  start_pane "exec script -q -f -O '$log' -c \"env TERM=$PTREVOK_BENCH_TERM '$work/minimal_screen'\""
  until_true 30 bash -c "[ \$(stat -c %s '$log' 2>/dev/null || echo 0) -gt 1000 ]" ||
    { echo "the bare ncurses program drew nothing" >&2; exit 1; }
  before=$(until_settled "$log")
  tmx send-keys -t bench c
  after=$(until_settled "$log")
  echo "the count question over the menu: $((after - before)) bytes (erase and the question)"
  before=$after
  tmx send-keys -t bench 1
  after=$(until_settled "$log")
  echo "typed character '1': $((after - before)) bytes"
  tmx send-keys -t bench q
  exit 0
fi

start_pane "exec script -q -f -O '$log' -c \"env TERM=$PTREVOK_BENCH_TERM PTREVOK_ADAPTER=${PTREVOK_ADAPTER:-color} '$program'\""
until_true 30 at_prompt || { echo "the program never reached a typed-line prompt" >&2; exit 1; }
first=$(until_settled "$log")
echo "start-up to the first typed-line prompt: $first bytes"

before=$first
for key in 1 2 3 4 5; do
  tmx send-keys -t bench "$key"
  after=$(until_settled "$log")
  echo "typed character '$key': $((after - before)) bytes"
  before=$after
done

tmx send-keys -t bench BSpace
after=$(until_settled "$log")
echo "Backspace: $((after - before)) bytes"
before=$after

tmx send-keys -t bench BSpace BSpace BSpace BSpace N Enter
until_true 30 bash -c "tmux -S '$socket' capture-pane -p -t bench | grep -q 'End Program'" ||
  { echo "the main menu did not come" >&2; exit 1; }
after=$(until_settled "$log")
echo "answer N, then the main menu drawn over the prompt's screen: $((after - before)) bytes"
before=$after

for width in 81 80; do
  tmx resize-window -t bench -x $width -y 25
  after=$(until_settled "$log")
  echo "full redraw of the main menu after a resize to $width x 25: $((after - before)) bytes"
  before=$after
done

# Addition, then one problem: the count prompt, then the first problem drawn over it.
tmx send-keys -t bench 1
until_true 30 at_prompt || { echo "the count prompt did not come" >&2; exit 1; }
after=$(until_settled "$log")
echo "the count question over the menu: $((after - before)) bytes (Addition chosen)"
before=$after
tmx send-keys -t bench 1 Enter
until_true 30 bash -c "tmux -S '$socket' capture-pane -p -t bench | grep -q 'PROBLEM #'" ||
  { echo "the first problem did not come" >&2; exit 1; }
after=$(until_settled "$log")
echo "the first problem drawn over the count prompt: $((after - before)) bytes"
