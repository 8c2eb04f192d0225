#!/usr/bin/env bash
# Builds everything (installing what is missing) and runs every test: the unit and
# end-to-end tests, the real-window test, the web page's tests (its music rules in
# Node.js, the page in headless Chromium; they build the page), the install and
# Debian package test,
# and the tests again in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
# Tests and benchmarks are asked for, so that a missing package stops here
# instead of leaving them out.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages.sh test
jobs=$(nproc)

# Warnings in the project's own code fail the test build; the presets alone (as
# scripts/play.sh uses them) switch that off again, so a newer compiler's new
# warning never stops someone from playing the show.
cmake --preset release -DQUILLMOOR_TESTS=ON -DQUILLMOOR_BENCHMARKS=ON -DQUILLMOOR_WERROR=ON >/dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"
tests/install/install_test.sh build/release

cmake --preset sanitize -DQUILLMOOR_TESTS=ON -DQUILLMOOR_BENCHMARKS=ON -DQUILLMOOR_WERROR=ON >/dev/null
cmake --build --preset sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 ctest --preset sanitize -j "$jobs"
