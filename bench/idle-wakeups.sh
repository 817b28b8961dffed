#!/usr/bin/env bash
# Counts how often a program's window thread wakes up, and how much of a core it and the X
# server use, while the program idles on the current X display:
#   bench/idle-wakeups.sh [--seconds N] [--click X,Y]... [--settle S] NAME -- COMMAND...
# It starts COMMAND, waits for a visible window whose name matches NAME, clicks at each X,Y
# in that window if asked (two seconds apart), waits S seconds (default 3) for the program to settle, then reads
# the main thread's voluntary context switches and the CPU time of the program (all its
# threads) and of the X server over N seconds (default 10), and ends the program. Output:
#   wakeups/s  program %core  X server %core
set -u
seconds=10
clicks=()
settle=3
while [ $# -gt 0 ]; do
  case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --click) clicks+=("$2"); shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    *) break ;;
  esac
done
name=$1
shift
[ "${1:-}" = "--" ] && shift
display_number=${DISPLAY#:}
display_number=${display_number%%.*}
xserver=$(pgrep -f "^Xvfb :${display_number}( |\$)" | head -1)

"$@" >/dev/null 2>&1 &
pid=$!
window=""
for _ in $(seq 2000); do
  window=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.005
done
if [ -z "$window" ]; then
  echo "no window named $name" >&2
  kill "$pid" 2>/dev/null
  exit 1
fi
for ((i = 0; i < ${#clicks[@]}; i++)); do
  [ "$i" -gt 0 ] && sleep 2
  click=${clicks[$i]}
  xdotool mousemove --window "$window" "${click%,*}" "${click#*,}" click 1
done
sleep "$settle"

wakeups() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/task/$1/status"; }
# Time on a core of each thread, in nanoseconds, from the scheduler's own count: the
# clock-tick counts of /proc/PID/stat are sampled, and a program that runs a fraction of a
# millisecond 60 times a second falls between their samples. A line a thread: id and time.
threadtimes() {
  for task in /proc/"$1"/task/*; do
    read -r ran _ < "$task/schedstat" 2>/dev/null && echo "${task##*/} $ran"
  done
}
# What the threads ran between two readings: a thread started between them counts whole, a
# thread that ended between them is not seen in the second (its last moments are lost, and
# the figure is never below zero).
ranbetween() {
  awk 'NR == FNR { before[$1] = $2; next } { sum += $2 - ($1 in before ? before[$1] : 0) }
       END { printf "%.0f\n", sum }' <(echo "$1") <(echo "$2")
}
hz=1000000000

w0=$(wakeups "$pid"); p0=$(threadtimes "$pid"); x0=""
[ -n "$xserver" ] && x0=$(threadtimes "$xserver")
sleep "$seconds"
w1=$(wakeups "$pid"); p1=$(threadtimes "$pid"); x1=""
[ -n "$xserver" ] && x1=$(threadtimes "$xserver")
c=$(ranbetween "$p0" "$p1")
x=0
[ -n "$xserver" ] && x=$(ranbetween "$x0" "$x1")
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
awk -v w=$((w1 - w0)) -v c="$c" -v x="$x" -v s="$seconds" -v hz="$hz" \
  'BEGIN { printf "%.1f wakeups/s  %.2f %% program  %.2f %% X server\n", w / s, 100 * c / hz / s, 100 * x / hz / s }'
