#!/usr/bin/env bash
# The browsers' figures, each beside its floor in the same run, medians of 10 or more.
#   bash bench/browser_figures.sh [BUILD_FOLDER] [FIXTURE_FOLDER]
# Makes the big folders once in FIXTURE_FOLDER (default /tmp/velmira-browser-bench; about a
# minute and 1.35 million inodes) and keeps them for the next run. Needs hyperfine and
# /usr/bin/time; Xvfb for the keystroke drawn on a screen.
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

# Prints "ours / floor = ratio" from the medians of a hyperfine CSV whose first row is the floor.
ratio() {
    awk -F, 'NR == 2 { floor = $4 } NR == 3 { ours = $4 }
             END { printf "  median %.1f ms / floor %.1f ms = %.2fx\n", ours * 1000, floor * 1000, ours / floor }' "$1"
}

csv=$(mktemp)
trap 'rm -f "$csv"' EXIT
for count in 100k 1m; do
    echo "Fill the file list of $count files with the media pattern (whole process, C floor):"
    hyperfine -N -w 3 -r 15 --export-csv "$csv" \
        "$floor $fixtures/files$count *.wav *.avi *.mpg *.mov *.asf *.mid" \
        "$probe fill $fixtures/files$count $media" >/dev/null
    ratio "$csv"
done

echo "Start-up in a folder of 1,000,000 files, against reading and sorting it once:"
(cd "$fixtures/files1m" && hyperfine -N -w 2 -r 10 --export-csv "$csv" "$floor $fixtures/files1m" "$probe start" >/dev/null)
ratio "$csv"
echo "Start-up in a folder of 200,000 subfolders, against reading and sorting them once:"
(cd "$fixtures/folders200k" && hyperfine -N -w 2 -r 10 --export-csv "$csv" "$floor -d $fixtures/folders200k" "$probe start" >/dev/null)
ratio "$csv"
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
