#!/usr/bin/env bash
# Ends the window at random moments, ROUNDS times, on a private Xvfb: the test WindowCloseStress
# opens a window with the real tone output (SDL's dummy driver), in turn with a first tone (the
# device opens on its own thread) or none, and with a SIGTERM sent 0-4 ms into the round from
# another thread or none; it waits 0-3 ms, spins 0-1.5 ms more, then, where a signal was sent,
# waits in short waits one after another until the window has seen it, and ends the window. An X
# error ends the test's process with status 1.
# Then SESSIONS runs of the program itself in a window, each ended by SIGTERM 0-0.4 s after its
# configuration file appears (the first screen is up), alternately with SDL's dummy sound and
# with no sound device at all: each must end with status 143 and say nothing.
# Usage: bench/window_close_stress.sh [ROUNDS, default 1000] [SESSIONS, default 300]   (after a
#        build in build/ with the tests; needs Xvfb, package xvfb)
set -u
root=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
tests=$root/build/ptrevok_tests
rounds=${1:-1000}
sessions=${2:-300}
program=$root/build/ptrevok
command -v Xvfb >/dev/null || { echo "needs Xvfb (package xvfb)" >&2; exit 1; }
[ -x "$tests" ] || { echo "no tests at $tests: build first" >&2; exit 1; }

display=99
while [ -e /tmp/.X11-unix/X$display ] || [ -e /tmp/.X$display-lock ]; do display=$((display + 1)); done
# -noreset: a server that resets as its last client leaves refuses the next one meanwhile.
Xvfb :$display -screen 0 1600x1200x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null' EXIT
for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$display ] && break; sleep 0.1; done

start=$SECONDS
output=$(DISPLAY=:$display PTREVOK_CLOSE_STRESS=$rounds "$tests" \
  --gtest_filter='WindowCloseStress.*' 2>&1)
status=$?
signalled=$(grep -o '[0-9]* ended by a signal' <<<"$output")
echo "$rounds rounds (${signalled:-none ended by a signal}) in $((SECONDS - start)) s: $(
  [ $status -eq 0 ] && echo "all ended cleanly" || echo "FAILED (status $status)")"
[ $status -eq 0 ] || grep -m 3 'X Error\|Failure\|error' <<<"$output" >&2

work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
start=$SECONDS
failed=0
for i in $(seq "$sessions"); do
  rm -f "$work/PTREVOK.CFG"
  sound=dummy
  [ $((i % 2)) -eq 0 ] && sound=no-such-driver
  (cd "$work" && DISPLAY=:$display PTREVOK_ADAPTER=ega SDL_AUDIODRIVER=$sound \
    exec "$program" >/dev/null 2>"$work/errors") &
  app=$!
  for _ in $(seq 200); do [ -e "$work/PTREVOK.CFG" ] && break; sleep 0.01; done
  sleep "0.$(printf '%03d' $((RANDOM % 400)))"
  kill -TERM $app
  wait $app
  session_status=$?
  if [ $session_status -ne 143 ] || [ -s "$work/errors" ]; then
    failed=$((failed + 1))
    echo "session $i: status $session_status: $(head -c 300 "$work/errors")" >&2
  fi
done
echo "$sessions sessions ended by SIGTERM in $((SECONDS - start)) s: $(
  [ $failed -eq 0 ] && echo "all with status 143 and nothing said" || echo "$failed FAILED")"
[ $status -eq 0 ] && [ $failed -eq 0 ]
