#!/usr/bin/env bash
# The running roll's share of a core, program and X server together, beside a plain window
# and a floor in the same rounds, taken by turns so that the machine's load falls on all
# three alike:
#   DISPLAY=:N bash bench/roll_figures.sh [BUILD_FOLDER] [ROUNDS]
# on a bare Xvfb of its own (e.g. `Xvfb :78 -screen 0 1280x1024x24 -nolisten tcp &`). Each
# round measures for 10 seconds, after 2 to settle:
#   roll        build/bench/roll_load, the window with the roll started again each time it ends
#   plain       build/bench/plain_animation, a bare QWidget that repaints the stage's 280 x 150
#               each tick, as the roll's tick does
#   tick floor  build/bench/plain_animation --ticks-only, a Qt window ticking at the same pace
#               and drawing nothing
# Prints each round, then the median and range of each column, and how many rounds of the
# roll were within 1.5 %. Needs xdotool. ROUNDS defaults to 6, about two minutes a round.
set -euo pipefail
build=$(realpath "${1:-build}")
rounds=${2:-6}
here=$(dirname "$(realpath "$0")")
[ -n "${DISPLAY:-}" ] || { echo "roll_figures: no DISPLAY" >&2; exit 1; }

# The sum of the program's and the X server's share from one idle-wakeups line.
share() {
    # The roll's window opens its sound in the sample folder, as the program does.
    (cd "$build/samples" && bash "$here/idle-wakeups.sh" --seconds 10 --settle 2 '.' -- "$@") |
        awk '{ printf "%.2f\n", $3 + $6 }'
}

rolls=() plains=() ticks=()
printf '%-6s %8s %10s %11s\n' round roll plain "tick floor"
for round in $(seq 1 "$rounds"); do
    rolls+=("$(share "$build/bench/roll_load")")
    plains+=("$(share "$build/bench/plain_animation")")
    ticks+=("$(share "$build/bench/plain_animation" --ticks-only)")
    printf '%-6s %7s%% %9s%% %10s%%\n' "$round" "${rolls[-1]}" "${plains[-1]}" "${ticks[-1]}"
done

summary() {
    printf '%s\n' "${@:2}" | sort -n | awk -v name="$1" '
        { v[NR] = $1; if ($1 <= 1.5) within++ }
        END {
            median = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
            printf "%-11s median %.2f %%, %.2f..%.2f %%", name, median, v[1], v[NR]
            if (name == "roll") printf ", within 1.5 %% in %d of %d rounds", within, NR
            printf "\n"
        }'
}
summary roll "${rolls[@]}"
summary plain "${plains[@]}"
summary "tick floor" "${ticks[@]}"
