#!/usr/bin/env bash
# The include rules of the layers, checked over the sources: the bottom layer
# (show/globals.h, show/layout.h, show/scene_marks.h) includes no other header of
# the show; video/ builds only on it; effects/ only on it and video/; and no show
# logic includes SDL or the module library.
# Usage: layers_test.sh SOURCE_DIR
set -uo pipefail
cd "${1:?usage: layers_test.sh SOURCE_DIR}" || exit 1
failures=0

# Prints the project headers ("dir/name.h") that the files given include.
includes() { sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$@"; }

# Every include of FILES... must match the pattern (a grep -E over the path).
allow() {
    local pattern=$1 file header
    shift
    for file in "$@"; do
        for header in $(includes "$file"); do
            if ! grep -Eqx "$pattern" <<<"$header"; then
                echo "FAIL: $file includes $header"
                failures=$((failures + 1))
            fi
        done
    done
}

bottom='show/(globals|layout|scene_marks)\.h'
allow 'music/player\.h' show/globals.h show/layout.h show/scene_marks.h
allow "$bottom|video/[a-z_]+\.h|platform/display_platform\.h|music/player\.h" video/*.cpp video/*.h
allow "$bottom|video/[a-z_]+\.h|effects/[a-z_]+\.h|assets/assets\.h|platform/keyboard\.h|music/player\.h" \
    effects/*.cpp effects/*.h

if grep -nE '#[[:space:]]*include[[:space:]]*[<"](SDL|libopenmpt)' show/* video/* effects/* assets/*.cpp assets/*.h; then
    echo "FAIL: show logic includes SDL or the module library"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "layers: all includes follow the rules"
[ "$failures" -eq 0 ]
