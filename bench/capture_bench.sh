#!/usr/bin/env bash
# The cost of capturing the whole show at 1440x1080, lossless (FFV1 and FLAC in
# Matroska) and compact (H.264 and AAC in MP4): the time each export takes as a
# multiple of the show's own length, and the size of each file.
#
#   bench/capture_bench.sh [BUILD_DIR]     (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
capture=${1:-build/release}/quillmoor-capture
[ -x "$capture" ] || { echo "no $capture: build the release preset first" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quillmoor-capture-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "quillmoor-capture, whole show at 1440x1080, native rate, on $(nproc) cores"
printf '%-9s %-11s %9s %12s %10s\n' kind file seconds "x show" size
for run in lossless:show.mkv compact:show.mp4; do
    kind=${run%%:*} file=${run#*:}
    start=$(date +%s.%N)
    line=$("$capture" --size 1440x1080 "$work/$file" 2>&1 | tail -n 1)
    end=$(date +%s.%N)
    show=$(sed -n 's/.*(\([0-9.]*\) s of show).*/\1/p' <<<"$line")
    [ -n "$show" ] || { echo "capture failed: $line" >&2; exit 1; }
    bytes=$(stat -c %s "$work/$file")
    awk -v k="$kind" -v f="$file" -v s="$start" -v e="$end" -v show="$show" -v b="$bytes" 'BEGIN {
        t = e - s
        printf "%-9s %-11s %9.1f %12.3f %7.1f MB   (%.1f s of show, %.1fx real time)\n", k, f, t, t / show, b / 1e6, show, show / t
    }'
done
