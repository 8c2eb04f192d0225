#!/usr/bin/env bash
# The folder graph of the project's own #include lines: one line "FROM -> TO" for
# each pair of folders where a file in FROM includes a header in TO (a folder is a
# header's or source's directory: platform is the seam headers, platform/sdl a back
# end). With --cycles, prints the folders on a loop instead, if any, and exits 1.
# Usage: folder_graph.sh SOURCE_DIR [--cycles]
set -uo pipefail
cd "${1:?usage: folder_graph.sh SOURCE_DIR [--cycles]}" || exit 1

# The project's sources, from git where the tree is a clone.
sources() {
    git ls-files -- '*.cpp' '*.h' 2>/dev/null ||
        find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||'
}

edges() {
    sources | grep -v '^build/' | while read -r file; do
        from=$(dirname "$file")
        sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\/[^"]*\)".*/\1/p' "$file" |
            while read -r header; do
                to=$(dirname "$header")
                [ "$from" != "$to" ] && echo "$from -> $to"
            done
    done | sort -u
}

if [ "${2:-}" = "--cycles" ]; then
    # tsort names the folders of each loop it finds on standard error.
    loops=$(edges | sed 's/ -> / /' | tsort 2>&1 >/dev/null | sed -n 's/^tsort: //p' | grep -v 'input contains a loop')
    if [ -n "$loops" ]; then
        echo "folders on a loop of includes:"
        echo "$loops"
        exit 1
    fi
    exit 0
fi
edges
