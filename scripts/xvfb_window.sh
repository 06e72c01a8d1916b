# shellcheck shell=bash
# Shared by the scripts that drive the real window: a private Xvfb display, the program started
# in a fresh directory (so a fresh configuration file), and its window focused for xdotool.
# Sourced, not run. Sets: display, workdir, xvfb, app, window; removes all of it on exit.

# xvfb_window_open TOOL...: the program of $PTREVOK_BIN, or this tree's build/ptrevok, started on
# a private display once each TOOL is there and the program has been built.
xvfb_window_open() {
  local program=${PTREVOK_BIN:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/ptrevok}
  xvfb_window_require "$program" "$@"
  xvfb_window_start "$program"
}

# xvfb_window_require PROGRAM TOOL...: ends the script unless each TOOL is on the PATH and PROGRAM
# has been built.
xvfb_window_require() {
  local program=$1 tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "needs $tool (packages xvfb, xdotool, imagemagick)" >&2; exit 1; }
  done
  [ -x "$program" ] || { echo "no program at $program: build first" >&2; exit 1; }
}

# xvfb_window_start PROGRAM: needs Xvfb and xdotool on the PATH.
xvfb_window_start() {
  local program=$1
  display=99
  while [ -e /tmp/.X11-unix/X$display ] || [ -e /tmp/.X$display-lock ]; do display=$((display + 1)); done
  workdir=$(mktemp -d)
  # 1600 x 1200 lets the window open at twice the 640 x 480 picture.
  # -noreset: a server that resets as its last client leaves refuses the next one meanwhile.
  Xvfb :$display -screen 0 1600x1200x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb=$!
  trap xvfb_window_cleanup EXIT
  export DISPLAY=:$display
  for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

  (cd "$workdir" && PTREVOK_ADAPTER=ega SDL_AUDIODRIVER=dummy exec "$program" >/dev/null 2>&1) &
  app=$!
  window=$(timeout 10 xdotool search --sync --name "Pila Trevok" | head -1)
  [ -n "$window" ] || { echo "the window did not appear" >&2; exit 1; }
  xdotool windowfocus --sync "$window" 2>/dev/null
}

xvfb_window_cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null && wait "$app" 2>/dev/null
  kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$workdir"
}
