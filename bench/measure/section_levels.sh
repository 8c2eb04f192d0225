#!/bin/sh
# Prints the loudness of every order position of the show's music, from a WAV
# of it (the show's own, `quillmoor-headless --wav FILE`, or music.wav of
# bench/measure/render_music.sh): the A-weighted RMS level in dBFS over both channels,
# the plain RMS level, and the share of the plain energy below 120 Hz.
#
# Usage: bench/measure/section_levels.sh <wav> [first-position [last-position]]
#   positions default to 0..37; the WAV must be 44.1 kHz with the music's
#   position 0 at its start, as both of those WAVs are.
# Needs sox.
#
# The A-weighting is the IEC 61672 curve (poles at 20.6 Hz twice, 107.7 Hz,
# 737.9 Hz and 12194 Hz twice, 0 dB at 1 kHz) as six first-order sections through
# the bilinear transform: within 0.1 dB of the curve up to 4 kHz, 0.7 dB under
# it at 8 kHz and 1.5 dB under at 10 kHz, inside the class 1 tolerances.
set -eu

if [ $# -lt 1 ]; then
    echo "usage: $0 <wav> [first-position [last-position]]" >&2
    exit 2
fi
wav=$1
first=${2:-0}
last=${3:-37}
work=$(mktemp -d "${TMPDIR:-/tmp}/section-levels.XXXXXX")
trap 'rm -rf "$work"' EXIT

rate=$(soxi -r "$wav")
if [ "$rate" != 44100 ]; then
    echo "$0: $wav is at $rate Hz, not 44100" >&2
    exit 1
fi

# sox biquad arguments of the first-order sections, then the gain that makes
# 1 kHz read 0 dB.
weighting=$(awk -v fs="$rate" '
    function section(b0, b1, a1) { printf " biquad %.12g %.12g 0 1 %.12g 0", b0, b1, a1 }
    function highPass(f,   w, k) { w = 2 * 3.141592653589793 * f; k = 2 * fs; section(k / (k + w), -k / (k + w), (w - k) / (k + w)) }
    function lowPass(f,   w, k) { w = 2 * 3.141592653589793 * f; k = 2 * fs; section(w / (k + w), w / (k + w), (w - k) / (k + w)) }
    BEGIN { highPass(20.598997); highPass(20.598997); highPass(107.65265); highPass(737.86223)
            lowPass(12194.217); lowPass(12194.217); printf " gain 2.0" }')
# The whole piece is filtered at once, so no section starts with a filter's settling.
# shellcheck disable=SC2086
sox "$wav" -b 32 -e float "$work/weighted.wav" $weighting
sox "$wav" -b 32 -e float "$work/low.wav" sinc -t 10 -120   # a 10 Hz wide transition band

# One row lasts 7.5/133 s; the two row delays at the end of position 17 add 21 rows.
startOf() {
    awk -v p="$1" 'BEGIN { rows = p * 64 + (p >= 18 ? 21 : 0); printf "%.6f", rows * 7.5 / 133 }'
}
# Overall RMS of a span (in dBFS, and as a power).
rmsOf() {
    sox "$1" -n trim "$2" "=$3" stats 2>&1 | awk '/^RMS lev dB/ { print $4 }'
}

printf 'position  start s  A-weighted dBFS  RMS dBFS  below 120 Hz\n'
p=$first
while [ "$p" -le "$last" ]; do
    from=$(startOf "$p")
    to=$(startOf $((p + 1)))
    weighted=$(rmsOf "$work/weighted.wav" "$from" "$to")
    plain=$(rmsOf "$wav" "$from" "$to")
    low=$(rmsOf "$work/low.wav" "$from" "$to")
    awk -v p="$p" -v t="$from" -v a="$weighted" -v r="$plain" -v l="$low" 'BEGIN {
        share = (r == "-inf" || l == "-inf") ? 0 : 100 * 10 ^ ((l - r) / 10)
        printf "%8d %8.2f %16s %9s %11.0f %%\n", p, t, a, r, share }'
    p=$((p + 1))
done
