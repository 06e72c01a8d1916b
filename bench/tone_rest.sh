#!/usr/bin/env bash
# Wake-ups of all the program's threads while it waits, before and after its tones, in a
# terminal with SDL's disk audio driver: 10 s at the main menu before any tone, then Addition
# with three wrong tries (two wrong tones), 10 s at "DO YOU WANT TO PRACTICE AGAIN", and last
# one more wrong answer, whose tone must still reach the sound device.
# A wake-up is a voluntary context switch (the thread slept and was woken), summed over threads.
# Usage: bench/tone_rest.sh [SECONDS]   (after a build in build/; needs tmux and python3)
set -u
# shellcheck source=bench/terminal_pane.sh
source "$(dirname "$(readlink -f "$0")")/terminal_pane.sh"
# shellcheck source=bench/wakeups.sh
source "$bench_root/bench/wakeups.sh"
seconds=${1:-10}
command -v python3 >/dev/null || { echo "python3 is needed" >&2; exit 1; }
audio=$work/tones.raw

start_pane "echo \$\$ > pid; exec env PTREVOK_ADAPTER=color SDL_AUDIODRIVER=disk \
SDL_DISKAUDIOFILE='$audio' '$program' 2>/dev/null"
until_true 30 at_prompt || { echo "the program never reached a typed-line prompt" >&2; exit 1; }
pid=$(cat "$work/pid")

screen_has() { tmx capture-pane -p -t bench | grep -q "$1"; }
# Bytes of sound (non-zero samples) in the disk driver's file from byte FROM on; the driver
# starts the file afresh each time the device opens, so a file shorter than FROM is read whole.
sound_bytes() {
  python3 - "$audio" "${1:-0}" <<'EOF'
import sys, array
data = array.array("h")
try:
    with open(sys.argv[1], "rb") as f:
        raw = f.read()
    start = int(sys.argv[2])
    raw = raw[start:] if start <= len(raw) else raw
    data.frombytes(raw[: len(raw) // 2 * 2])
except OSError:
    pass
print(sum(1 for s in data if s != 0) * 2)
EOF
}

tmx send-keys -t bench N Enter
until_true 30 screen_has "End Program" || { echo "the main menu did not come" >&2; exit 1; }
measure_wakeups "main menu, before any tone" "$pid" "$seconds"

# Addition, one problem, three wrong answers (no sum is 0) typed ahead: they wait in the key
# buffer.
tmx send-keys -t bench 1
until_true 30 at_prompt || { echo "the count prompt did not come" >&2; exit 1; }
tmx send-keys -t bench 1 Enter
until_true 30 screen_has "PROBLEM #" || { echo "the problem did not come" >&2; exit 1; }
tmx send-keys -t bench 0 Enter 0 Enter 0 Enter
until_true 60 screen_has "PRACTICE AGAIN" || { echo "the practice question did not come" >&2; exit 1; }
echo "sound in the disk file after the two wrong tones: $(sound_bytes 0) bytes"
measure_wakeups "practice question, after tones" "$pid" "$seconds"

# Once more: the next wrong answer's tone must still sound.
tmx send-keys -t bench Y Enter
until_true 30 screen_has "End Program" || { echo "the main menu did not come back" >&2; exit 1; }
tmx send-keys -t bench 1
until_true 30 at_prompt || { echo "the count prompt did not come" >&2; exit 1; }
tmx send-keys -t bench 1 Enter
until_true 30 screen_has "PROBLEM #" || { echo "the problem did not come" >&2; exit 1; }
tmx send-keys -t bench 0 Enter
until_true 30 screen_has "You were wrong" || { echo "the wrong message did not come" >&2; exit 1; }
sleep 2
# The device rested since the last tones, and the disk driver starts its file afresh at each
# opening: the whole file is what sounded since.
echo "sound in the disk file after the next wrong answer: $(sound_bytes 0) bytes" \
  "(one wrong tone is $((2 * 48000 * 330 * 2048 / 1193180)) bytes)"
