#!/usr/bin/env bash
# The cost of capturing the show, printed as figures:
#  1. the two whole-show exports at 1440x1080, lossless (FFV1 and FLAC in Matroska)
#     and compact (H.264 and AAC in MP4): wall time, CPU time, peak memory and file
#     size, beside the user's own way to the same file (quillmoor-headless writing
#     every refresh as PNG and the music as WAV, then the ffmpeg command line with
#     the same codecs, settings and scaling), each of its two steps on a line of
#     its own (for H.264 also what its ffmpeg spends decoding and scaling the PNGs,
#     to no file), and beside an older build's capture when one is given; for H.264,
#     x264 alone with the same settings on the already scaled frames (the lossless
#     export's, converted to yuv420p by another ffmpeg through a pipe; the time is
#     the encoding ffmpeg's), the bound no way of feeding x264 gets under;
#  2. the peak memory of each codec at 1440x1080 and at the largest size it
#     accepts, over a stretch of 80 refreshes (enough to fill every encoder's
#     lookahead); H.264 at 1440x1080 over 1,000 (four of its stretches of 250
#     frames, so that each of its encoders side by side holds one).
# Times are of one run each, taken in turn; the machine's load (the last minute's,
# as each row ends) is printed with them: on a shared machine the CPU times are the
# steadier figures.
#
#   bench/capture_bench.sh [--before OLD_BUILD_DIR] [BUILD_DIR]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
before=
if [ "${1:-}" = --before ]; then before=$(realpath "$2"); shift 2; fi
build=${1:-build/release}
capture=$build/quillmoor-capture headless=$build/quillmoor-headless
[ -x "$capture" ] && [ -x "$headless" ] || { echo "no $capture: build the release preset first" >&2; exit 1; }
[ -z "$before" ] || [ -x "$before/quillmoor-capture" ] || { echo "no $before/quillmoor-capture" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "no ffmpeg command line (Debian package ffmpeg)" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quillmoor-capture-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Runs a command under /usr/bin/time; appends "wall cpu peak_kb" to $work/times.
timed() { /usr/bin/time -o "$work/time" -f '%e %U %S %M' "$@" >"$work/out" 2>&1 || { cat "$work/out" >&2; exit 1; }
          awk '{ print $1, $2 + $3, $4 }' "$work/time" >>"$work/times"; }
step() {  # label: the figures of the command timed last, as a line of their own
  tail -n 1 "$work/times" | awk -v l="$1" '{ printf "    %-32s %8.1f %8.1f %9.0f\n", l, $1, $2, $3 / 1024 }'; }
row() {  # kind, who (capture, older, user), label, file: the commands timed since the last row, added up
  local kind=$1 who=$2 label=$3 file=$4
  awk -v l="$kind: $label" -v b="$(stat -c %s "$file")" -v load="$(cut -d' ' -f1 /proc/loadavg)" '
    { w += $1; c += $2; if ($3 > m) m = $3 }
    END { printf "  %-34s %8.1f %8.1f %9.0f %9.1f %6s\n", l, w, c, m / 1024, b / 1e6, load }' "$work/times"
  awk -v k="$kind" -v who="$who" '{ w += $1; c += $2 } END { print k, who, w, c }' "$work/times" >>"$work/summary"
  : >"$work/times"; rm -f "$file"
}

rate=25175000/359200
enlarge="scale=1600:1200:flags=neighbor,scale=1440:1080:flags=bilinear+accurate_rnd"
# The level's rules as the capture sets them at 1440x1080 (its encoders side by side
# each also take a share of the cores and of the lookahead that the memory holds).
x264="level=4.2:vbv-maxrate=62500:vbv-bufsize=78125:ref=5"
user_way() {  # kind, file
  rm -rf "$work/png" && timed "$headless" --png-dir "$work/png" --every 1 --wav "$work/music.wav"
  step "headless PNGs and WAV"
  if [ "$1" = compact ]; then  # what its ffmpeg spends before x264: not part of the sum
    timed ffmpeg -v error -framerate "$rate" -i "$work/png/refresh-%06d.png" \
      -vf "$enlarge:out_color_matrix=bt709:out_range=tv,format=yuv420p" -f null -
    step "(its PNG decoding and scaling)" && sed -i '$d' "$work/times"
  fi
  case $1 in
    lossless) timed ffmpeg -v error -y -framerate "$rate" -i "$work/png/refresh-%06d.png" -i "$work/music.wav" \
                -vf "$enlarge,format=bgr0" -c:v ffv1 -level 3 -g 1 -slices 16 -slicecrc 1 -c:a flac "$2" ;;
    compact) timed ffmpeg -v error -y -framerate "$rate" -i "$work/png/refresh-%06d.png" -i "$work/music.wav" \
                -vf "$enlarge:out_color_matrix=bt709:out_range=tv,format=yuv420p" -colorspace bt709 \
                -color_primaries bt709 -color_trc iec61966-2-1 -color_range tv \
                -c:v libx264 -preset slow -tune animation -crf 16 -profile:v high -x264-params "$x264" \
                -c:a aac -b:a 192k -movflags +faststart "$2" ;;
  esac
  step "ffmpeg from the PNGs"
  rm -rf "$work/png" "$work/music.wav"
}

echo "quillmoor-capture, whole show at 1440x1080, native rate, on $(nproc) cores; load: $(uptime | sed 's/.*load average: //')"
printf '  %-34s %8s %8s %9s %9s %6s\n' "" "wall s" "CPU s" "peak MB" "file MB" "load"
: >"$work/times" && : >"$work/summary"
# x264 alone: the frames of the lossless export (kept for it) as yuv420p through a pipe.
x264_alone() {
  timed bash -c 'ffmpeg -v error -i "$1" -an -vf "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p" \
                   -f rawvideo - | /usr/bin/time -o "$2" -f "%e %U %S %M" ffmpeg -v error -y -f rawvideo \
                   -pix_fmt yuv420p -s 1440x1080 -framerate "$3" -i - -colorspace bt709 -color_primaries bt709 \
                   -color_trc iec61966-2-1 -color_range tv -c:v libx264 -preset slow -tune animation -crf 16 \
                   -profile:v high -x264-params "$4" -an "$5"' _ "$work/frames.mkv" "$work/x264time" "$rate" "$x264" "$2"
  # The encoding ffmpeg's own figures, not the decoding one's beside it.
  sed -i '$d' "$work/times" && awk '{ print $1, $2 + $3, $4 }' "$work/x264time" >>"$work/times"
}

for run in lossless:show.mkv compact:show.mp4; do
  kind=${run%%:*} file=$work/${run#*:}
  timed "$capture" --size 1440x1080 "$file"
  [ "$kind" = lossless ] && cp "$file" "$work/frames.mkv"
  row "$kind" capture quillmoor-capture "$file"
  if [ "$kind" = compact ]; then
    x264_alone "$kind" "$work/x264.mp4"
    row "$kind" x264 "x264 alone, scaled frames" "$work/x264.mp4"
    rm -f "$work/frames.mkv"
  fi
  if [ -n "$before" ]; then
    timed "$before/quillmoor-capture" --size 1440x1080 "$file"
    row "$kind" older "older build's capture" "$file"
  fi
  user_way "$kind" "$file"
  row "$kind" user "PNGs into ffmpeg" "$file"
done
awk '{ w[$1 " " $2] = $3; c[$1 " " $2] = $4; kinds[$1] = 1 }
     END { for (k in kinds) {
             printf "  %s: the capture takes %.2fx the wall time and %.2fx the CPU time of PNGs into ffmpeg", k,
                    w[k " capture"] / w[k " user"], c[k " capture"] / c[k " user"]
             if ((k " older") in w) printf "; %.2fx the wall time of the older build", w[k " capture"] / w[k " older"]
             if ((k " x264") in w) printf "; x264 alone takes %.2fx the wall time of PNGs into ffmpeg",
                                          w[k " x264"] / w[k " user"]
             printf "\n" } }' "$work/summary"
echo "load after: $(uptime | sed 's/.*load average: //')"

echo
echo "peak memory, from refresh 600"
printf '  %-9s %-10s %9s %9s\n' codec size refreshes "peak MB"
for run in lossless:mkv:4096x2560 h264:mp4:8192x4352 vp9:webm:4096x2176; do
  IFS=: read -r codec ext largest <<<"$run"
  for size in 1440x1080 "$largest"; do
    span=80
    [ "$codec$size" = h2641440x1080 ] && span=1000
    timed "$capture" --from 600 --to $((600 + span)) --size "$size" "$work/peak.$ext"
    awk -v c="$codec" -v s="$size" -v n="$span" '{ printf "  %-9s %-10s %9d %9.0f\n", c, s, n, $3 / 1024 }' "$work/times"
    : >"$work/times"; rm -f "$work/peak.$ext"
  done
done
