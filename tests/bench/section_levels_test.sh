#!/usr/bin/env bash
# bench/measure/section_levels.sh on tones of known level placed on the music's
# positions: a 1 kHz sine at -20 dBFS RMS up to the end of position 17 (whose
# last two rows last 23 rows' time), then 100 Hz at the same level for
# position 18. The A-weighting reads 1 kHz at 0 dB and 100 Hz at -19.1 dB, the
# share below 120 Hz is all or nothing, and neither tone leaks into the
# other's position. A WAV at another rate is refused.
# Usage: section_levels_test.sh path/to/bench/measure/section_levels.sh
set -uo pipefail

tool=${1:?usage: section_levels_test.sh path/to/section_levels.sh}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

row=$(awk 'BEGIN { printf "%.9f", 7.5 / 133 }')
toEighteen=$(awk -v r="$row" 'BEGIN { printf "%.6f", (18 * 64 + 21) * r }')
oneposition=$(awk -v r="$row" 'BEGIN { printf "%.6f", 64 * r }')
amplitude=0.1414214   # a sine of this peak has an RMS of -20 dBFS
sox -n -r 44100 -c 2 -b 16 "$work/high.wav" synth "$toEighteen" sine 1000 vol "$amplitude"
sox -n -r 44100 -c 2 -b 16 "$work/low.wav" synth "$oneposition" sine 100 vol "$amplitude"
sox "$work/high.wav" "$work/low.wav" "$work/tones.wav"

if ! "$tool" "$work/tones.wav" 16 18 >"$work/levels.txt" 2>"$work/errors.txt"; then
    fail "the tool failed: $(cat "$work/errors.txt")"
fi

# position, expected A-weighted dBFS, expected RMS dBFS, expected share below 120 Hz
while read -r position weighted plain share; do
    line=$(awk -v p="$position" '$1 == p' "$work/levels.txt")
    [ -n "$line" ] || { fail "no line for position $position"; continue; }
    set -- $line
    awk -v a="$3" -v r="$4" -v s="$5" -v ea="$weighted" -v er="$plain" -v es="$share" 'BEGIN {
        ok = (a - ea < 0.15 && ea - a < 0.15) && (r - er < 0.05 && er - r < 0.05) && (s - es < 1 && es - s < 1)
        exit ok ? 0 : 1 }' || fail "position $position reads '$line', expected $weighted A, $plain RMS, $share % low"
done <<'CASES'
16 -20.0 -20.0 0
17 -20.0 -20.0 0
18 -39.1 -20.0 100
CASES

sox -n -r 22050 -c 2 -b 16 "$work/other_rate.wav" synth 1 sine 1000
if "$tool" "$work/other_rate.wav" >/dev/null 2>&1; then fail "a 22050 Hz WAV was measured"; fi

[ "$failures" -eq 0 ] && echo "section levels: all checks passed"
exit $((failures > 0))
