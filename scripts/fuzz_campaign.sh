#!/usr/bin/env bash
# A longer fuzzing campaign: every target at once, for SECONDS each (default 600), keeping the
# corpus it grows in build-fuzz/campaign/ from one campaign to the next. A crash leaves its input
# in build-fuzz/campaign/TARGET/artifacts/.
set -u
# shellcheck source=scripts/fuzz_build.sh
source "$(dirname "$(readlink -f "$0")")/fuzz_build.sh"
seconds=${1:-600}
ptrevok_build_fuzzers || exit 1
pids=()
for target in "${ptrevok_fuzzers[@]}"; do
  work=$ptrevok_fuzz_dir/campaign/$target
  mkdir -p "$work/corpus" "$work/artifacts"
  "$ptrevok_fuzz_dir/$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "$ptrevok_root/tests/fuzz/corpus/$target" \
    >"$work/log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  target=${ptrevok_fuzzers[$i]}
  work=$ptrevok_fuzz_dir/campaign/$target
  if wait "${pids[$i]}"; then
    echo "$target: $(grep -E '^stat::number_of_executed_units' "$work/log" | awk '{print $2}') runs," \
      "corpus $(find "$work/corpus" -type f | wc -l) inputs, no crash"
  else
    echo "$target: crashed; see $work/log and $work/artifacts" >&2
    status=1
  fi
done
exit $status
