#!/usr/bin/env bash
# Builds the show (installing what is missing) and plays it in a window with sound.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages.sh play
cmake --preset release >/dev/null
cmake --build --preset release --target quillmoor-intro
exec build/release/quillmoor-intro "$@"
