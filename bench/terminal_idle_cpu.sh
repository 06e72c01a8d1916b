#!/usr/bin/env bash
# CPU the program takes while it waits at a typed-line prompt in a terminal, over SECONDS
# (default 10), from the kernel's account of the process.
# Usage: bench/terminal_idle_cpu.sh [SECONDS]   (after a build in build/; needs tmux)
set -u
# shellcheck source=bench/terminal_pane.sh
source "$(dirname "$(readlink -f "$0")")/terminal_pane.sh"
seconds=${1:-10}

start_pane "exec env PTREVOK_ADAPTER=color '$program'"
until_true 30 at_prompt || { echo "the program never reached a typed-line prompt" >&2; exit 1; }
pid=$(cat "$work/pane.pid")

# Nanoseconds on the CPU (schedstat), user+system clock ticks (stat), voluntary switches.
cpu_ns() { cut -d' ' -f1 "/proc/$pid/schedstat"; }
cpu_ticks() { sed 's/.*) //' "/proc/$pid/stat" | awk '{print $12 + $13}'; }
switches() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$pid/status"; }

ns0=$(cpu_ns) ticks0=$(cpu_ticks) wake0=$(switches)
sleep "$seconds"
ns1=$(cpu_ns) ticks1=$(cpu_ticks) wake1=$(switches)
hz=$(getconf CLK_TCK)

awk -v ns=$((ns1 - ns0)) -v ticks=$((ticks1 - ticks0)) -v hz="$hz" -v s="$seconds" \
  -v wakes=$((wake1 - wake0)) 'BEGIN {
  printf "waiting for a key for %d s: CPU %.4f %% (%.3f ms on the CPU), %.2f %% by clock ticks, %d wake-ups\n",
    s, ns / (s * 1e9) * 100, ns / 1e6, ticks / hz / s * 100, wakes
}'
