#!/usr/bin/env bash
# How the next person checks a timing test of the page: runs the page's test RUNS times in a row
# in one engine, quietly or beside ten busy processes (started and ended here, by their pids),
# and counts the failures. Needs what scripts/browser_test.sh builds (build-web/site and the
# native frames tool in build/).
# Usage: scripts/page_repeat.sh [RUNS] [quiet|busy] [chromium|firefox|webkit] [CASES]
#   CASES picks the test's cases whose names hold it, as PTREVOK_CASES does.
set -u
runs=${1:-20}
load=${2:-quiet}
engine=${3:-chromium}
cases=${4:-}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d)
busy=()
cleanup() {
  local pid
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
(cd "$work" && "$root/build/ptrevok_expected_frames" "$work") || exit 1
if [ "$load" = busy ]; then
  for _ in $(seq 10); do
    sh -c 'while :; do :; done' &
    busy+=("$!")
  done
fi
failed=0
started=$(date +%s)
for run in $(seq "$runs"); do
  begun=$(date +%s)
  if PTREVOK_ENGINE=$engine PTREVOK_CASES=$cases node "$root/tests/browser/page_test.mjs" \
    "$root/build-web/site" "$work" >"$work/run.log" 2>&1; then
    echo "run $run passed in $(($(date +%s) - begun)) s (load average $(cut -d' ' -f1 /proc/loadavg))"
    grep "stopped answering" "$work/run.log"
  else
    failed=$((failed + 1))
    echo "run $run failed in $(($(date +%s) - begun)) s:"
    grep -A3 FAILED "$work/run.log"
  fi
done
echo "$engine, $load (load average $(cut -d' ' -f1-3 /proc/loadavg)): $((runs - failed)) passed, $failed failed" \
  "in $(($(date +%s) - started)) s"
