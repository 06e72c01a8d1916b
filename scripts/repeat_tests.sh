#!/usr/bin/env bash
# Shows that the suites pass every time, as a timing test must: the native suites (both builds)
# RUNS times over with `ctest --repeat until-fail`, and the page's test RUNS times in a row; once
# on a quiet machine, then once more beside BUSY processes that spin on every core they get
# (started here and ended by their pids). Prints each count, the load average and each failure.
# Usage: scripts/repeat_tests.sh [RUNS [BUSY [native|page|all]]]   (20, 10 and all by default;
#        run ./test once first: it builds the trees and installs what is needed)
set -u
# shellcheck source=scripts/setup.sh
source "$(dirname "$(readlink -f "$0")")/setup.sh"
root=$ptrevok_root
runs=${1:-20}
busy=${2:-10}
what=${3:-all}
case $what in native | page | all) ;; *) echo "what to repeat: native, page or all" >&2; exit 2 ;; esac
logs=$(mktemp -d --tmpdir ptrevok-repeat-XXXXXX)
spinners=()
stop_load() {
  [ ${#spinners[@]} -gt 0 ] || return 0
  kill "${spinners[@]}" 2>/dev/null
  wait "${spinners[@]}" 2>/dev/null
  spinners=()
}
trap 'stop_load; echo "the logs are in $logs"' EXIT
trap 'exit 130' INT TERM
for tree in build build-asan; do
  [ -x "$root/$tree/ptrevok_tests" ] || { echo "no $tree/ptrevok_tests: run ./test first" >&2; exit 1; }
done

failures=0
# round NAME LABEL: every suite, RUNS times each.
round() {
  local name=$1 label=$2 tree passed run
  echo "$label: load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
  for tree in build build-asan; do
    [ "$what" = page ] && break
    if (cd "$root/$tree" &&
      ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1 \
        LSAN_OPTIONS=print_suppressions=0:suppressions="$root/scripts/sanitizer-leaks.supp" \
        ctest -j "$(nproc)" --repeat until-fail:"$runs" --output-on-failure) \
      >"$logs/$name-$tree.log" 2>&1; then
      echo "$label: $tree, the whole suite $runs times: 0 failures"
    else
      echo "$label: $tree: a test failed (of $runs runs each):"
      grep -E '\*\*\*Failed|\(Failed\)|Timeout' "$logs/$name-$tree.log" | sort -u | sed 's/^/  /'
      failures=$((failures + 1))
    fi
  done
  passed=0
  [ "$what" = native ] && runs_page=0 || runs_page=$runs
  for run in $(seq "$runs_page"); do
    if "$root/scripts/browser_test.sh" >"$logs/$name-page-$run.log" 2>&1; then
      passed=$((passed + 1))
    else
      echo "$label: page, run $run failed:"
      grep -A2 '^FAILED' "$logs/$name-page-$run.log" | sed 's/^/  /'
    fi
  done
  if [ "$runs_page" -gt 0 ]; then
    echo "$label: page, $runs runs: $((runs - passed)) failures"
    [ "$passed" -eq "$runs" ] || failures=$((failures + 1))
  fi
  echo "$label: load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
}

round quiet "quiet"
for _ in $(seq "$busy"); do
  (while :; do :; done) &
  spinners+=($!)
done
round loaded "beside $busy busy processes"
stop_load
[ $failures -eq 0 ]
