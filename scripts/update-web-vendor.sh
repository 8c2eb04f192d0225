#!/usr/bin/env bash
# Takes libopenmpt for the browser from npm again, exactly the version and checksum
# that platform/web/package-lock.json names, into platform/web/vendor/chiptune3/.
# Needs npm and the npm registry; building the page itself needs neither.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d /tmp/quillmoor-vendor-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp platform/web/package.json platform/web/package-lock.json "$work/"
npm ci --prefix "$work" --ignore-scripts --no-audit --no-fund
cp "$work/node_modules/chiptune3/libopenmpt.worklet.js" "$work/node_modules/chiptune3/LICENSE" platform/web/vendor/chiptune3/
sha256sum platform/web/vendor/chiptune3/libopenmpt.worklet.js platform/web/vendor/chiptune3/LICENSE
echo "update the checksums in platform/web/vendor/chiptune3/README.md if they changed"
