#!/usr/bin/env bash
# Builds the show as a web page into build/web/page/ (installing what is missing):
# the native asset converter first (the page embeds the same assets) and the
# headless program (which lists where the scenes start, for the seek bar), then
# the page with Emscripten. Serve that directory with any static file server. Also the
# bundle for a static host (build/web/bundle/ and build/web/quillmoor-web.zip).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" != "--no-install" ]; then scripts/install-packages.sh web; fi
cmake --preset release >/dev/null
cmake --build --preset release --target asset-convert quillmoor-headless
emcmake cmake --preset web >/dev/null
cmake --build --preset web
echo "The page is in build/web/page/ (serve it: python3 -m http.server -d build/web/page 8000)"
echo "For any static host: build/web/bundle/, or the same in build/web/quillmoor-web.zip"
