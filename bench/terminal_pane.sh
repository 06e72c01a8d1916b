# shellcheck shell=bash
# Sourced by the terminal scripts: the program in a tmux pane of its own, 80 x 25, 256 colours,
# ended with all it started when the script ends. PTREVOK_PROGRAM names the program (default:
# build/ptrevok of this tree); pgrep (package procps) finds what the pane started.

bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=${PTREVOK_PROGRAM:-$bench_root/build/ptrevok}
[ -x "$program" ] || { echo "no program at $program (build first)" >&2; exit 1; }
command -v tmux >/dev/null || { echo "tmux is needed" >&2; exit 1; }
command -v pgrep >/dev/null || { echo "pgrep is needed (package procps)" >&2; exit 1; }

work=$(mktemp -d --tmpdir ptrevok-bench-XXXXXX)
socket=$work/tmux.socket
tmx() { tmux -S "$socket" "$@"; }

# The pane's process and all it started, parents first.
process_tree() {
  local child
  echo "$1"
  for child in $(pgrep -P "$1"); do process_tree "$child"; done
}
# Whether any of the processes still runs (a zombie only waits to be reaped).
any_running() {
  local pid
  for pid in "$@"; do
    [ "$(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null | cut -d' ' -f1)" = Z ] && continue
    [ -e "/proc/$pid" ] && return 0
  done
  return 1
}
# Ends what the pane started: killing the tmux server alone leaves script(1) and the program
# under it running, since they hold a terminal of their own.
cleanup() {
  if [ -s "$work/pane.pid" ]; then
    local pids end=$((SECONDS + 5))
    mapfile -t pids < <(process_tree "$(cat "$work/pane.pid")")
    kill "${pids[@]}" 2>/dev/null
    while any_running "${pids[@]}" && [ $SECONDS -lt $end ]; do sleep 0.05; done
    any_running "${pids[@]}" && kill -KILL "${pids[@]}" 2>/dev/null
  fi
  tmx kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# start_pane COMMAND: runs COMMAND by the shell in the work directory; the shell's process id is
# kept for the clean-up, so COMMAND should exec what it runs.
start_pane() {
  printf 'set -g status off\nset -g default-terminal tmux-256color\nset -g escape-time 0\n' \
    >"$work/tmux.conf"
  tmx -f "$work/tmux.conf" new-session -d -s bench -x 80 -y 25 \
    "cd '$work' && echo \$\$ >pane.pid && $1"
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
