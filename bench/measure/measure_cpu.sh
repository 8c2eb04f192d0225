#!/usr/bin/env bash
# Measures what the show costs and prints it as one table, beside the figures of an
# older build when one is given (--before), with the gain: how many times cheaper or faster.
#  - processor time of the whole process per second of show in a 640x400 and a
#    1280x960 window and covering a 1920x1080 and a 3840x2160 screen (virtual X
#    displays, SDL's dummy sound, so the show's own silent device), with the X
#    server's share beside it; the median of --runs runs;
#  - wake-ups per second of show of each thread (voluntary and involuntary context
#    switches, /proc/PID/task/TID/status), in the 1280x960 run;
#  - the time from starting the program to its first non-black picture;
#  - the show thread's heaviest refresh (the show on the headless platform's
#    silent device: the show's thread draws, samples and renders the music);
#  - the headless renderer writing a PNG of every refresh, as a multiple of real time;
#  - the whole show with ALSA's null device (a sound output that does not pace
#    itself), in seconds: it must take as long as the show, 134.6 s;
#  - with PulseAudio (a private daemon with a null sink, its monitor recorded by
#    bench/measure/heard_timing.py): the first sound after the first picture, once with
#    the sink already running (another stream on it, as a desktop's sink runs)
#    and once with the sink idle when the show starts; and how far the show's
#    estimate of the row heard is from the recording (cue waits of the first
#    30 s of show, quillmoor-intro-traced). Needs pulseaudio, pulseaudio-utils
#    and python3 (apt-get install pulseaudio pulseaudio-utils python3); the
#    rows show "-" without them. Only the build measured "now" has the traced
#    program, so these rows have no "before";
#  - the same with PipeWire's PulseAudio server (Debian's desktop default) in place
#    of PulseAudio: a private session of pipewire, wireplumber and pipewire-pulse
#    on its own session bus. Needs pipewire, pipewire-pulse, wireplumber and dbus
#    besides pulseaudio-utils and python3.
#  - with PulseAudio as above, the sink running: how long after a row is heard the
#    picture changes (first-picture --changes, bench/measure/heard_timing.py pictures), at
#    cues before which the picture stands still: the turning emblem's first frame
#    (position 1), the zoom (4), the first title word's first letter (6, row 0;
#    seven blank letters, 21 refreshes, first), the second's (6/32, six blank),
#    the third's (7, seven blank) and the white of the title reveal (7/32). The
#    two builds' runs alternate. Needs the traced program in both builds.
# There is no window manager on the virtual displays, so "covering the screen" is a
# window moved to 0,0 and sized to the screen, which is what full screen is there.
#
# Usage: bench/measure/measure_cpu.sh [--before OLD_BUILD_DIR] [--runs N] [--seconds S]
#                             [--jobs J] [--only cpu,start,refresh,png,alsa,pulse,pipewire,pictures]
#                             [BUILD_DIR]
#   BUILD_DIR defaults to build/release; --seconds (default 140: the whole show)
#   cuts the CPU runs short; --jobs (default 4) runs that many shows at once, each on
#   its own virtual display.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
now_dir=""
before_dir=""
runs=3
seconds=140
jobs=4
only="cpu,start,refresh,png,alsa,pulse,pipewire,pictures"
while [ $# -gt 0 ]; do
    case "$1" in
        --before) before_dir=$(realpath "$2"); shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --seconds) seconds=$2; shift 2 ;;
        --jobs) jobs=$2; shift 2 ;;
        --only) only=$2; shift 2 ;;
        -h | --help) sed -n '2,44p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) now_dir=$(realpath "$1"); shift ;;
    esac
done
now_dir=${now_dir:-$(realpath build/release)}
wanted() { [[ ",$only," == *",$1,"* ]]; }

work=$(mktemp -d /tmp/measure-show.XXXXXX)
cleanup() {
    local pids
    pids=$(jobs -p)
    [ -n "$pids" ] && kill $pids 2>/dev/null
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

ticks_per_second=$(getconf CLK_TCK)
show_seconds=134.61  # the whole show on the virtual clock: the closing fade ends at 134.61 s
# user + system clock ticks of a process or thread (fields 14 and 15 of its stat;
# the name in parentheses may hold spaces, so count from after it).
cpu_ticks() { sed 's/^.*) //' "$1" | awk '{print $12 + $13}'; }
switches() { awk '/^(non)?voluntary_ctxt_switches/ {n += $2} END {print n + 0}' "$1"; }
now_s() { date +%s.%N; }

# The program's threads, grouped by what they do.
thread_group() {
    case "$1" in
        quillmoor-show) echo "show thread" ;;
        quillmoor-intro) echo "window thread" ;;
        SDLAudio*) echo "audio thread" ;;
        llvmpipe-* | *disk\$*) echo "OpenGL driver threads" ;;
        *) echo "other threads" ;;
    esac
}

# cpu_run BUILD SCREEN SIZE OUT: one show on its own virtual display of SCREEN
# (WxH), its window WxH at 0,0 (or "default": the size the show picks). Writes
# "process P", "xserver X" (percent of a core), "elapsed S" and one "wakes GROUP N"
# line per thread group (per second of show) to OUT.
cpu_run() (
    local build=$1 screen=$2 size=$3 out=$4
    local dir
    dir=$(mktemp -d -p "$work" cpu.XXXX)
    source "$here/../../scripts/start-xvfb.sh"
    start_xvfb "$dir" "${screen}x24" || exit 1
    trap 'kill $show_pid $xvfb_pid 2>/dev/null; wait 2>/dev/null' EXIT
    local x_before start_s end_s total=0 x_after=0 id="" task name group
    declare -A wakes=()
    x_before=$(cpu_ticks "/proc/$xvfb_pid/stat")
    start_s=$(now_s)
    (cd "$dir" && SDL_AUDIODRIVER=dummy exec "$build/quillmoor-intro" >/dev/null 2>"$dir/stderr") &
    show_pid=$!
    if [ "$size" != default ]; then
        # Up to 20 s: with several shows starting at once a search can take long.
        local deadline
        deadline=$(awk -v a="$start_s" 'BEGIN {printf "%.3f", a + 20}')
        while [ -z "$id" ] && awk -v d="$deadline" -v n="$(now_s)" 'BEGIN {exit !(n < d)}'; do
            id=$(xdotool search --onlyvisible --name '^Quillmoor$' 2>/dev/null | head -n1) || id=""
            [ -n "$id" ] || sleep 0.05
        done
        # A run whose window was never found is left out of the medians and named.
        if [ -z "$id" ] || ! xdotool windowmove "$id" 0 0 windowsize "$id" "${size%x*}" "${size#*x}" 2>/dev/null; then
            echo "lost" >"$out"
            exit 0
        fi
    fi
    end_s=$start_s
    while kill -0 "$show_pid" 2>/dev/null; do
        local ticks
        ticks=$(cpu_ticks "/proc/$show_pid/stat" 2>/dev/null) || break
        declare -A sample=()
        for task in /proc/"$show_pid"/task/*; do
            name=$(cat "$task/comm" 2>/dev/null) || continue
            group=$(thread_group "$name")
            sample[$group]=$(( ${sample[$group]:-0} + $(switches "$task/status" 2>/dev/null || echo 0) ))
        done
        total=$ticks
        x_after=$(cpu_ticks "/proc/$xvfb_pid/stat")
        end_s=$(now_s)
        wakes=()
        for group in "${!sample[@]}"; do wakes[$group]=${sample[$group]}; done
        unset sample
        awk -v a="$start_s" -v b="$end_s" -v s="$seconds" 'BEGIN {exit !(b - a >= s)}' && break
        sleep 0.5
    done
    kill -TERM "$show_pid" 2>/dev/null || true
    wait "$show_pid" 2>/dev/null || true
    {
        awk -v t="$total" -v x="$((x_after - x_before))" -v hz="$ticks_per_second" -v a="$start_s" -v b="$end_s" \
            'BEGIN {s = b - a; printf "process %.3f\nxserver %.3f\nelapsed %.1f\n", 100 * t / hz / s, 100 * x / hz / s, s}'
        for group in "${!wakes[@]}"; do
            awk -v n="${wakes[$group]}" -v g="$group" -v a="$start_s" -v b="$end_s" 'BEGIN {printf "wakes %s|%.0f\n", g, n / (b - a)}'
        done
    } >"$out"
)

# start_runs BUILD OUT: RUNS starts of the program on one virtual display, the
# milliseconds to its first non-black picture, one a line.
start_runs() (
    local build=$1 out=$2 dir
    dir=$(mktemp -d -p "$work" start.XXXX)
    source "$here/../../scripts/start-xvfb.sh"
    start_xvfb "$dir" 1920x1080x24 || exit 1
    trap 'kill $xvfb_pid 2>/dev/null; wait 2>/dev/null' EXIT
    for _ in $(seq "$runs"); do
        (cd "$dir" && SDL_AUDIODRIVER=dummy "$now_dir/first-picture" 5000 "$build/quillmoor-intro" 2>/dev/null) >>"$out" || true
        sleep 0.3
    done
)

# alsa_run BUILD OUT: the whole show with ALSA's null device; its wall time in s.
alsa_run() (
    local build=$1 out=$2 dir
    dir=$(mktemp -d -p "$work" alsa.XXXX)
    printf 'pcm.!default { type null }\n' >"$dir/.asoundrc"
    source "$here/../../scripts/start-xvfb.sh"
    start_xvfb "$dir" 1920x1080x24 || exit 1
    trap 'kill $xvfb_pid 2>/dev/null; wait 2>/dev/null' EXIT
    local start_s
    start_s=$(now_s)
    (cd "$dir" && HOME=$dir SDL_AUDIODRIVER=alsa timeout 300 "$build/quillmoor-intro" >/dev/null 2>"$dir/stderr") || true
    awk -v a="$start_s" -v b="$(now_s)" 'BEGIN {printf "%.1f\n", b - a}' >"$out"
    grep -q "no sound output" "$dir/stderr" && echo "(the null device did not open)" >>"$out"
    true
)

# pulse_runs BUILD OUT SERVER: RUNS shows with SDL's PulseAudio driver on a private
# null sink of SERVER (pulseaudio, or pipewire: PipeWire's PulseAudio server, as
# Debian's desktop has it), each "start MS cues N median MS min MS max MS"
# (bench/measure/heard_timing.py) with the sink running, then RUNS "idle START_MS" lines
# with the sink idle when the show starts.
pulse_runs() (
    local build=$1 out=$2 server=$3 dir rec picture
    dir=$(mktemp -d -p "$work" "$server.XXXX")
    local tools=(parec pactl python3) servers
    case "$server" in
        pulseaudio) tools+=(pulseaudio) ;;
        pipewire) tools+=(pipewire pipewire-pulse wireplumber dbus-daemon) ;;
    esac
    for tool in "${tools[@]}"; do command -v "$tool" >/dev/null || exit 0; done
    [ -x "$build/quillmoor-intro-traced" ] || exit 0
    source "$here/../../scripts/start-xvfb.sh"
    start_xvfb "$dir" 1920x1080x24 || exit 1
    export HOME=$dir XDG_RUNTIME_DIR=$dir/run SDL_AUDIODRIVER=pulseaudio
    mkdir -m 700 "$dir/run"
    local rec_pid=""
    if [ "$server" = pulseaudio ]; then
        pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-target=file:"$dir/pulse.log" \
            --load="module-null-sink sink_name=null" --load=module-native-protocol-unix &
        servers=$!
    else
        # The session bus first: the session manager (which links streams to sinks) wants one.
        export DBUS_SESSION_BUS_ADDRESS=unix:path=$dir/run/bus
        dbus-daemon --session --address="$DBUS_SESSION_BUS_ADDRESS" --nofork --nopidfile >"$dir/dbus.log" 2>&1 &
        servers=$!
        for _ in $(seq 50); do [ -S "$dir/run/bus" ] && break; sleep 0.1; done
        pipewire >"$dir/pipewire.log" 2>&1 &
        servers="$servers $!"
        for _ in $(seq 50); do [ -S "$dir/run/pipewire-0" ] && break; sleep 0.1; done
        wireplumber >"$dir/wireplumber.log" 2>&1 &
        servers="$servers $!"
        pipewire-pulse >"$dir/pipewire-pulse.log" 2>&1 &
        servers="$servers $!"
    fi
    trap 'kill $rec_pid $servers $xvfb_pid 2>/dev/null; wait 2>/dev/null' EXIT
    for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
    if [ "$server" = pipewire ]; then
        pactl load-module module-null-sink sink_name=null >/dev/null
        pactl set-default-sink null
    fi
    # sink_state: "running" records from 2.5 s before the show (the null sink
    # sleeps through a long block when idle), "idle" from the show's start.
    one_run() {
        local state=$1 seconds=$2
        rec=$(mktemp -p "$dir" rec.XXXX)
        python3 "$here/heard_timing.py" record "$rec" &
        rec_pid=$!
        [ "$state" = running ] && sleep 2.5
        picture=$("$now_dir/first-picture" --clock --run "$((seconds * 1000))" 5000 \
            "$build/quillmoor-intro-traced" 2>"$rec.trace" | awk '{print $3}')
        sleep 0.5
        kill "$rec_pid" 2>/dev/null; wait "$rec_pid" 2>/dev/null; rec_pid=""
        [ -n "$picture" ] && python3 "$here/heard_timing.py" analyse "$rec" "$rec.trace" "$picture"
        rm -f "$rec".*
    }
    for _ in $(seq "$runs"); do one_run running 30 >>"$out"; done
    # PulseAudio's null sink sleeps through blocks of up to 2 s when idle, and a pause
    # between runs lets it begin one; PipeWire's session manager suspends an idle
    # sink after 5 s.
    local pause=2.5
    [ "$server" = pipewire ] && pause=6
    for _ in $(seq "$runs"); do sleep "$pause"; one_run idle 3 | sed 's/^start \([^ ]*\).*/idle \1/' >>"$out"; done
)

# The cues of picture_runs (POSITION/ROW), before each of which the picture stands still.
picture_cues=(1/0 4/0 6/0 6/32 7/0 7/32)

# picture_runs OUT: RUNS shows of each build (alternating) with SDL's PulseAudio
# driver on a private null sink, already running; each appends a line
# "BUILD pictures CUE MS ..." (bench/measure/heard_timing.py pictures) to OUT.
picture_runs() (
    local out=$1 dir tool
    dir=$(mktemp -d -p "$work" pictures.XXXX)
    for tool in parec pactl python3 pulseaudio; do command -v "$tool" >/dev/null || exit 0; done
    for b in "${builds[@]}"; do [ -x "$(build_dir "$b")/quillmoor-intro-traced" ] || exit 0; done
    source "$here/../../scripts/start-xvfb.sh"
    start_xvfb "$dir" 1920x1080x24 || exit 1
    export HOME=$dir XDG_RUNTIME_DIR=$dir/run SDL_AUDIODRIVER=pulseaudio
    mkdir -m 700 "$dir/run"
    local rec_pid="" server
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-target=file:"$dir/pulse.log" \
        --load="module-null-sink sink_name=null" --load=module-native-protocol-unix &
    server=$!
    trap 'kill $rec_pid $server $xvfb_pid 2>/dev/null; wait 2>/dev/null' EXIT
    for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
    local r b rec
    for r in $(seq "$runs"); do
        for b in "${builds[@]}"; do
            rec=$(mktemp -p "$dir" rec.XXXX)
            python3 "$here/heard_timing.py" record "$rec" &
            rec_pid=$!
            sleep 2.5
            "$now_dir/first-picture" --run 29000 --changes "$rec.changes" 5000 \
                "$(build_dir "$b")/quillmoor-intro-traced" >/dev/null 2>"$rec.trace" || true
            sleep 0.5
            # The recorder is gone already when the server went away.
            kill "$rec_pid" 2>/dev/null || true
            wait "$rec_pid" 2>/dev/null || true
            rec_pid=""
            if [ -s "$rec.changes" ] && pactl info >/dev/null 2>&1; then
                echo "$b $(python3 "$here/heard_timing.py" pictures "$rec" "$rec.trace" "$rec.changes" "${picture_cues[@]}")" >>"$out"
            else
                echo "$b lost" >>"$out"
            fi
            rm -f "$rec".*
        done
    done
)

median() { sort -g | awk '{v[NR] = $1} END {if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }

# Runs "$@" in the background, at most $jobs at once.
limit() {
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    "$@" &
}

builds=(now)
[ -n "$before_dir" ] && builds=(before now)
build_dir() { if [ "$1" = before ]; then echo "$before_dir"; else echo "$now_dir"; fi; }

sizes=("640x400 window|1920x1080|640x400" "1280x960 window|1920x1080|default"
       "1920x1080 full screen|1920x1080|1920x1080" "3840x2160 full screen|3840x2160|3840x2160")

echo "Measuring (this takes a few minutes; each CPU run is ${seconds} s of show at most) ..." >&2
# The two builds' runs of a size follow each other, so that a change in the
# machine's load while the tool runs weighs on both alike.
if wanted cpu; then
    for r in $(seq "$runs"); do
        for entry in "${sizes[@]}"; do
            IFS='|' read -r label screen size <<<"$entry"
            for b in "${builds[@]}"; do
                limit cpu_run "$(build_dir "$b")" "$screen" "$size" "$work/cpu.$b.${size}.$r"
            done
        done
    done
fi
if wanted alsa; then
    for b in "${builds[@]}"; do limit alsa_run "$(build_dir "$b")" "$work/alsa.$b"; done
fi
wait
# The rest one at a time, so nothing else runs beside them.
if wanted start; then
    for b in "${builds[@]}"; do start_runs "$(build_dir "$b")" "$work/start.$b"; done
fi
if wanted pulse; then pulse_runs "$now_dir" "$work/pulse.now" pulseaudio; fi
if wanted pipewire; then pulse_runs "$now_dir" "$work/pipewire.now" pipewire; fi
if wanted pictures; then picture_runs "$work/pictures"; fi
if wanted refresh; then
    for b in "${builds[@]}"; do
        "$(build_dir "$b")/refresh-cost" "$runs" >"$work/refresh.$b" 2>&1 || true
    done
fi
if wanted png; then
    for b in "${builds[@]}"; do
        for r in $(seq "$runs"); do
            mkdir -p "$work/png.$b.$r"
            start_s=$(now_s)
            (cd "$work/png.$b.$r" && "$(build_dir "$b")/quillmoor-headless" --png-dir . --every 1 >/dev/null 2>&1) || true
            awk -v a="$start_s" -v b="$(now_s)" -v s="$show_seconds" 'BEGIN {printf "%.2f\n", s / (b - a)}' >>"$work/png.$b"
            rm -rf "$work/png.$b.$r"
        done
    done
fi

# --- the table ----------------------------------------------------------------------
value() {  # value FIGURE BUILD: the median figure, or "-"
    local figure=$1 b=$2 files
    case "$figure" in
        cpu:*) files=$(ls "$work"/cpu."$b"."${figure#cpu:}".* 2>/dev/null) || { echo -; return; }
               cat $files | awk '$1 == "process" {print $2}' | median ;;
        x:*) files=$(ls "$work"/cpu."$b"."${figure#x:}".* 2>/dev/null) || { echo -; return; }
             cat $files | awk '$1 == "xserver" {print $2}' | median ;;
        start) [ -s "$work/start.$b" ] && median <"$work/start.$b" || echo - ;;
        refresh) local heaviest=""  # a build without refresh-cost has no figure
                 [ -s "$work/refresh.$b" ] && heaviest=$(sed -n 's/^heaviest.*: \([0-9.]*\) us.*/\1/p' "$work/refresh.$b")
                 echo "${heaviest:--}" ;;
        png) [ -s "$work/png.$b" ] && median <"$work/png.$b" || echo - ;;
        alsa) [ -s "$work/alsa.$b" ] && head -n1 "$work/alsa.$b" || echo - ;;
        picture:*)  # the median and range over the runs of one cue's picture change
            local cue=${figure#picture:} values
            [ -s "$work/pictures" ] || { echo -; return; }
            values=$(awk -v b="$b" -v c="$cue" '$1 == b {for (i = 3; i < NF; i += 2) if ($i == c && $(i + 1) != "-") print $(i + 1)}' \
                "$work/pictures")
            [ -n "$values" ] || { echo -; return; }
            printf '%s (%s..%s)' "$(median <<<"$values")" "$(sort -g <<<"$values" | head -n1)" "$(sort -g <<<"$values" | tail -n1)" ;;
        pulse:* | pipewire:*)  # the median and range of one field of the runs on one server
            local kind=${figure#*:} runs_file="$work/${figure%%:*}.$b" f
            [ -s "$runs_file" ] || { echo -; return; }
            case "$kind" in
                start) f='$1 == "start" {print $2}' ;;
                idle) f='$1 == "idle" {print $2}' ;;
                cue) f='$1 == "start" && $6 != "-" {print $6}' ;;
            esac
            local values low high
            values=$(awk "$f" "$runs_file")
            [ -n "$values" ] || { echo -; return; }
            low=$(sort -g <<<"$values" | head -n1)
            high=$(sort -g <<<"$values" | tail -n1)
            if [ "$kind" = cue ]; then  # the range of every cue, not of the runs' medians
                low=$(awk '$1 == "start" && $8 != "-" {print $8}' "$runs_file" | sort -g | head -n1)
                high=$(awk '$1 == "start" && $10 != "-" {print $10}' "$runs_file" | sort -g | tail -n1)
            fi
            printf '%s (%s..%s)' "$(median <<<"$values")" "$low" "$high" ;;
    esac
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (a != "-" && b != "-" && b + 0 != 0) printf "%.2f", a / b; else print ""}'; }

printf '\nquillmoor-intro %s%s, median of %s runs, %s s of show per CPU run at most\n\n' "$now_dir" \
    "${before_dir:+ beside $before_dir}" "$runs" "$seconds"
if [ -n "$before_dir" ]; then
    printf '| %-46s | %-24s | %-24s | %-8s |\n' "" "before" "now" "gain"
    printf '|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..48})" "$(printf -- '-%.0s' {1..26})" "$(printf -- '-%.0s' {1..26})" "----------"
else
    printf '| %-46s | %-24s |\n' "" "now"
    printf '|%s|%s|\n' "$(printf -- '-%.0s' {1..48})" "$(printf -- '-%.0s' {1..26})"
fi
# row LABEL UNIT FIGURE [KIND]: the gain is before/now for a cost (the default), now/before
# for a speed (KIND "speed"), and none for a figure that must stay as it is ("fixed").
row() {
    local label=$1 unit=$2 figure=$3 kind=${4:-cost} now before gain=""
    now=$(value "$figure" now)
    now=${now:--}  # no run gave a figure
    if [ -n "$before_dir" ]; then
        before=$(value "$figure" before)
        before=${before:--}
        case "$kind" in
            cost) gain=$(ratio "$before" "$now") ;;
            speed) gain=$(ratio "$now" "$before") ;;
        esac
        [ "$before" = - ] || before="$before$unit"
        [ "$now" = - ] || now="$now$unit"
        printf '| %-46s | %-24s | %-24s | %-8s |\n' "$label" "$before" "$now" "$gain"
    else
        [ "$now" = - ] || now="$now$unit"
        printf '| %-46s | %-24s |\n' "$label" "$now"
    fi
}
if wanted cpu; then
    for entry in "${sizes[@]}"; do
        IFS='|' read -r label screen size <<<"$entry"
        row "CPU of the process, $label" " %" "cpu:$size"
        row "  the X server meanwhile" " %" "x:$size"
    done
fi
wanted start && row "exec -> first non-black picture" " ms" start
wanted refresh && row "heaviest show-thread refresh" " us" refresh
wanted png && row "headless with a PNG of every refresh" "x real time" png speed
wanted alsa && row "whole show on ALSA's null device" " s" alsa fixed
if wanted pulse; then
    row "music start after first picture (PulseAudio)" " ms" pulse:start
    row "  the same, the sink idle when the show starts" " ms" pulse:idle
    row "music cue -> the row heard (PulseAudio)" " ms" pulse:cue
fi
if wanted pipewire; then
    row "music start after first picture (PipeWire)" " ms" pipewire:start
    row "  the same, the sink idle when the show starts" " ms" pipewire:idle
    row "music cue -> the row heard (PipeWire)" " ms" pipewire:cue
fi
if wanted pictures; then
    for cue in "${picture_cues[@]}"; do row "row $cue heard -> the picture changes" " ms" "picture:$cue" fixed; done
fi
if wanted cpu; then
    echo
    echo "Wake-ups per second of show, by thread, in the 1280x960 window (median of the runs):"
    for b in "${builds[@]}"; do
        files=$(ls "$work"/cpu."$b".default.* 2>/dev/null) || continue
        printf '  %s:' "$b"
        cat $files | awk '$1 == "wakes" {sub(/^wakes /, ""); print}' | sort |
            awk -F'|' '{v[$1] = v[$1] " " $2} END {for (g in v) print g "|" v[g]}' | sort |
            while IFS='|' read -r group values; do
                printf '  %s %s;' "$group" "$(tr ' ' '\n' <<<"$values" | grep . | median)"
            done
        echo
    done
fi
lost=$(grep -l '^lost' "$work"/cpu.*.* 2>/dev/null | sed 's|.*/cpu\.||' | tr '\n' ' ') || true
[ -n "$lost" ] && echo "CPU runs left out (their window was never found): $lost"
lost=$(awk '$2 == "lost" {n[$1]++} END {for (b in n) printf "%s %d; ", b, n[b]}' "$work/pictures" 2>/dev/null) || true
[ -n "$lost" ] && echo "picture runs left out (no picture seen, or the sound server went away): $lost"
for b in "${builds[@]}"; do
    [ -s "$work/alsa.$b" ] && [ "$(wc -l <"$work/alsa.$b")" -gt 1 ] && echo "$b, ALSA: $(tail -n1 "$work/alsa.$b")"
done
true
