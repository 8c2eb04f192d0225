#!/usr/bin/env bash
# The show in a real window on a virtual X display (Xvfb), with SDL's dummy sound:
#  - the window shows what Screen and the DAC hold: during the backdrop scene the
#    picture area holds exactly the backdrop's two colours, the letterbox bars are
#    black, and (when quillmoor-headless is built beside the program) the picture
#    equals the headless platform's refresh of the same moment, pixel for pixel;
#  - Escape sent to the window ends the show with status 0, nothing on standard
#    output and no file left behind; so does a tap whose press and release come
#    together (no delay, or sent to the window as X events);
#  - closing the window ends it with status 0, SIGTERM with 143 and SIGINT with
#    130, each with nothing left;
#  - with no display, or one that cannot be reached, it says so on standard error
#    with SDL's own reason and exits with status 1;
#  - with --mute it says nothing about the missing sound output;
#  - on ALSA's null device and on a private PulseAudio server (the sound path users
#    have, where the others use SDL's dummy) it plays, says nothing, shows the
#    headless refresh and ends on Escape;
#  - --help and --version answer, and a bad option is refused with status 2, all
#    without a display (a window attempt would end with status 1);
#  - --window 640x480 opens a window of that size and --fullscreen one that covers
#    the screen, each showing the 4:3 picture equal to the headless refresh;
#  - the viewer's controls: started at a scene, paused, moved to the next scene's
#    start, stepped forward and back, resized while paused and moved to the
#    current scene's start, the window shows each time the headless refresh of
#    that number; resumed it plays on, and Escape while paused ends it at once.
# Usage: window_test.sh path/to/quillmoor-intro
set -uo pipefail

program=$(realpath "${1:?usage: window_test.sh path/to/quillmoor-intro}")
headless="$(dirname "$program")/quillmoor-headless"
work=$(mktemp -d)
xvfb_pid=""
show_pid=""
failures=0

cleanup() {
    [ -n "$show_pid" ] && kill -KILL "$show_pid" 2>/dev/null
    [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null
    [ -n "${pulse_pid:-}" ] && kill "$pulse_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The backdrop's colours as the display shows them, (c * 255 + 31) / 63 of
# PicturePalette entries 0 (11, 8, 13) and 147 (14, 10, 14): 10 gives 2581 / 63 = 40.
backdrop_dark="45,32,53"
backdrop_light="57,40,57"

# --- the virtual display ----------------------------------------------------------
# 2048x1536 leaves room for the 2000x1200 window the picture check uses.
source "$(dirname "$0")/../../scripts/start-xvfb.sh"
start_xvfb "$work" 2048x1536x24 || { echo "FAIL: Xvfb did not start"; exit 1; }
export SDL_AUDIODRIVER=dummy

quiet_desktop_leaks "$work"

# --- helpers --------------------------------------------------------------------------
# Starts the show in a fresh working directory; sets show_pid and run_dir.
# The arguments, if any, are the program's (after --no-warning: the start-up
# notice has a case of its own).
start_show() {
    run_dir=$(mktemp -d -p "$work" run.XXXX)
    (cd "$run_dir" && exec "$program" --no-warning "$@" >"$work/stdout" 2>"$work/stderr") &
    show_pid=$!
}

# Waits for the show's window to be mapped, which is the show's first step (the
# graphics mode); sets window_id and shown_ms, the moment it was seen mapped.
# Polls rather than using xdotool's --sync, which gives up at once when a window
# it is looking at disappears (the previous run's, on a busy machine).
wait_for_window() {
    window_id=""
    for _ in $(seq 300); do
        window_id=$(xdotool search --onlyvisible --name '^Quillmoor$' 2>/dev/null | head -n1)
        [ -n "$window_id" ] && break
        kill -0 "$show_pid" 2>/dev/null || break
        sleep 0.1
    done
    shown_ms=$(date +%s%3N)
    [ -n "$window_id" ]
}

# Sleeps until `$1` milliseconds after the window was mapped.
sleep_until_shown_for() {
    local rest=$(($1 - ($(date +%s%3N) - shown_ms)))
    if [ "$rest" -gt 0 ]; then sleep "$(printf '%d.%03d' $((rest / 1000)) $((rest % 1000)))"; fi
}

# The show has ended: its main thread has taken the program's last step (the exit,
# with a sanitizer build's leak check), so the process is gone or a zombie whose
# other threads the kernel is still ending. A thread that SDL runs at the lowest
# priority (the ALSA driver's device watch) can wait seconds for a processor on a
# busy machine before it can be ended; that wait is the scheduler's, not the
# show's, and the `wait` that collects the status takes it (the test's own time
# limit bounds it).
show_has_exited() {
    local stat
    stat=$(cat "/proc/$show_pid/stat" 2>/dev/null) || return 0
    stat=${stat##*) }
    [ "${stat%% *}" = Z ]
}

# Waits up to `$1` seconds for the show to end; sets exit_status (or returns 1).
wait_for_exit() {
    local tenths=$(($1 * 10))
    for _ in $(seq "$tenths"); do
        if show_has_exited; then
            wait "$show_pid"
            exit_status=$?
            show_pid=""
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# After an end: nothing on standard output and nothing left in the working directory.
check_clean_end() {
    local what=$1
    [ -s "$work/stdout" ] && fail "$what: printed on standard output: $(head -c 200 "$work/stdout")"
    local left
    left=$(ls -A "$run_dir")
    [ -n "$left" ] && fail "$what: left files behind: $left"
    local lines
    lines=$(grep -c . "$work/stderr")
    [ "$lines" -le 1 ] || fail "$what: more than one line on standard error: $(head -c 400 "$work/stderr")"
}

# The show must end within 5 s with status `$2`, cleanly; `$1` names the case.
# A show that does not end is killed.
expect_clean_end() {
    local what=$1 status=$2
    if ! wait_for_exit 5; then
        fail "$what: the show did not end within 5 s"
        kill -KILL "$show_pid" 2>/dev/null; wait "$show_pid" 2>/dev/null; show_pid=""
        return
    fi
    [ "$exit_status" = "$status" ] || fail "$what: exit status $exit_status, not $status"
    check_clean_end "$what"
}

# The colours of an image region as "r,g,b" lines.
region_colours() {
    convert "$1" -crop "$2" +repage -depth 8 -unique-colors txt:- |
        sed -n 's/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p' | sort -u
}

# The headless platform's refresh 140 (2.0 s, the backdrop) in $work/reference;
# false when it cannot be rendered.
render_reference() {
    [ -f "$work/reference/refresh-000140.png" ] && return 0
    mkdir -p "$work/reference"
    (cd "$work/reference" && "$headless" --png-dir . --refresh 140 --key 150:1 >/dev/null 2>&1) &&
        [ -f "$work/reference/refresh-000140.png" ]
}

# The picture in region `$2` of window capture `$1` (a 4:3 area) equals the headless
# refresh 140, pixel for pixel: each scan line and column is read back from one
# window pixel that shows it (the window draws output row y from scan line
# y * 400 / h and column x from x * 320 / w; sampling at 75 % into each cell hits
# such a pixel at every size above 320x400). `$3` names the case.
check_picture_is_refresh_140() {
    local capture=$1 area=$2 what=$3
    if [ ! -x "$headless" ]; then
        echo "note: $headless not built; the pixel comparison of $what is skipped"
        return
    fi
    render_reference || { fail "$what: quillmoor-headless could not render refresh 140"; return; }
    convert "$capture" -crop "$area" +repage -define sample:offset=75 -sample '320x400!' "$work/read-back.png"
    local differing
    differing=$(compare -metric AE "$work/reference/refresh-000140.png" "$work/read-back.png" null: 2>&1)
    [ "$differing" = "0" ] || fail "$what: $differing pixels differ from the headless refresh 140"
}

# --- the command line, without a display ------------------------------------------------
# Each case: arguments, status, then patterns for standard output and standard
# error (each must match the whole output, its line ends read as spaces).
usage_pattern='quillmoor-intro: .* usage: quillmoor-intro \[--fullscreen\] .*'
while IFS='|' read -r args want want_out want_err; do
    read -r -a argv <<<"$args"
    (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$program" "${argv[@]}" \
        >"$work/stdout" 2>"$work/stderr")
    got=$?
    [ "$got" = "$want" ] || fail "$args: exit status $got, not $want"
    out=$(tr '\n' ' ' <"$work/stdout" | sed 's/ $//')
    err=$(tr '\n' ' ' <"$work/stderr" | sed 's/ $//')
    [[ $out =~ ^($want_out)$ ]] || fail "$args: standard output '${out:0:300}' does not match '$want_out'"
    [[ $err =~ ^($want_err)$ ]] || fail "$args: standard error '${err:0:300}' does not match '$want_err'"
done <<EOF
--help|0|usage: quillmoor-intro .*Photosensitivity warning: .*--fullscreen .*--window WIDTHxHEIGHT .*--mute .*--volume 0\.\.100 .*--gentle .*--no-warning .*--help .*--version .*Keys: .*Escape .*F11.*Exit status: .* 0 .* 1 .* 2 .*130.*143.*|
--version|0|quillmoor-intro [0-9]+\.[0-9]+\.[0-9]+|
--fullscreen --help|0|usage: .*|
--bogus|2||quillmoor-intro: unknown option '--bogus' usage: quillmoor-intro \[--fullscreen\] .*
--help --bogus|2||$usage_pattern
--window 640|2||quillmoor-intro: bad value '640' for '--window' \(WIDTHxHEIGHT, each 32 to 16384\) usage: .*
--window 10x10|2||quillmoor-intro: bad value '10x10' for '--window' \(WIDTHxHEIGHT, each 32 to 16384\) usage: .*
--volume 101|2||quillmoor-intro: bad value '101' for '--volume' \(0\.\.100\) usage: .*
--volume|2||quillmoor-intro: '--volume' needs a value \(0\.\.100\) usage: .*
--mute=yes|2||$usage_pattern
--start 1:6|2||quillmoor-intro: bad value '1:6' for '--start' \(seconds or m:ss\) usage: .*
--start-scene NoSuchScene|2||quillmoor-intro: no scene 'NoSuchScene' .* usage: quillmoor-intro \[--fullscreen\] .*
extra|2||quillmoor-intro: unexpected argument 'extra' usage: .*
EOF

# --- the picture, then Escape -------------------------------------------------------------
start_show
if ! wait_for_window; then
    fail "picture: no Quillmoor window appeared"; cat "$work/stderr"
else
    # A window wider than 4:3: the picture is letterboxed to 1600x1200 at x 200,
    # five window pixels per picture column and three per scan line.
    id=$window_id
    xdotool windowmove "$id" 0 0 windowsize "$id" 2000 1200
    sleep_until_shown_for 2000
    import -window "$id" "$work/window.png"

    size=$(identify -format '%wx%h' "$work/window.png")
    [ "$size" = "2000x1200" ] || fail "picture: window is $size, not 2000x1200"

    picture=$(region_colours "$work/window.png" 1600x1200+200+0)
    expected=$(printf '%s\n%s\n' "$backdrop_dark" "$backdrop_light" | sort)
    [ "$picture" = "$expected" ] ||
        fail "picture: colours are $(echo $picture) instead of the backdrop's $(echo $expected)"
    for bar in 200x1200+0+0 200x1200+1800+0; do
        bars=$(region_colours "$work/window.png" "$bar")
        [ "$bars" = "0,0,0" ] || fail "picture: letterbox bar $bar is $(echo $bars), not black"
    done

    # The same moment on the headless platform: refresh 140 (2.0 s) of the backdrop.
    if [ -x "$headless" ]; then
        mkdir -p "$work/reference"
        if (cd "$work/reference" && "$headless" --png-dir . --refresh 140 --key 150:1 >/dev/null 2>&1) &&
            [ -f "$work/reference/refresh-000140.png" ]; then
            convert "$work/reference/refresh-000140.png" -sample 500%x300% "$work/reference/large.png"
            convert "$work/window.png" -crop 1600x1200+200+0 +repage "$work/picture.png"
            differing=$(compare -metric AE "$work/reference/large.png" "$work/picture.png" null: 2>&1)
            [ "$differing" = "0" ] ||
                fail "picture: $differing pixels differ from the headless refresh 140"
        else
            fail "picture: quillmoor-headless could not render refresh 140"
        fi
    else
        echo "note: $headless not built; the pixel comparison is skipped"
    fi

    # Escape is tested every frame from the emblem scene on (after 3.6 s).
    sleep_until_shown_for 5000
    xdotool windowfocus --sync "$id" 2>/dev/null
    xdotool keydown Escape
    sleep 0.2
    xdotool keyup Escape
    expect_clean_end Escape 0
fi
[ -n "$show_pid" ] && kill -KILL "$show_pid" 2>/dev/null && wait "$show_pid" 2>/dev/null
show_pid=""

# --- a quick tap of Escape -----------------------------------------------------------------
# Its press and release reach the window together: typed with no delay into the
# focused window (as input tools and remote desktops send keys), and sent to the
# window as X events. The show still sees the press at its next test and ends.
# The X events come from send-key: xdotool key --window types into the window
# while it has the focus (it always has here, with no window manager) and sends
# the release to the window alone once the show has ended on the press, which
# leaves Escape held on the display for every later case.
send_key="$(dirname "$program")/send-key"
for how in "no delay" "window event"; do
    start_show
    if ! wait_for_window; then
        fail "Escape tap, $how: no Quillmoor window appeared"; cat "$work/stderr"
        continue
    fi
    sleep_until_shown_for 5000
    if [ "$how" = "no delay" ]; then
        xdotool windowfocus --sync "$window_id" 2>/dev/null
        xdotool key --delay 0 Escape
    else
        "$send_key" "$window_id" Escape || fail "Escape tap, $how: send-key could not send the events"
    fi
    expect_clean_end "Escape tap, $how" 0
    [ -n "$show_pid" ] && kill -KILL "$show_pid" 2>/dev/null && wait "$show_pid" 2>/dev/null
    show_pid=""
done

# --- the start size and full screen ------------------------------------------------------
# --window 640x480: exactly 4:3, so the picture fills it; --fullscreen: the window
# covers the 2048x1536 screen (4:3 too). Both show the headless refresh. Full screen
# is the window manager's to grant: a minimal one (evilwm) runs for that case.
wm_pid=""
# --gentle: the gentle presentation has come to show the still backdrop exactly.
for case in "--window 640x480|640x480|640x480+0+0" "--gentle --window 640x480|640x480|640x480+0+0" \
    "--fullscreen|2048x1536|2048x1536+0+0"; do
    IFS='|' read -r option want_size area <<<"$case"
    read -r -a argv <<<"$option"
    if [ "$option" = --fullscreen ]; then
        evilwm -fn fixed >"$work/wm.log" 2>&1 &
        wm_pid=$!
        sleep 0.5
    fi
    start_show "${argv[@]}"
    if ! wait_for_window; then
        fail "$option: no Quillmoor window appeared"; cat "$work/stderr"
    else
        sleep_until_shown_for 2000
        size=$(xdotool getwindowgeometry "$window_id" | sed -n 's/^ *Geometry: //p')
        [ "$size" = "$want_size" ] || fail "$option: the window is $size, not $want_size"
        import -window "$window_id" "$work/window.png"
        check_picture_is_refresh_140 "$work/window.png" "$area" "$option"
        kill -TERM "$show_pid"
        expect_clean_end "$option" 143
    fi
    [ -n "$show_pid" ] && kill -KILL "$show_pid" 2>/dev/null && wait "$show_pid" 2>/dev/null
    show_pid=""
    if [ -n "$wm_pid" ]; then
        kill "$wm_pid" 2>/dev/null
        wait "$wm_pid" 2>/dev/null
        wm_pid=""
    fi
done

# --- closing the window -----------------------------------------------------------------
# As a window manager asks: the show ends at once, even in a wait with no Escape test
# (the backdrop's, at 1 s), with status 0 and nothing left behind.
send_close="$(dirname "$program")/send-close"
start_show
if ! wait_for_window; then
    fail "close: no Quillmoor window appeared"; cat "$work/stderr"
else
    sleep_until_shown_for 1000
    "$send_close" "$window_id" || fail "close: send-close could not send the message"
    expect_clean_end close 0
fi
[ -n "$show_pid" ] && kill -KILL "$show_pid" 2>/dev/null && wait "$show_pid" 2>/dev/null
show_pid=""

# --- signals ---------------------------------------------------------------------------
# SIGTERM during the emblem scene, SIGINT right as the window appears (start-up).
for case in "TERM 143 4000" "INT 130 0"; do
    read -r signal status age <<<"$case"
    start_show
    if ! wait_for_window; then
        fail "SIG$signal: no Quillmoor window appeared"; cat "$work/stderr"
        continue
    fi
    sleep_until_shown_for "$age"
    kill -"$signal" "$show_pid"
    expect_clean_end "SIG$signal" "$status"
done

# --- no display -------------------------------------------------------------------------
# None set, or one that cannot be reached: status 1 and one line with SDL's own
# reason for the X11 driver and what the display variables say.
for case in "|neither DISPLAY nor WAYLAND_DISPLAY is set" ":4242|DISPLAY is ':4242', WAYLAND_DISPLAY ''"; do
    IFS='|' read -r display want <<<"$case"
    run_dir=$(mktemp -d -p "$work" run.XXXX)
    (cd "$run_dir" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ${display:+DISPLAY=$display} \
        timeout 20 "$program" --no-warning >"$work/stdout" 2>"$work/stderr")
    exit_status=$?
    [ "$exit_status" = 1 ] || fail "no display ${display:-set}: exit status $exit_status, not 1"
    message=$(cat "$work/stderr")
    [[ $message == "quillmoor-intro: cannot open a window: no display found ("*"x11 not available"*"; $want)" ]] ||
        fail "no display ${display:-set}: the message is '${message:0:300}'"
    check_clean_end "no display ${display:-set}"
done

# --- the photosensitivity notice -----------------------------------------------------------
# Without --no-warning the program says first, in one line, what the show flashes
# and what --gentle does, whatever happens next (here: no display).
run_dir=$(mktemp -d -p "$work" run.XXXX)
(cd "$run_dir" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$program" \
    >"$work/stdout" 2>"$work/stderr")
notice=$(head -n 1 "$work/stderr")
[[ $notice == "quillmoor-intro: photosensitivity warning: "*"flash more than three times a second; --gentle"* ]] ||
    fail "notice: the first line on standard error is '${notice:0:300}'"
[ "$(grep -c . "$work/stderr")" = 2 ] || fail "notice: not one line before the error: $(head -c 400 "$work/stderr")"

# --- no sound output asked for ---------------------------------------------------------------
# --mute: the show runs without a word about the missing sound output.
start_show --mute
if ! wait_for_window; then
    fail "--mute: no Quillmoor window appeared"; cat "$work/stderr"
else
    sleep_until_shown_for 1000
    kill -TERM "$show_pid"
    expect_clean_end --mute 143
    [ -s "$work/stderr" ] && fail "--mute: printed on standard error: $(head -c 300 "$work/stderr")"
fi
[ -n "$show_pid" ] && kill -KILL "$show_pid" 2>/dev/null && wait "$show_pid" 2>/dev/null
show_pid=""

# --- the viewer's controls ----------------------------------------------------------------
# Each position a control leads to is an exact refresh of the uninterrupted show:
# the window must come to show the headless refresh of that number (the replay up
# to it takes a moment) and then stay on it while paused.
# wait_for_refresh N AREA WHAT: the window's picture in AREA becomes refresh N within 20 s.
wait_for_refresh() {
    local number=$1 area=$2 what=$3 differing=""
    local reference
    reference=$(printf '%s/controls-ref/refresh-%06d.png' "$work" "$number")
    for _ in $(seq 100); do
        import -window "$window_id" "$work/controls.png" 2>/dev/null &&
            convert "$work/controls.png" -crop "$area" +repage -define sample:offset=75 -sample '320x400!' \
                "$work/controls-read.png" &&
            differing=$(compare -metric AE "$reference" "$work/controls-read.png" null: 2>&1)
        [ "$differing" = "0" ] && return 0
        sleep 0.2
    done
    fail "$what: the window did not come to show refresh $number ($differing pixels differ)"
}

if [ -x "$headless" ]; then
    # The emblem's first refresh, and the white-out's first with the one before and after.
    mkdir -p "$work/controls-ref"
    (cd "$work/controls-ref" &&
        "$headless" --png-dir . --refresh 253 --refresh 728 --refresh 729 --refresh 730 --scenes 2>"$work/scenes.txt" >/dev/null)
    grep -q '^refresh 253 .*: EmblemSpinScene$' "$work/scenes.txt" && grep -q '^refresh 729 .*: WhiteOutScene$' "$work/scenes.txt" ||
        fail "controls: the scenes no longer start where this test expects: $(head -c 300 "$work/scenes.txt")"
    start_show --start-scene EmblemSpinScene
    if ! wait_for_window; then
        fail "controls: no Quillmoor window appeared"; cat "$work/stderr"
    else
        id=$window_id
        xdotool windowmove "$id" 0 0 windowsize "$id" 640 480
        sleep_until_shown_for 1000
        xdotool windowfocus --sync "$id" 2>/dev/null
        xdotool key space                     # pause, wherever the emblem is
        xdotool key Next                      # the white-out's start, still paused
        wait_for_refresh 729 640x480+0+0 "Page Down while paused"
        xdotool key period
        wait_for_refresh 730 640x480+0+0 "'.' while paused"
        xdotool key comma comma
        wait_for_refresh 728 640x480+0+0 "',' twice while paused"
        xdotool windowsize "$id" 800 600      # the window answers while paused
        wait_for_refresh 728 800x600+0+0 "resized while paused"
        xdotool key Prior                     # the current scene's start: the emblem's
        wait_for_refresh 253 800x600+0+0 "Page Up while paused"
        xdotool key space                     # on from 254: the emblem turns
        sleep 1
        import -window "$id" "$work/controls.png"
        convert "$work/controls.png" -crop 800x600+0+0 +repage -define sample:offset=75 -sample '320x400!' \
            "$work/controls-read.png"
        [ "$(compare -metric AE "$work/controls-ref/refresh-000253.png" "$work/controls-read.png" null: 2>&1)" != 0 ] ||
            fail "resumed: the picture stays on refresh 253"
        kill -0 "$show_pid" 2>/dev/null || fail "resumed: the show ended"
        xdotool key space                     # paused again: Escape now ends the program at once
        sleep 0.3
        xdotool key Escape
        expect_clean_end "Escape while paused" 0
    fi
    [ -n "$show_pid" ] && kill -KILL "$show_pid" 2>/dev/null && wait "$show_pid" 2>/dev/null
    show_pid=""
else
    echo "note: $headless not built; the controls are not checked"
fi

# --- the sound path users have ---------------------------------------------------------------
# ALSA's null device, then a PulseAudio server of the test's own (a null sink, a
# socket in $work): the sound device's callback, its delay estimate and the clock
# locked to it all run. Each shows the headless refresh at 2 s in a 640x480 window,
# says nothing about the sound (a device that did not open would be reported) and
# ends on Escape with status 0.
pulse_pid=""
start_private_pulse() {
    mkdir -p "$work/pulse-home" "$work/pulse-runtime"
    chmod 700 "$work/pulse-runtime"
    HOME="$work/pulse-home" XDG_RUNTIME_DIR="$work/pulse-runtime" \
        pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes \
        -L module-null-sink -L "module-native-protocol-unix socket=$work/pulse.sock auth-anonymous=1" \
        >"$work/pulse.log" 2>&1 &
    pulse_pid=$!
    for _ in $(seq 100); do
        [ -S "$work/pulse.sock" ] && return 0
        kill -0 "$pulse_pid" 2>/dev/null || break
        sleep 0.1
    done
    return 1
}
for case in "ALSA's null device|alsa|AUDIODEV=null" "a private PulseAudio server|pulseaudio|PULSE_SERVER=unix:$work/pulse.sock"; do
    IFS='|' read -r what driver setting <<<"$case"
    if [ "$driver" = pulseaudio ] && ! start_private_pulse; then
        fail "$what: the server did not start: $(head -c 300 "$work/pulse.log")"
        continue
    fi
    # In a sanitizer build: SDL's pulseaudio driver drops two of its libpulse
    # operations (88 bytes each, allocated by pa_xmalloc) without releasing them,
    # one from its device-watching thread; they are SDL's, not the show's.
    leaks=${LSAN_OPTIONS:-}
    if [ "$driver" = pulseaudio ]; then
        { cat "$work/lsan.supp"; echo 'leak:pa_xmalloc'; } >"$work/lsan-pulse.supp"
        leaks="${leaks:+$leaks:}suppressions=$work/lsan-pulse.supp"
    fi
    run_dir=$(mktemp -d -p "$work" run.XXXX)
    (cd "$run_dir" && exec env LSAN_OPTIONS="$leaks" SDL_AUDIODRIVER="$driver" "$setting" "$program" --no-warning --window 640x480 \
        >"$work/stdout" 2>"$work/stderr") &
    show_pid=$!
    if ! wait_for_window; then
        fail "$what: no Quillmoor window appeared"; cat "$work/stderr"
    else
        sleep_until_shown_for 2000
        import -window "$window_id" "$work/window.png"
        check_picture_is_refresh_140 "$work/window.png" 640x480+0+0 "$what"
        sleep_until_shown_for 5000
        xdotool windowfocus --sync "$window_id" 2>/dev/null
        xdotool keydown Escape
        sleep 0.2
        xdotool keyup Escape
        expect_clean_end "$what" 0
        [ -s "$work/stderr" ] && fail "$what: printed on standard error: $(head -c 300 "$work/stderr")"
    fi
    [ -n "$show_pid" ] && kill -KILL "$show_pid" 2>/dev/null && wait "$show_pid" 2>/dev/null
    show_pid=""
    if [ -n "$pulse_pid" ]; then
        kill "$pulse_pid" 2>/dev/null
        wait "$pulse_pid" 2>/dev/null
        pulse_pid=""
    fi
done

if [ "$failures" -ne 0 ]; then
    echo "window test: $failures failure(s)"
    exit 1
fi
echo "window test: all checks passed"
