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
for preset in release sanitize; do
    cmake --preset "$preset" -DQUILLMOOR_TESTS=ON -DQUILLMOOR_BENCHMARKS=ON -DQUILLMOOR_WERROR=ON >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
done

# Both builds' tests at once, and the install test beside them: the long ones are
# real-time runs of the show that mostly wait, so the machine has room for the rest.
# Each log is shown whole when its part has finished, one after the other.
logs=$(mktemp -d /tmp/quillmoor-test-XXXXXX)
trap 'rm -rf "$logs"' EXIT
ctest --preset release -j "$jobs" >"$logs/release" 2>&1 &
release_pid=$!
ASAN_OPTIONS=detect_leaks=1 ctest --preset sanitize -j "$jobs" >"$logs/sanitize" 2>&1 &
sanitize_pid=$!
tests/install/install_test.sh build/release >"$logs/install" 2>&1 &
install_pid=$!
failed=()
for part in release sanitize install; do
    pid_name=${part}_pid
    if wait "${!pid_name}"; then status=passed; else status=FAILED; failed+=("$part"); fi
    echo "=== $part tests: $status"
    cat "$logs/$part"
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "FAILED: ${failed[*]}" >&2
    exit 1
fi
echo "all tests passed"
