#!/usr/bin/env bash
# Where an H.264 capture's time goes, over one stretch of the show at 1440x1080:
# x264 alone with the capture's settings on the stretch's frames already scaled
# (read from a raw yuv420p file, so nothing else runs beside it), the capture of
# the same stretch, and the user's way (the headless PNGs into the ffmpeg command
# line with the same scaling and settings; the PNGs are written beforehand and
# not counted). Each is run ROUNDS times, in turn, so that a change of the
# machine's load falls on all three alike; the load is printed with each run.
# The capture can be no faster than x264 alone: when that takes more than half
# the user's way, twice as fast as the user's way is out of reach.
#
#   bench/capture_x264_bound.sh [BUILD_DIR]   (default build/release)
#   FROM=3000 TO=4500 ROUNDS=2 by default; the raw file takes 2.3 MB a refresh.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
from=${FROM:-3000} to=${TO:-4500} rounds=${ROUNDS:-2}
capture=$build/quillmoor-capture headless=$build/quillmoor-headless
[ -x "$capture" ] && [ -x "$headless" ] || { echo "no $capture: build the release preset first" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "no ffmpeg command line (Debian package ffmpeg)" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quillmoor-x264-bound-XXXXXX")
trap 'rm -rf "$work"' EXIT

rate=25175000/359200
enlarge="scale=1600:1200:flags=neighbor,scale=1440:1080:flags=bilinear+accurate_rnd"
x264="level=4.2:vbv-maxrate=62500:vbv-bufsize=78125:ref=5"  # as the capture sets them at 1440x1080
h264=(-colorspace bt709 -color_primaries bt709 -color_trc iec61966-2-1 -color_range tv -c:v libx264
      -preset slow -tune animation -crf 16 -profile:v high -x264-params "$x264")

# The stretch's frames as the capture scales them: its lossless export, converted.
"$capture" --from "$from" --to "$to" --size 1440x1080 "$work/frames.mkv" 2>/dev/null
ffmpeg -v error -i "$work/frames.mkv" -an -vf "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p" \
  -f rawvideo "$work/frames.yuv"
frames=$(( $(stat -c %s "$work/frames.yuv") / (1440 * 1080 * 3 / 2) ))
rm -f "$work/frames.mkv"
"$headless" --png-dir "$work/png" --every 1 >/dev/null 2>&1
cat "$work/frames.yuv" "$work"/png/* >/dev/null  # read once, so that no run pays for the disk

run() {  # label, command...: one line of figures
  local label=$1; shift
  /usr/bin/time -o "$work/time" -f '%e %U %S' "$@" >"$work/out" 2>&1 || { cat "$work/out" >&2; exit 1; }
  awk -v l="$label" -v load="$(cut -d' ' -f1 /proc/loadavg)" \
    '{ printf "  %-28s %8.1f %8.1f %6s\n", l, $1, $2 + $3, load }' "$work/time"
}

echo "H.264 at 1440x1080, refreshes $from to $to ($frames frames), on $(nproc) cores"
printf '  %-28s %8s %8s %6s\n' "" "wall s" "CPU s" "load"
for round in $(seq "$rounds"); do
  run "x264 alone" ffmpeg -v error -y -f rawvideo -pix_fmt yuv420p -s 1440x1080 -framerate "$rate" \
    -i "$work/frames.yuv" "${h264[@]}" -an "$work/x264.mp4"
  run "quillmoor-capture" "$capture" --force --from "$from" --to "$to" --size 1440x1080 "$work/capture.mp4"
  run "PNGs into ffmpeg" ffmpeg -v error -y -framerate "$rate" -start_number "$from" \
    -i "$work/png/refresh-%06d.png" -frames:v "$frames" -vf "$enlarge:out_color_matrix=bt709:out_range=tv,format=yuv420p" \
    "${h264[@]}" -an "$work/user.mp4"
done
