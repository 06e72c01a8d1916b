# Sourced by the terminal scripts: the program in a tmux pane of its own, 80 x 25, 256 colours.
# PTREVOK_PROGRAM names the program (default: build/ptrevok of this tree).

bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=${PTREVOK_PROGRAM:-$bench_root/build/ptrevok}
[ -x "$program" ] || { echo "no program at $program (build first)" >&2; exit 1; }
command -v tmux >/dev/null || { echo "tmux is needed" >&2; exit 1; }

work=$(mktemp -d /tmp/ptrevok-bench-XXXXXX)
socket=$work/tmux.socket
tmx() { tmux -S "$socket" "$@"; }
cleanup() {
  tmx kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# start_pane COMMAND: runs COMMAND by the shell in the work directory.
start_pane() {
  printf 'set -g status off\nset -g default-terminal tmux-256color\nset -g escape-time 0\n' \
    >"$work/tmux.conf"
  tmx -f "$work/tmux.conf" new-session -d -s bench -x 80 -y 25 "cd '$work' && $1"
}

# until_true SECONDS COMMAND...: polls COMMAND until it succeeds or the time is up.
until_true() {
  local limit=$1
  shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -ge $end ] && return 1
    sleep 0.02
  done
}

# The program's own screen is up and the cursor shows: a typed line is being read.
at_prompt() { [ "$(tmx display -p -t bench '#{alternate_on} #{cursor_flag}')" = "1 1" ]; }

file_size() { stat -c %s "$1" 2>/dev/null || echo 0; }

# until_settled FILE: waits until FILE has not grown for 300 ms; prints its size.
until_settled() {
  local size last=-1 quiet=0
  while [ $quiet -lt 15 ]; do
    size=$(file_size "$1")
    if [ "$size" = "$last" ]; then quiet=$((quiet + 1)); else quiet=0; fi
    last=$size
    sleep 0.02
  done
  echo "$last"
}
