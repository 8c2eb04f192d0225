#!/bin/sh
# Renders the show's music with libopenmpt and with xmp, prints the peak of
# each rendering and draws a spectrogram with the order positions and the
# show's scene cues marked (the picture kept as docs/music.png).
#
# Usage: bench/measure/render_music.sh <output-dir> [module]
#   module defaults to assets/quillmoor.s3m next to this script.
# Writes <output-dir>/music.wav (libopenmpt, default settings, as the show
# plays it), music_xmp.wav (xmp) and music.png.
# Needs openmpt123, xmp, sox and ImageMagick's convert.
set -eu

if [ $# -lt 1 ]; then
    echo "usage: $0 <output-dir> [module]" >&2
    exit 2
fi
out=$1
module=${2:-$(dirname "$0")/../../assets/quillmoor.s3m}
mkdir -p "$out"

# One row lasts 7.5/133 s; positions 0..37 are 38 * 64 rows plus the 21 rows
# that the two row delays at the end of position 17 add.
rowSeconds=$(awk 'BEGIN { printf "%.9f", 7.5 / 133 }')
songSeconds=$(awk -v r="$rowSeconds" 'BEGIN { printf "%.6f", (38 * 64 + 21) * r }')

# Music time of (position, row).
cueSeconds() {
    awk -v p="$1" -v row="$2" -v r="$rowSeconds" \
        'BEGIN { rows = p * 64 + row + (p >= 18 ? 21 : 0); printf "%.6f", rows * r }'
}

# ---- render ----------------------------------------------------------------------
# 32-bit float output, so a peak above full scale would show instead of clipping.
openmpt123 --quiet --batch --force --samplerate 44100 --float -o "$out/music.wav" "$module" >/dev/null
xmp --quiet -o "$out/music_xmp.wav" "$module" >/dev/null

for wav in music.wav music_xmp.wav; do
    sox "$out/$wav" -n stat 2>&1 | awk -v name="$wav" '
        /^Length/ { length_ = $3 }
        /^Maximum amplitude/ { high = $3 }
        /^Minimum amplitude/ { low = -$3 }
        /^RMS +amplitude/ { rms = $3 }
        END { peak = (high > low) ? high : low
              printf "%-14s %7.2f s  peak %.3f (%.1f dBFS)  rms %.4f%s\n", name, length_, peak,
                     20 * log(peak) / log(10), rms, (peak >= 1 ? "  CLIPPED" : "") }'
done

# ---- spectrogram ----------------------------------------------------------------
width=1900
height=360
band=44          # label bands above and below the spectrogram
sox "$out/music.wav" -n remix - rate 22050 \
    spectrogram -r -x "$width" -y "$height" -z 85 -o "$out/spectrogram.png"
plotWidth=$(identify -format '%w' "$out/spectrogram.png")

# x pixel of a music time
xOf() { awk -v t="$1" -v w="$plotWidth" -v s="$songSeconds" 'BEGIN { printf "%d", t / s * w + 0.5 }'; }

draw=""
# every order position: a thin line through the picture, its number above
p=0
while [ "$p" -le 37 ]; do
    x=$(xOf "$(cueSeconds "$p" 0)")
    draw="$draw -stroke \"#ffffff60\" -draw \"line $x,$band $x,$((band + height))\""
    draw="$draw -stroke none -fill white -annotate +$((x + 2))+$((band - 6)) $p"
    p=$((p + 1))
done
# the show's scene cues: a yellow tick below the picture with its name
ySceneA=$((band + height + 16))
ySceneB=$((band + height + 34))
n=0
for cue in "1 0 emblem" "2 56 white" "4 0 zoom" "6 0 words" "7 32 title" "8 0 p1" "10 0 p2" \
           "11 32 p3" "13 0 p4" "14 32 p5" "16 0 p6" "18 0 sun" "20 0 p7" "21 16 sun" "24 0 p8" \
           "25 32 p9" "27 0 p10" "28 0 finale" "36 0 fade" "36 62 end"; do
    set -- $cue
    x=$(xOf "$(cueSeconds "$1" "$2")")
    if [ $((n % 2)) -eq 0 ]; then y=$ySceneA; else y=$ySceneB; fi
    draw="$draw -stroke \"#ffd000\" -draw \"line $x,$((band + height)) $x,$((y - 10))\""
    draw="$draw -stroke none -fill \"#ffd000\" -annotate +$((x + 2))+$y $3"
    n=$((n + 1))
done

eval convert "\"$out/spectrogram.png\"" -background black -gravity north -splice 0x$band \
    -gravity south -splice 0x$band -gravity northwest -pointsize 12 -font DejaVu-Sans \
    -fill white -annotate +4+12 "\"order position (row 0)\"" \
    $draw "\"PNG8:$out/music.png\""
rm -f "$out/spectrogram.png"
echo "spectrogram: $out/music.png (0..11 kHz, positions 0..37, $songSeconds s)"
