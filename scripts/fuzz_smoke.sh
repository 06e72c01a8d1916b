#!/usr/bin/env bash
# Runs each fuzz target over its seed corpus and then for a few seconds more: a smoke run that
# catches a target that no longer builds or an input that crashes at once. New inputs go to
# build-fuzz/, never into the tree.
set -u
# shellcheck source=scripts/fuzz_build.sh
source "$(dirname "$(readlink -f "$0")")/fuzz_build.sh"
seconds=${1:-3}
ptrevok_build_fuzzers || exit 1
status=0
for target in "${ptrevok_fuzzers[@]}"; do
  work=$ptrevok_fuzz_dir/smoke/$target
  rm -rf "$work" && mkdir -p "$work/corpus" "$work/artifacts"
  if "$ptrevok_fuzz_dir/$target" -max_total_time="$seconds" -print_final_stats=0 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "$ptrevok_root/tests/fuzz/corpus/$target" \
    >"$work/log" 2>&1; then
    echo "fuzz $target: $(grep -o 'Done [0-9]* runs' "$work/log" | tail -1)"
  else
    echo "fuzz $target failed; the input is in $work/artifacts, the log in $work/log" >&2
    tail -n 30 "$work/log" >&2
    status=1
  fi
done
exit $status
