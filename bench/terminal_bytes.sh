#!/usr/bin/env bash
# Bytes the program sends to the terminal: up to its first typed-line prompt, for each character
# typed at that prompt, for the main menu drawn over the previous screen, and for a full redraw
# of the menu (a resize), then the count prompt of Addition and the first problem over it. The
# program runs under script(1), which logs every byte it writes.
# Usage: bench/terminal_bytes.sh   (after a build in build/; needs tmux and script, packages
#        tmux and bsdutils)
set -u
# shellcheck source=bench/terminal_pane.sh
source "$(dirname "$(readlink -f "$0")")/terminal_pane.sh"
log=$work/output.log

start_pane "exec script -q -f -O '$log' -c \"env PTREVOK_ADAPTER=color '$program'\""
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
echo "Addition chosen, the count prompt: $((after - before)) bytes"
before=$after
tmx send-keys -t bench 1 Enter
until_true 30 bash -c "tmux -S '$socket' capture-pane -p -t bench | grep -q 'PROBLEM #'" ||
  { echo "the first problem did not come" >&2; exit 1; }
after=$(until_settled "$log")
echo "the first problem drawn over the count prompt: $((after - before)) bytes"
