#!/bin/bash
# Whole-process playback figures against gst-launch-1.0 playbin on the same files.
#   bench/playback_figures.sh BUILD_DIR
# Needs hyperfine (apt-get install hyperfine) and /usr/bin/time.
# The figures against mpv and gst-launch with ximagesink, on screen, are bench/media_figures.sh
# (see bench/README-media.md).
set -euo pipefail
build=${1:-build}
probe="$build/bench/playback_probe_bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

"$build/tools/make-samples" "$work/samples" > /dev/null
wav="$work/samples/media/chime.wav"
avi="$work/samples/media/clip.avi"
"$probe" write-video "$work/vga.avi" 640 480 150

# Ends gst-launch as soon as its pipeline reaches PLAYING (it then reports its new clock).
cat > "$work/until-playing" <<'SCRIPT'
#!/bin/bash
exec 3< <(exec gst-launch-1.0 playbin uri="file://$1" video-sink="fakesink sync=true" 2>&1)
pid=$!
while IFS= read -r line <&3; do
    case "$line" in *"New clock"*) kill "$pid"; exit 0 ;; esac
done
exit 1
SCRIPT
chmod +x "$work/until-playing"

for file in "$wav" "$avi"; do
    hyperfine --warmup 3 --runs 30 -N \
        --command-name "velmira, $(basename "$file"), to the first position report" "$probe first-report $file" \
        --command-name "velmira, window alone, up to the double-click" "$probe window-only $file" \
        --command-name "gst-launch-1.0 playbin, $(basename "$file"), to PLAYING" "$work/until-playing $file"
done

echo "CPU while a 640 x 480 video plays (10 s, Motion JPEG, 15 frames a second):"
for run in 1 2 3; do
    /usr/bin/time -f "velmira: %U s user, %S s system, %e s elapsed, %M KiB" "$probe" to-end "$work/vga.avi" > /dev/null
    /usr/bin/time -f "gst-launch-1.0 playbin, fakesink video: %U s user, %S s system, %e s elapsed, %M KiB" \
        gst-launch-1.0 -q playbin uri="file://$work/vga.avi" video-sink="fakesink sync=true" > /dev/null
done
