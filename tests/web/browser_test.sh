#!/usr/bin/env bash
# The browser test (ctest browser-test): builds the web page first when it is not
# built (scripts/build-web.sh, without installing anything), then runs
# browser_test.mjs in headless Chromium against the headless program beside it.
# Usage: browser_test.sh path/to/quillmoor-headless
set -euo pipefail
headless=$(realpath "${1:?usage: browser_test.sh path/to/quillmoor-headless}")
source_dir=$(realpath "$(dirname "$0")/../..")
page="$source_dir/build/web/page"
if [ ! -f "$page/quillmoor.wasm" ] || [ ! -f "$page/libopenmpt.worklet.js" ]; then
    echo "building the web page first (scripts/build-web.sh)"
    "$source_dir/scripts/build-web.sh" --no-install
else
    # Up to date with the sources: cheap when nothing changed.
    cmake --build "$source_dir/build/web" >/dev/null
fi
exec node "$(dirname "$0")/browser_test.mjs" --page "$page" --headless "$headless" ${QUILLMOOR_SHOTS:+--shots "$QUILLMOOR_SHOTS"}
