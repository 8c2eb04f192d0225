#!/bin/sh
# The flash checker over the whole show: the gentle presentation never exceeds the
# guideline in any second, and the show itself exceeds it in its finale (so the
# checker does see the flashes it is there to find).
# Usage: tests/bench/flash_check_test.sh BUILD_DIR
set -u
build=${1:?usage: flash_check_test.sh BUILD_DIR}
check="$build/quillmoor-flash-check"
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
failed=0

"$check" --gentle > "$work/gentle.txt" 2> "$work/gentle.err"
status=$?
if [ "$status" -ne 0 ] || ! grep -qx 'no second exceeds three flashes' "$work/gentle.txt"; then
    echo "FAIL: the gentle show exceeds the guideline (status $status):"
    grep 'OVER\|seconds over' "$work/gentle.txt"
    cat "$work/gentle.err"
    failed=1
else
    echo "ok: the gentle show stays within three flashes a second"
fi

"$check" > "$work/show.txt" 2> "$work/show.err"
status=$?
# The finale's colour cycling, 102 to 131 s, exceeds the guideline in every second.
finale=$(awk '$1 >= 102 && $1 <= 131 && / OVER /' "$work/show.txt" | wc -l)
if [ "$status" -ne 1 ] || [ "$finale" -ne 30 ]; then
    echo "FAIL: the show's finale should exceed the guideline in all 30 seconds (status $status, $finale seconds):"
    tail -n 1 "$work/show.txt"
    failed=1
else
    echo "ok: the show exceeds the guideline in its finale: $(tail -n 1 "$work/show.txt")"
fi
exit $failed
