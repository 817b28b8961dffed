#!/usr/bin/env bash
# Starts a program and waits until its window "Velmira" (or the name given) is mapped and
# visible on the current X display, then ends it. Time it with hyperfine:
#   DISPLAY=:77 hyperfine -w 2 -r 10 'bench/first-window.sh build/app/velmira'
set -u
program=$1
name=${2:-^Velmira$}
"$program" >/dev/null 2>&1 &
pid=$!
# xdotool's own --sync waits half a second between looks; look every few milliseconds.
until xdotool search --onlyvisible --name "$name" >/dev/null 2>&1; do
  sleep 0.005
done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
