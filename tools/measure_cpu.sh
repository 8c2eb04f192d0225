#!/usr/bin/env bash
# Measures the processor time the real-time show uses per second of show: runs
# quillmoor-intro on a virtual X display (Xvfb) with SDL's dummy sound for a while,
# reads its user + system time from /proc, ends it with SIGTERM, and prints the
# seconds of CPU per second of show, in total and per thread, with the X server's
# own share (receiving the pictures) beside it.
# Usage: tools/measure_cpu.sh [path/to/quillmoor-intro] [seconds, default 20]
set -euo pipefail

program=$(realpath "${1:-build/release/quillmoor-intro}")
seconds=${2:-20}
work=$(mktemp -d)
xvfb_pid=""
show_pid=""
cleanup() {
    [ -n "$show_pid" ] && kill -KILL "$show_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# user + system clock ticks of a process or thread (fields 14 and 15 of its stat;
# the name in parentheses may hold spaces, so count from after it).
cpu_ticks() { sed 's/^.*) //' "$1" | awk '{print $12 + $13}'; }
ticks_per_second=$(getconf CLK_TCK)
per_second() { awk -v t="$1" -v hz="$ticks_per_second" -v s="$2" 'BEGIN {printf "%.4f", t / hz / s}'; }

source "$(dirname "$0")/../scripts/start-xvfb.sh"
start_xvfb "$work" 1920x1080x24 || { echo "Xvfb did not start" >&2; exit 1; }

# Every half second, while the show runs (it ends by itself after about 135 s):
# the process's ticks, each thread's, and the X server's, all at one moment.
declare -A by_thread=()
sample() {
    local ticks xvfb name group task
    declare -A groups=()
    ticks=$(cpu_ticks "/proc/$show_pid/stat" 2>/dev/null) || return 1
    xvfb=$(cpu_ticks "/proc/$xvfb_pid/stat")
    for task in /proc/"$show_pid"/task/*; do
        name=$(cat "$task/comm" 2>/dev/null) || continue
        case "$name" in
            quillmoor-show) group="show thread" ;;
            quillmoor-intro) group="window thread" ;;
            llvmpipe-* | *disk\$*) group="OpenGL driver threads (probe)" ;;
            *) group="other threads ($name)" ;;
        esac
        groups[$group]=$(( ${groups[$group]:-0} + $(cpu_ticks "$task/stat" 2>/dev/null || echo 0) ))
    done
    end_ns=$(date +%s%N)
    total=$ticks
    xvfb_after=$xvfb
    by_thread=()
    for group in "${!groups[@]}"; do by_thread[$group]=${groups[$group]}; done
}

xvfb_before=$(cpu_ticks "/proc/$xvfb_pid/stat")
start_ns=$(date +%s%N)
(cd "$work" && SDL_AUDIODRIVER=dummy exec "$program" >/dev/null 2>"$work/stderr") &
show_pid=$!
sample || true
while [ $(( ($(date +%s%N) - start_ns) / 1000000000 )) -lt "$seconds" ] && sample; do
    sleep 0.5
done
ended="ended by SIGTERM"
kill -TERM "$show_pid" 2>/dev/null || ended="ended by itself"
status=0
wait "$show_pid" || status=$?
show_pid=""

elapsed=$(awk -v a="$start_ns" -v b="$end_ns" 'BEGIN {printf "%.3f", (b - a) / 1e9}')
echo "quillmoor-intro, $elapsed s of show measured on a virtual X display (dummy sound), $ended with status $status"
echo "CPU seconds per second of show: $(per_second "$total" "$elapsed") (user + system, all threads)"
for group in "${!by_thread[@]}"; do
    printf '  %-34s %s\n' "$group" "$(per_second "${by_thread[$group]}" "$elapsed")"
done
echo "X server (Xvfb) over the same time: $(per_second $((xvfb_after - xvfb_before)) "$elapsed")"
