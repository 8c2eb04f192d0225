#!/bin/sh
# Prints bench/measure/section_levels.sh for each of the module's four channels played
# alone (the other three muted through their channel settings, as a tracker's
# mute does), then for the whole mix: how loud the drums, bass, harmony and
# lead are against each other at every order position.
#
# Usage: bench/measure/channel_levels.sh <work-dir> [first-position [last-position]] [module]
#   module defaults to assets/quillmoor.s3m next to this script.
# Writes <work-dir>/channel0..3.s3m and .wav and mix.wav. Needs openmpt123,
# python3 and sox.
set -eu

if [ $# -lt 1 ]; then
    echo "usage: $0 <work-dir> [first-position [last-position]] [module]" >&2
    exit 2
fi
here=$(dirname "$0")
out=$1
first=${2:-0}
last=${3:-37}
module=${4:-$here/../../assets/quillmoor.s3m}
mkdir -p "$out"

# Channel setting bytes are at 0x40..0x5f of the header; bit 7 mutes a channel.
python3 - "$module" "$out" <<'PY'
import sys
source = open(sys.argv[1], 'rb').read()
for alone in range(4):
    copy = bytearray(source)
    for channel in range(4):
        if channel != alone:
            copy[0x40 + channel] |= 0x80
    open('%s/channel%d.s3m' % (sys.argv[2], alone), 'wb').write(copy)
PY
render() { openmpt123 --quiet --batch --force --samplerate 44100 --float -o "$2" "$1" >/dev/null; }
render "$module" "$out/mix.wav"
for channel in 0 1 2 3; do render "$out/channel$channel.s3m" "$out/channel$channel.wav"; done

for name in "channel0:drums" "channel1:bass" "channel2:harmony" "channel3:lead, bells" "mix:all four"; do
    echo "== ${name%%:*} (${name#*:})"
    "$here/section_levels.sh" "$out/${name%%:*}.wav" "$first" "$last" 2>/dev/null
done
