#!/usr/bin/env bash
# A load like a busy field laptop beside the program: many short-lived
# processes and memory traffic. Runs until killed (or for SECONDS if given).
#
#   busy_load.sh [seconds] [starters] [streamers] [MB per streamer]
#
# Defaults: until killed, 16 loops starting /bin/true, 4 processes copying
# through 400 MB each.
set -u
secs=${1:-0}
starters=${2:-16}
streamers=${3:-4}
mb=${4:-400}
pids=()
cleanup() { kill "${pids[@]}" 2>/dev/null; wait 2>/dev/null; }
trap cleanup EXIT INT TERM
for ((i = 0; i < starters; i++)); do
  (while :; do /bin/true; done) &
  pids+=($!)
done
for ((i = 0; i < streamers; i++)); do
  python3 -c "
import sys
n = $mb << 20
a = bytearray(n)
b = bytearray(n)
while True:
    b[:] = a
    a[:] = b
" &
  pids+=($!)
done
if [ "$secs" -gt 0 ]; then sleep "$secs"; else wait; fi
