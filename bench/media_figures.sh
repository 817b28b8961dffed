#!/bin/bash
# Playback figures measured from outside, against gst-launch-1.0 playbin with ximagesink and
# against mpv with its X11 output, each player pinned to the same cores, under an Xvfb of
# this script's own.
#
#   bench/media_figures.sh BUILD_DIR cpu FILE W H [ROUNDS [CORES]]
#       ROUNDS (10) interleaved rounds of velmira, gst-launch and mpv, each playing FILE for
#       20 s in a display W x H (the size velmira's display area shows the video at); per
#       player the medians of: CPU seconds (utime + stime from /proc/PID/stat, from the
#       start to 20 s, and while playing: from 5 s to 15 s), peak resident memory (VmHWM at
#       20 s) and context switches a second (voluntary and involuntary, summed over
#       /proc/PID/task/*/status, from 5 s to 15 s).
#   bench/media_figures.sh BUILD_DIR latency FILE [BLOCKS [CORES]]
#       in turn, BLOCKS (3) times: velmira's window, already open, double-clicks FILE five
#       times; a running mpv loads it five times over its IPC socket. The first of each five
#       is a warm-up and is left out; medians of the rest, in ms, to the first frame and to
#       the first position.
#
# Fixtures (25 s, 30 frames a second, no sound):
#   gst-launch-1.0 -q videotestsrc num-buffers=750 pattern=ball \
#     ! video/x-raw,format=I420,width=640,height=480,framerate=30/1 ! jpegenc quality=85 \
#     ! avimux ! filesink location=vga-mjpeg.avi
#   gst-launch-1.0 -q videotestsrc num-buffers=750 pattern=smpte horizontal-speed=5 \
#     ! video/x-raw,format=I420,width=1280,height=720,framerate=30/1 \
#     ! x264enc speed-preset=veryfast bitrate=4000 key-int-max=60 ! video/x-h264,profile=high \
#     ! qtmux ! filesink location=hd-h264.mov
#   gst-launch-1.0 -q audiotestsrc num-buffers=430 samplesperbuffer=1024 \
#     ! audio/x-raw,format=S16LE,rate=44100,channels=2 ! wavenc ! filesink location=tone.wav
# With BEFORE=PROBE in the environment (a playback_probe_bench built from an earlier commit),
# that build runs too, interleaved, as "before".
#
# The display area is 317 x 261 inside its border: a 640 x 480 video shows at 317 x 238,
# a 1280 x 720 one at 317 x 178.
set -euo pipefail
build=$(realpath "${1:?build dir}")
mode=${2:?cpu or latency}
file=$(realpath "${3:?file}")
here=$(dirname "$(realpath "$0")")
probe="$build/bench/playback_probe_bench"

display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
work=$(mktemp -d)
trap 'kill $xvfb 2> /dev/null || true; rm -rf "$work"' EXIT
export DISPLAY=$display QT_QPA_PLATFORM=xcb
# the server answers before any player starts (a player without one aborts)
for _ in $(seq 100); do
    xdpyinfo > /dev/null 2>&1 && break
    sleep 0.1
done

median() { sort -g | awk '{v[NR]=$1} END {if (!NR) print "-"; else if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }

switches() {  # voluntary + involuntary context switches of every live thread of $1
    cat /proc/"$1"/task/*/status 2> /dev/null |
        awk '/^(voluntary|nonvoluntary)_ctxt_switches/ {n += $2} END {print n + 0}'
}

# sample NAME COMMAND...: one 20 s run, appends "cpu_s peak_MiB switches_per_s" to $work/NAME
sample() {
    local name=$1
    shift
    taskset -c "$cores" "$@" > /dev/null 2>&1 &
    local pid=$!
    sleep 5
    local s5 t5
    s5=$(switches $pid)
    t5=$(awk '{print $14 + $15}' /proc/$pid/stat)
    sleep 10
    local s15 t15
    s15=$(switches $pid)
    t15=$(awk '{print $14 + $15}' /proc/$pid/stat)
    sleep 5
    local ticks hwm
    ticks=$(awk '{print $14 + $15}' /proc/$pid/stat)
    hwm=$(awk '/^VmHWM/ {print $2}' /proc/$pid/status)
    kill $pid
    wait $pid 2> /dev/null || true
    local hz
    hz=$(getconf CLK_TCK)
    echo "$(awk -v t="$ticks" -v hz="$hz" 'BEGIN {printf "%.2f", t / hz}') $((hwm / 1024)) $(((s15 - s5) / 10))" \
        "$(awk -v t=$((t15 - t5)) -v hz="$hz" 'BEGIN {printf "%.2f", t / hz}')" >> "$work/$name"
}

if [ "$mode" = cpu ]; then
    w=${4:?width} h=${5:?height} rounds=${6:-10} cores=${7:-2,3}
    for round in $(seq "$rounds"); do
        if [ -n "${BEFORE:-}" ]; then
            sample before "$BEFORE" play "$file"
        fi
        sample velmira "$probe" play "$file"
        sample gst-launch gst-launch-1.0 -q playbin uri="file://$file" \
            video-sink="videoscale ! video/x-raw,width=$w,height=$h ! ximagesink"
        sample mpv mpv --no-config --no-terminal --vo=x11 --ao=null --geometry="${w}x$h" "$file"
    done
    echo "$(basename "$file"), $rounds interleaved rounds of 20 s on cores $cores, medians:"
    printf '%-11s %8s %14s %9s %12s\n' player "CPU s" "CPU s 5-15 s" "peak MiB" "switches/s"
    players="${BEFORE:+before} velmira gst-launch mpv"
    for name in $players; do
        printf '%-11s %8.2f %14.2f %9s %12s\n' "$name" "$(cut -d' ' -f1 "$work/$name" | median)" \
            "$(cut -d' ' -f4 "$work/$name" | median)" "$(cut -d' ' -f2 "$work/$name" | median)" \
            "$(cut -d' ' -f3 "$work/$name" | median)"
    done
    for name in $players; do
        echo "$name, each round (CPU s, peak MiB, switches/s, CPU s from 5 s to 15 s): $(tr '\n' ';' < "$work/$name")"
    done
elif [ "$mode" = latency ]; then
    blocks=${4:-3} cores=${5:-2,3}
    for block in $(seq "$blocks"); do
        # five opens each, the first a warm-up, velmira and mpv in turn
        if [ -n "${BEFORE:-}" ]; then
            taskset -c "$cores" "$BEFORE" open-latency "$file" 5 2> /dev/null | tail -n +2 >> "$work/before"
        fi
        taskset -c "$cores" "$probe" open-latency "$file" 5 2> /dev/null | tail -n +2 >> "$work/velmira"
        rm -f "$work/mpv.sock"
        taskset -c "$cores" mpv --no-config --idle=yes --input-ipc-server="$work/mpv.sock" --vo=x11 --ao=null \
            --geometry=317x238 --really-quiet > /dev/null 2>&1 &
        mpv=$!
        taskset -c "$cores" python3 "$here/mpv_open_latency.py" "$work/mpv.sock" "$file" 5 | tail -n +2 >> "$work/mpv"
        kill $mpv
        wait $mpv 2> /dev/null || true
    done
    echo "$(basename "$file"), $((blocks * 4)) opens each (blocks of five, the first a warm-up), on cores $cores, medians in ms:"
    printf '%-9s %12s %17s\n' player "first frame" "first position"
    players="${BEFORE:+before} velmira mpv"
    for name in $players; do
        printf '%-9s %12s %17s\n' "$name" "$(cut -d' ' -f1 "$work/$name" | grep -v -- - | median)" \
            "$(cut -d' ' -f2 "$work/$name" | median)"
    done
    for name in $players; do
        echo "$name, each open (frame, position): $(tr '\n' ';' < "$work/$name")"
    done
fi
