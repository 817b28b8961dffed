#!/usr/bin/env bash
# The browsers' figures, each beside its floor in the same run, medians of 10 or more.
#   bash bench/browser_figures.sh [BUILD_FOLDER] [FIXTURE_FOLDER]
# Makes the big folders once in FIXTURE_FOLDER (default /tmp/velmira-browser-bench; about a
# minute and 1.35 million inodes) and keeps them for the next run. Needs /usr/bin/time, and
# Xvfb for the keystroke drawn on a screen.
set -euo pipefail
build=${1:-build}
fixtures=${2:-/tmp/velmira-browser-bench}
probe=$(realpath "$build/bench/browser_probe")
floor=$(realpath "$build/bench/browser_floor")
scale=$(realpath "$build/bench/browser_scale_bench")
media='*.wav;*.avi;*.mpg;*.mov;*.asf;*.mid'

mkdir -p "$fixtures/empty"
[ -d "$fixtures/files100k" ] || "$probe" make "$fixtures/files100k" 100000 files
[ -d "$fixtures/files1m" ] || "$probe" make "$fixtures/files1m" 1000000 files
[ -d "$fixtures/folders25k" ] || "$probe" make "$fixtures/folders25k" 25000 folders
[ -d "$fixtures/folders200k" ] || "$probe" make "$fixtures/folders200k" 200000 folders

# Runs the floor and ours by turns (two rounds to warm up, then 15 timed), so that the load of
# the machine falls on both alike, and prints the medians and their ratio. Each argument is a
# command line; run in the folder given first.
interleaved() {
    local folder=$1 floorCommand=$2 oursCommand=$3 start end
    local -a floorTimes=() oursTimes=()
    for round in $(seq 1 17); do
        start=$(date +%s%N); (cd "$folder" && eval "$floorCommand") >/dev/null 2>&1; end=$(date +%s%N)
        [ "$round" -gt 2 ] && floorTimes+=($(( (end - start) / 1000 )))
        start=$(date +%s%N); (cd "$folder" && eval "$oursCommand") >/dev/null 2>&1; end=$(date +%s%N)
        [ "$round" -gt 2 ] && oursTimes+=($(( (end - start) / 1000 )))
    done
    local floorMedian oursMedian
    floorMedian=$(printf '%s\n' "${floorTimes[@]}" | sort -n | sed -n 8p)
    oursMedian=$(printf '%s\n' "${oursTimes[@]}" | sort -n | sed -n 8p)
    awk -v f="$floorMedian" -v o="$oursMedian" \
        'BEGIN { printf "  median %.1f ms / floor %.1f ms = %.2fx (15 runs each, by turns)\n", o / 1000, f / 1000, o / f }'
}

patterns="'*.wav' '*.avi' '*.mpg' '*.mov' '*.asf' '*.mid'"
for count in 100k 1m; do
    echo "Fill the file list of $count files with the media pattern (whole process, C floor):"
    interleaved "$fixtures" "$floor $fixtures/files$count $patterns" "$probe fill $fixtures/files$count '$media'"
done
echo "Start-up in a folder of 1,000,000 files, against reading and sorting it once:"
interleaved "$fixtures/files1m" "$floor $fixtures/files1m" "$probe start"
echo "Start-up in a folder of 200,000 subfolders, against reading and sorting them once:"
interleaved "$fixtures/folders200k" "$floor -d $fixtures/folders200k" "$probe start"
echo "Memory at start-up (peak resident), 1,000,000 files against an empty folder:"
big=$(cd "$fixtures/files1m" && /usr/bin/time -f %M "$probe" start 2>&1 >/dev/null | tail -1)
none=$(cd "$fixtures/empty" && /usr/bin/time -f %M "$probe" start 2>&1 >/dev/null | tail -1)
held=$(cd "$fixtures/files1m" && "$probe" start 2>/dev/null)
echo "  $big kB against $none kB: $(( (big - none) * 1024 / 1000000 )) bytes per entry; reading: $held"

echo "In-process figures (Google Benchmark, medians of 10):"
VELMIRA_BROWSER_FIXTURES=$fixtures "$scale" --benchmark_repetitions=10 --benchmark_report_aggregates_only=true \
    2>/dev/null | grep -E '_median'
if command -v Xvfb >/dev/null; then
    echo "The keystroke drawn on an X server:"
    display=:$((90 + RANDOM % 50))
    Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
    server=$!
    sleep 1
    DISPLAY=$display QT_QPA_PLATFORM=xcb VELMIRA_BROWSER_FIXTURES=$fixtures "$scale" \
        --benchmark_filter='eystroke' --benchmark_repetitions=10 --benchmark_report_aggregates_only=true \
        2>/dev/null | grep -E '_median'
    kill "$server"
fi
