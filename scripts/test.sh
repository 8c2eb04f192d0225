#!/usr/bin/env bash
# Builds everything (installing what is missing) and runs every test: the unit and
# end-to-end tests, the real-window test, the web page's tests (its music rules in
# Node.js, the page in headless Chromium; they build the page), the install and
# Debian package test,
# the tests again in a build with AddressSanitizer and UndefinedBehaviorSanitizer,
# and the window test in one with ThreadSanitizer.
# Tests and benchmarks are asked for, so that a missing package stops here
# instead of leaving them out.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages.sh test
jobs=$(nproc)

# Warnings in the project's own code fail the test build; the presets alone (as
# scripts/play.sh uses them) switch that off again, so a newer compiler's new
# warning never stops someone from playing the show.
configure() {
    cmake --preset "$1" -DQUILLMOOR_TESTS=ON -DQUILLMOOR_BENCHMARKS=ON -DQUILLMOOR_WERROR=ON >/dev/null
}

# The release build's tests and the install test start as soon as that build is
# done, beside the sanitizer build and then its tests: the long tests are real-time
# runs of the show that mostly wait, and hold under load. Each log is shown whole
# when its part has finished.
logs=$(mktemp -d /tmp/quillmoor-test-XXXXXX)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$logs"' EXIT
configure release
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs" >"$logs/release" 2>&1 &
release_pid=$!
tests/install/install_test.sh build/release >"$logs/install" 2>&1 &
install_pid=$!
pids=("$release_pid" "$install_pid")
configure sanitize
cmake --build --preset sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 ctest --preset sanitize -j "$jobs" >"$logs/sanitize" 2>&1 &
sanitize_pid=$!
pids+=("$sanitize_pid")
# ThreadSanitizer over the desktop program's threads: the window test, real sound included.
configure tsan
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan >"$logs/tsan" 2>&1 &
tsan_pid=$!
pids+=("$tsan_pid")

failed=()
for part in release install sanitize tsan; do
    pid_name=${part}_pid
    if wait "${!pid_name}"; then status=passed; else status=FAILED; failed+=("$part"); fi
    echo "=== $part tests: $status"
    cat "$logs/$part"
done
pids=()
if [ ${#failed[@]} -gt 0 ]; then
    echo "FAILED: ${failed[*]}" >&2
    exit 1
fi
echo "all tests passed"
