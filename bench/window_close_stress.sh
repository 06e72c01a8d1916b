#!/usr/bin/env bash
# Closes the window at random moments around the first tone, CLOSES times, on a private Xvfb:
# the test WindowCloseStress opens a window with the real tone output (SDL's dummy driver),
# queues the first tone, waits 0-3 ms, spins 0-1.5 ms more and closes it, while the device opens
# on its own thread. An X error ends the test's process with status 1.
# Usage: bench/window_close_stress.sh [CLOSES, default 1000]   (after a build in build/ with the
#        tests; needs Xvfb, package xvfb)
set -u
root=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
tests=$root/build/ptrevok_tests
closes=${1:-1000}
command -v Xvfb >/dev/null || { echo "needs Xvfb (package xvfb)" >&2; exit 1; }
[ -x "$tests" ] || { echo "no tests at $tests: build first" >&2; exit 1; }

display=99
while [ -e /tmp/.X11-unix/X$display ] || [ -e /tmp/.X$display-lock ]; do display=$((display + 1)); done
Xvfb :$display -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null' EXIT
for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$display ] && break; sleep 0.1; done

start=$SECONDS
DISPLAY=:$display PTREVOK_CLOSE_STRESS=$closes "$tests" --gtest_filter='WindowCloseStress.*' \
  >/dev/null 2>&1
status=$?
echo "$closes closes in $((SECONDS - start)) s: $([ $status -eq 0 ] && echo "all ended cleanly" ||
  echo "FAILED (status $status)")"
exit $status
