#!/usr/bin/env bash
# Brings the web page in build/web/page/ up to date for the page's tests: configures
# the web build when it is not configured yet (with the native asset converter of
# the build that runs the tests), then builds it; cheap when nothing changed. One
# test at a time builds (a lock), so tests running side by side do not race.
# Usage: ensure_page.sh path/to/asset-convert
set -euo pipefail
asset_convert=$(realpath "${1:?usage: ensure_page.sh path/to/asset-convert}")
source_dir=$(realpath "$(dirname "$0")/../..")
mkdir -p "$source_dir/build"
exec 9>"$source_dir/build/web.lock"
flock 9
cd "$source_dir"
if [ ! -f build/web/CMakeCache.txt ]; then
    echo "configuring the web page's build (build/web)"
    emcmake cmake --preset web -DQUILLMOOR_ASSET_CONVERT="$asset_convert" >/dev/null
fi
cmake --build build/web >/dev/null
