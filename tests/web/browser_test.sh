#!/usr/bin/env bash
# The page's tests (ctest browser-test, page-cards-test, web-music-test and web-libopenmpt-test):
# bring the page up to date, then run one of them with Node.js.
# Usage: browser_test.sh browser|cards|music|libopenmpt path/to/quillmoor-headless path/to/asset-convert
set -euo pipefail
which=${1:?usage: browser_test.sh browser|cards|music|libopenmpt path/to/quillmoor-headless path/to/asset-convert}
headless=$(realpath "$2")
here=$(dirname "$0")
source_dir=$(realpath "$here/../..")
"$here/ensure_page.sh" "$3"
page="$source_dir/build/web/page"
case "$which" in
    browser) exec node "$here/browser_test.mjs" --page "$page" --headless "$headless" ${QUILLMOOR_SHOTS:+--shots "$QUILLMOOR_SHOTS"} ;;
    cards) exec node "$here/page_cards_test.mjs" --page "$page" ;;
    music) exec node "$here/music_renderer_test.mjs" --page "$page" --module "$source_dir/assets/quillmoor.s3m" ;;
    libopenmpt) exec node "$here/libopenmpt_trim_test.mjs" --page "$page" --full "$source_dir/build/web/libopenmpt/libopenmpt.full.wasm" \
        --module "$source_dir/assets/quillmoor.s3m" ;;
    *) echo "browser_test.sh: unknown test $which" >&2; exit 2 ;;
esac
