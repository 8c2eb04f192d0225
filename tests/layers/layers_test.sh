#!/usr/bin/env bash
# What the build cannot say about the layers. The build compiles each layer of the
# show (state, video, assets, effects, show), the music player and platform/common
# against a view of the folders below it, so an upward include fails to compile;
# this checks the rest over the sources:
# - each third-party library's headers are included only in its home: SDL, X11 and
#   libpulse in the desktop back end, libopenmpt in the player, the FFmpeg
#   libraries in the capture, Emscripten in the web back end and its player
#   (tests and measuring tools that drive those libraries are their homes too);
# - no include climbs out of a folder with "../", which the views cannot stop;
# - the folders' include graph has no loop (tests/layers/folder_graph.sh).
# Usage: layers_test.sh SOURCE_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "${1:?usage: layers_test.sh SOURCE_DIR}" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

sources() { git ls-files -- '*.cpp' '*.h' '*.hpp' '*.c'; }

# library; header pattern (grep -E, after "#include <" or "#include \""); homes (grep -E on the path)
homes=(
    'SDL;SDL[^/]*\.h;^platform/sdl/'
    'X11;X11/;^platform/sdl/|^tests/window/|^bench/measure/first_picture\.cpp$'
    'libpulse;pulse/;^platform/sdl/'
    'libopenmpt;libopenmpt/;^music/[^/]+$'
    'FFmpeg;lib(avcodec|avformat|avutil|avfilter|avdevice|swscale|swresample)/;^programs/capture/|^tests/capture/|^bench/capture/'
    'Emscripten;emscripten(\.h|/);^platform/web/|^music/worklet/'
)
for entry in "${homes[@]}"; do
    IFS=';' read -r library pattern home <<<"$entry"
    while IFS= read -r hit; do
        file=${hit%%:*}
        grep -Eq "$home" <<<"$file" || fail "$hit: $library outside its home"
    done < <(sources | xargs grep -HnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" 2>/dev/null)
done

while IFS= read -r hit; do
    fail "$hit: an include that climbs out of its folder"
done < <(sources | xargs grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"\.\./' 2>/dev/null)

if ! loops=$("$here/folder_graph.sh" . --cycles); then
    fail "$loops"
fi

[ "$failures" -eq 0 ] && echo "layers: third-party headers only in their homes, no loop between folders"
[ "$failures" -eq 0 ]
