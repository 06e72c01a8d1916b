#!/usr/bin/env bash
# Screenshots of the terminal presenter (display mode 2) for the documentation: docs/terminal-
# menu.png and docs/terminal-addition.png, taken from a real xterm of 80 x 25 under Xvfb. The
# program runs in tmux inside the xterm, and the pupil's keys are sent through tmux.
#
# Usage: docs/take_terminal_screenshots.sh [output directory, default docs/]   (after a build in
#        build/; needs Xvfb, xterm, tmux and ImageMagick's import: packages xvfb, xterm, tmux,
#        imagemagick)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
program=${PTREVOK_BIN:-$root/build/ptrevok}
out=$(mkdir -p "${1:-$root/docs}" && cd "${1:-$root/docs}" && pwd)
for tool in Xvfb xterm tmux import; do
  command -v $tool >/dev/null || { echo "needs $tool (packages xvfb, xterm, tmux, imagemagick)" >&2; exit 1; }
done
[ -x "$program" ] || { echo "no program at $program: build first" >&2; exit 1; }

display=99
while [ -e /tmp/.X11-unix/X$display ] || [ -e /tmp/.X$display-lock ]; do display=$((display + 1)); done
work=$(mktemp -d)
socket=$work/tmux.socket
Xvfb :$display -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
term=
cleanup() {
  tmux -S "$socket" kill-server 2>/dev/null
  [ -n "$term" ] && kill $term 2>/dev/null && wait $term 2>/dev/null
  kill $xvfb 2>/dev/null && wait $xvfb 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=:$display

printf 'set -g status off\nset -g default-terminal tmux-256color\nset -g escape-time 0\n' >"$work/tmux.conf"
tmux -S "$socket" -f "$work/tmux.conf" new-session -d -s shots -x 80 -y 25 -c "$work" \
  "env -u DISPLAY PTREVOK_ADAPTER=color SDL_AUDIODRIVER=dummy '$program'"
# The xterm's window id goes to a file, so the picture is of the terminal alone.
xterm -geometry 80x25+0+0 -fa 'DejaVu Sans Mono' -fs 13 -bg black -fg '#aaaaaa' -b 0 \
  -xrm 'XTerm*allowWindowOps: true' -e sh -c "echo \$WINDOWID > '$work/window'; exec tmux -S '$socket' attach -t shots" &
term=$!
for _ in $(seq 100); do [ -s "$work/window" ] && break; sleep 0.1; done
window=$(cat "$work/window")

screen_has() { tmux -S "$socket" capture-pane -p -t shots | grep -q "$1"; }
# wait_for TEXT: until the pane shows TEXT, for up to 60 s.
wait_for() {
  for _ in $(seq 600); do screen_has "$1" && return 0; sleep 0.1; done
  echo "the screen never showed \"$1\"" >&2
  exit 1
}
shot() {
  sleep 0.5  # let the xterm paint what tmux has just drawn
  import -window "$window" "$out/$1.png" && echo "wrote $out/$1.png"
}
keys() { tmux -S "$socket" send-keys -t shots "$@"; }

wait_for 'INSTRUCTIONS'
keys n Enter
wait_for 'End Program'
shot terminal-menu
keys 1
wait_for 'HOW MANY'
keys 1 Enter
wait_for 'What is'
shot terminal-addition
