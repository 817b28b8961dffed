#!/usr/bin/env bash
# Starts a program and waits until a window whose name matches the pattern is mapped and
# visible on the current X display, then ends the program. Time it with hyperfine:
#   DISPLAY=:77 hyperfine -N -w 3 -r 10 \
#     "bench/first-window.sh '^Velmira$' build/app/velmira" \
#     "bench/first-window.sh feh feh small.png" \
#     "bench/first-window.sh mpv mpv --idle --force-window"
# It gives up after ten seconds, so a program that never shows a window cannot hang the run.
set -u
name=$1
shift
"$@" >/dev/null 2>&1 &
pid=$!
# xdotool's own --sync waits half a second between looks; look every few milliseconds.
for _ in $(seq 2000); do
  xdotool search --onlyvisible --name "$name" >/dev/null 2>&1 && break
  sleep 0.005
done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
