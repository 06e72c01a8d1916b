# shellcheck shell=bash
# Wake-ups of a process: voluntary context switches (a thread slept and was woken), summed over
# its threads. Sourced by the bench scripts that measure a program at rest.

# wakeups_of PID: the thread id and voluntary switches of every thread, one per line.
wakeups_of() {
  local task
  for task in "/proc/$1/task/"*; do
    echo "${task##*/} $(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status" 2>/dev/null)"
  done
}

# measure_wakeups SCENE PID SECONDS: prints the wake-ups over SECONDS. A thread that ended in
# between is counted up to its last look; one that began, from zero.
measure_wakeups() {
  local scene=$1 pid=$2 seconds=$3 before after
  before=$(wakeups_of "$pid")
  sleep "$seconds"
  after=$(wakeups_of "$pid")
  awk -v scene="$scene" -v s="$seconds" '
    FNR == NR { start[$1] = $2; next }
    { total += $2 - ($1 in start ? start[$1] : 0); threads++; seen[$1] = 1 }
    END {
      for (t in start) if (!(t in seen)) ended++
      printf "%-34s %4d wake-ups in %d s, %d thread(s)%s\n", scene, total, s, threads,
             ended ? sprintf(" (%d ended meanwhile)", ended) : ""
    }' <(echo "$before") <(echo "$after")
}
