#!/usr/bin/env bash
# The show started in hostile conditions: closed standard descriptors, a module copy
# that cannot go where it should or that someone tampers with, a full file system,
# restrictive umasks, signals at the moment the copy exists.
#
# Also the smaller faults: a screen smaller than the picture, no thread to spare for
# the show, a slogan that cannot be written (a closed pipe, a full device), a sound
# server that never answers, and SDL video's start forking (no other thread yet).
#
# Every case runs in a directory of its own (the working directory, $TMPDIR and
# whatever the case plants) and checks the exit status, what was printed, that no
# file there changed (names, types, modes, owners, sizes and checksums before and
# after) and so that nothing is left behind. Cases run on quillmoor-headless (the
# same start-up on the virtual clock, ended by a scripted Escape) where they can,
# and on quillmoor-intro in a virtual X display with SDL's dummy sound where the
# window, the terminal or signals matter.
#
# As root the show runs as nobody (65534) where a case needs an ordinary user, a
# second owner is a bare numeric uid, and the small full file system is a tmpfs
# with a size limit in a private mount namespace. Without root those cases are
# skipped with a message.
#
# Usage: hostile_test.sh BUILD_DIR
#
# QUILLMOOR_HOSTILE_CASES, when set, names the cases to run, space-separated, by
# their function without "case_" (e.g. "silent_sound_server umask"; "slogan" for
# the two slogan cases); every other case is left out, and not counted.
set -uo pipefail

build=$(realpath "${1:?usage: hostile_test.sh BUILD_DIR}")
here=$(dirname "$(realpath "$0")")
source_dir=$(realpath "$here/../..")

# As root: again inside a private mount namespace, so the test's mounts vanish with it.
if [ "$(id -u)" = 0 ] && [ -z "${QUILLMOOR_HOSTILE_NS:-}" ] && unshare --mount --propagation private true 2>/dev/null; then
    QUILLMOOR_HOSTILE_NS=1 exec unshare --mount --propagation private "$0" "$@"
fi

headless="$build/quillmoor-headless"
intro="$build/quillmoor-intro"
module_size=54575
show_uid=$(id -u)
other_uid=""  # the owner of a planted file; empty when no second user is at hand
if [ "$show_uid" = 0 ]; then
    show_uid=65534
    other_uid=4242
fi
can_mount=""
[ -n "${QUILLMOOR_HOSTILE_NS:-}" ] && can_mount=1

work=$(mktemp -d /tmp/quillmoor-hostile-XXXXXX)
chmod 755 "$work"
xvfb_pid=""
show_pid=""
watch_pid=""
listener_pid=""
pulse_pid=""
other_xvfb_pids=()
slogan_pids=()
failures=0
passed=0
skipped=0
results=()

cleanup() {
    [ -n "$show_pid" ] && kill -KILL "$show_pid" 2>/dev/null
    [ -n "$watch_pid" ] && kill "$watch_pid" 2>/dev/null
    [ -n "$listener_pid" ] && kill "$listener_pid" 2>/dev/null
    [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    for p in "${other_xvfb_pids[@]}" "${slogan_pids[@]}"; do kill "$p" 2>/dev/null; done
    for m in $(awk -v w="$work" 'index($2, w) == 1 { print $2 }' /proc/mounts | sort -r); do umount "$m"; done
    rm -rf "$work"
}
trap cleanup EXIT

source "$source_dir/scripts/start-xvfb.sh"
quiet_desktop_leaks "$work"
unset XDG_RUNTIME_DIR

# --- the case's directory and what it checks ---------------------------------------
# Each case gets $case (its own directory), $run (the working directory, owned by
# the show's user), $tmp ($TMPDIR, likewise) and an empty list of notes.
new_case() {
    case_name=$1
    case=$(mktemp -d -p "$work" case.XXXX)
    chmod 755 "$case"
    run="$case/run"
    tmp="$case/tmp"
    mkdir "$run" "$tmp"
    chown "$show_uid" "$run" "$tmp"
    case_failed=""
    note=""
    err_target=""
}

fail() {
    echo "FAIL: $case_name: $*"
    case_failed=1
}

# Every entry under $case: path, type, mode, owner, size; then the checksum of every file.
snapshot() {
    (cd "$case" && find . -mindepth 1 -not -path './out*' -not -path './err*' -not -path './events' \
        -not -path './inotify.log' -not -path './status' -printf '%p %y %m %U %s\n' | sort &&
        find . -type f -not -path './out*' -not -path './err*' -not -path './inotify.log' -not -path './status' -print0 |
        sort -z | xargs -0r sha256sum)
}

# Runs "$@" as the show's user (nobody when the test is root).
as_show_user() {
    if [ "$(id -u)" = 0 ]; then
        setpriv --reuid="$show_uid" --regid="$show_uid" --clear-groups -- "$@"
    else
        "$@"
    fi
}

# Compares the outcome with the expectations: status, standard output (exactly;
# "-" when it cannot be seen), each line of standard error against a pattern, and
# the snapshot against $expected_snapshot (by default the one taken before).
check_outcome() {
    local want_status=$1 want_out=$2 err_pattern=$3
    [ "$status" = "$want_status" ] || fail "exit status $status, not $want_status"
    if [ "$want_out" != "-" ]; then
        local got_out
        got_out=$(cat "$case/out")
        [ "$got_out" = "$want_out" ] || fail "standard output was '$(head -c 300 "$case/out")', not '$want_out'"
    fi
    if [ -f "$case/err" ]; then
        local bad
        bad=$(grep -Ev "$err_pattern" "$case/err" | head -n 3)
        [ -z "$bad" ] || fail "unexpected on standard error: $bad"
    fi
    local after
    after=$(snapshot)
    if [ "$after" != "$expected_snapshot" ]; then
        fail "files changed or left behind:"
        diff <(echo "$expected_snapshot") <(echo "$after") | sed 's/^/    /' | head -n 20
    fi
}

finish_case() {
    local line="$case_name: "
    if [ -n "$case_failed" ]; then
        failures=$((failures + 1))
        line+="FAILED"
    else
        passed=$((passed + 1))
        line+="passed"
    fi
    [ -n "$note" ] && line+=" ($note)"
    results+=("$line")
}

skip_case() {
    skipped=$((skipped + 1))
    results+=("$1: skipped ($2)")
    echo "skip: $1: $2"
}

# --- the headless program -------------------------------------------------------------
headless_end='^quillmoor-headless: ended with status [0-9]+ after [0-9]+ refreshes'

mkdir -m 1777 "$work/music"

# Runs the headless show in $run as the show's user until the Escape at refresh 300
# (or to its end with "whole"), recording its music in $music; `umask_value` and
# `descriptors` shape its start.
run_headless() {
    local length=${1:-escape} umask_value=${umask_value:-022} descriptors=${descriptors:-}
    music="$work/music/$(basename "$case").wav"
    local args=(--key 300:1 --wav "$music")
    [ "$length" = whole ] && args=(--wav "$music")
    (
        cd "$run" || exit 99
        umask "$umask_value"
        export TMPDIR="$tmp"
        case "$descriptors" in
            *0*) exec 0<&- ;;
        esac
        exec 1>"$case/out" 2>"$case/err"
        case "$descriptors" in *1*) exec 1>&- ;; esac
        case "$descriptors" in *2*) exec 2>&- ;; esac
        as_show_user "$headless" "${args[@]}"
    )
    status=$?
}

# The music of a headless run that ended on the Escape must be the show's own,
# sample for sample: that of the same run in an ordinary directory.
check_music() {
    cmp -s "$music" "$work/music/reference.wav" || fail "the music differs from the show's own"
}

# The reference: an ordinary writable directory.
case_reference() {
    new_case "an ordinary directory"
    expected_snapshot=$(snapshot)
    run_headless
    check_outcome 0 "" "$headless_end"
    cp "$music" "$work/music/reference.wav"
    [ "$(stat -c %s "$music")" -gt 700000 ] || fail "the run recorded no music"
    finish_case
}

# A file the player would refuse ("SCRX" for the format's "SCRM"): had the show
# loaded it instead of its own copy, it would end with status 1.
plant_foreign_module() {
    sed 's/SCRM/SCRX/' "$source_dir/assets/quillmoor.s3m" >"$1"
}

# A directory the show's user may not write, holding a stale module of an earlier run.
case_read_only_directory() {
    new_case "read-only directory with a stale module"
    plant_foreign_module "$run/ripperss.uck"
    chmod 444 "$run/ripperss.uck"
    chown 0 "$run" "$run/ripperss.uck" 2>/dev/null
    chmod 555 "$run"
    expected_snapshot=$(snapshot)
    run_headless
    check_outcome 0 "" "$headless_end"
    check_music
    chmod 755 "$run"
    finish_case
}

# Another user's file at the name in a sticky, world-writable directory: the show
# may not remove it and must neither write nor load it (it is a module the player
# would refuse, so loading it would end the show with status 1).
case_planted_in_sticky_directory() {
    if [ -z "$other_uid" ]; then
        skip_case "another owner's module in a sticky directory" "needs root for a second user"
        return
    fi
    new_case "another owner's module in a sticky directory"
    chown 0 "$run"
    chmod 1777 "$run"
    plant_foreign_module "$run/ripperss.uck"
    chown "$other_uid:$other_uid" "$run/ripperss.uck"
    chmod 644 "$run/ripperss.uck"
    expected_snapshot=$(snapshot)
    run_headless
    check_outcome 0 "" "$headless_end"
    check_music
    finish_case
}

# A tmpfs of 128 KiB with 4 KiB free, at `$1`.
mount_full_file_system() {
    mount -t tmpfs -o size=128k,mode=1777 tmpfs "$1" || return 1
    head -c $((124 * 1024)) /dev/zero >"$1/filler" 2>/dev/null
    chmod 644 "$1/filler"
    local free
    free=$(stat -f -c '%a * %S' "$1")
    [ $((free)) -le 4096 ] || { echo "note: $((free)) bytes free on the small file system"; }
    return 0
}

# Starts case `$1` with its working directory on a full file system; returns 1
# (the case skipped or failed and finished) when that cannot be made.
new_full_case() {
    if [ -z "$can_mount" ]; then
        skip_case "$1" "needs root and a private mount namespace"
        return 1
    fi
    new_case "$1"
    mount_full_file_system "$run" || { fail "cannot mount a tmpfs"; finish_case; return 1; }
}

# The working directory on a full file system: the copy goes to $TMPDIR instead.
case_full_working_directory() {
    new_full_case "full file system (4 KiB free)" || return
    expected_snapshot=$(snapshot)
    run_headless
    check_outcome 0 "" "$headless_end"
    check_music
    finish_case
}

# The working directory and $TMPDIR both full: the player's error end naming the cause.
case_full_everywhere() {
    new_full_case "full file system, \$TMPDIR full too" || return
    mkdir -m 1777 "$run/tmp"
    tmp="$run/tmp"
    expected_snapshot=$(snapshot)
    run_headless
    check_outcome 1 "MIDAS Error: Disk full" \
        "$headless_end|^the module copy cannot be written in the current directory \(No space left on device\); nor in $tmp \(No space left on device\)$"
    finish_case
}

# A picture dump onto a full file system: one line naming the system's cause, status 1.
case_pictures_on_full_file_system() {
    new_full_case "pictures onto a full file system" || return
    mkdir "$run/pictures"
    chown "$show_uid" "$run/pictures"
    expected_snapshot=$(snapshot)
    (
        cd "$run" || exit 99
        export TMPDIR="$tmp"
        exec 1>"$case/out" 2>"$case/err"
        as_show_user "$headless" --key 300:1 --png-dir pictures --refresh 10
    )
    status=$?
    check_outcome 1 "" "$headless_end|^quillmoor-headless: pictures/refresh-000010.png: cannot be written \(No space left on device\)$"
    grep -q "No space left on device" "$case/err" || fail "the cause is not named"
    finish_case
}

# A read-only working directory under a umask of 0777: the private directory
# mkdtemp makes is mode 0000 until the show gives its owner the rights back.
case_read_only_directory_umask_0777() {
    new_case "read-only directory, umask 0777"
    chown 0 "$run" 2>/dev/null
    chmod 555 "$run"
    expected_snapshot=$(snapshot)
    umask_value=0777 run_headless
    check_outcome 0 "" "$headless_end"
    chmod 755 "$run"
    finish_case
}

# Ends the watch a case started on descriptor 4 (inotifywait).
stop_watching() {
    exec 4<&-
    kill "$watch_pid" 2>/dev/null
    wait "$watch_pid" 2>/dev/null
    watch_pid=""
}

# SIGKILL as the show makes its private directory (the working directory read-only):
# what it leaves in $TMPDIR is swept by the next start, which finds it unlocked.
case_killed_at_private_copy() {
    new_case "SIGKILL as the private copy is made, then a later start"
    chown 0 "$run" 2>/dev/null
    chmod 555 "$run"
    expected_snapshot=$(snapshot)
    local tries=0 left=""
    while [ $tries -lt 5 ] && [ -z "$left" ]; do
        tries=$((tries + 1))
        rm -f "$case/events"
        mkfifo "$case/events"
        inotifywait -m -e create --format '%f' "$tmp" >"$case/events" 2>"$case/inotify.log" &
        watch_pid=$!
        exec 4<"$case/events"
        for _ in $(seq 100); do
            grep -q 'Watches established' "$case/inotify.log" 2>/dev/null && break
            sleep 0.05
        done
        (cd "$run" && TMPDIR="$tmp" as_show_user "$headless" --key 300:1 >"$case/out" 2>"$case/err") &
        show_pid=$!
        local name
        while read -r -t 20 -u 4 name; do
            if [[ $name == quillmoor-* ]]; then
                kill -STOP "$show_pid" 2>/dev/null
                kill -KILL "$show_pid" 2>/dev/null
                break
            fi
        done
        wait "$show_pid" 2>/dev/null
        show_pid=""
        stop_watching
        left=$(ls -A "$tmp")
    done
    note="a directory left after $tries kill(s)"
    if [ -z "$left" ]; then
        # The kill never came in time: what it would have left, made by hand.
        note="the kill never came while the directory existed in $tries tries; a leftover planted"
        mkdir -m 700 "$tmp/quillmoor-KILLED"
        cp "$source_dir/assets/quillmoor.s3m" "$tmp/quillmoor-KILLED/ripperss.uck"
        chown -R "$show_uid" "$tmp/quillmoor-KILLED" 2>/dev/null
    fi
    sleep 2.2  # the sweep leaves directories younger than a second alone
    umask_value=022 run_headless
    check_outcome 0 "" "$headless_end"
    [ -z "$(ls -A "$tmp")" ] || fail "left in \$TMPDIR: $(ls -A "$tmp")"
    chmod 755 "$run"
    finish_case
}

case_umask() {
    new_case "umask $1"
    expected_snapshot=$(snapshot)
    umask_value=$1 run_headless
    check_outcome 0 "" "$headless_end"
    # The recording follows the umask (mode 0000 under 0777, which its owner cannot
    # read either): its mode is checked, then it is made readable for the comparison.
    local mode
    mode=$(stat -c %a "$music")
    [ "$mode" = "$(printf '%o' $((0666 & ~$1)))" ] || fail "the recording has mode $mode under umask $1"
    chmod u+r "$music"
    check_music
    finish_case
}

# All three standard descriptors closed, to the show's end (the slogan is lost: it
# goes to /dev/null).
case_headless_closed_descriptors() {
    new_case "headless, descriptors 0, 1 and 2 closed, whole show"
    expected_snapshot=$(snapshot)
    descriptors=012 run_headless whole
    check_outcome 0 - ""
    finish_case
}

# --- the program in a window ------------------------------------------------------------
start_display() {
    start_xvfb "$work" 1024x768x24 || return 1
    export SDL_AUDIODRIVER=dummy
}

# A second virtual display of size `$2`, its files in directory `$1`: sets
# other_display, leaving DISPLAY on the first one.
other_xvfb_pids=()
start_other_display() {
    local main_display=$DISPLAY main_pid=$xvfb_pid
    mkdir -p "$1"
    start_xvfb "$1" "$2" || { DISPLAY=$main_display; xvfb_pid=$main_pid; return 1; }
    other_display=$DISPLAY
    other_xvfb_pids+=("$xvfb_pid")
    export DISPLAY=$main_display
    xvfb_pid=$main_pid
}

# Starts quillmoor-intro in $run (as the test's own user), with `descriptors`
# closed; sets show_pid.
start_intro() {
    local descriptors=${descriptors:-}
    (
        cd "$run" || exit 99
        export TMPDIR="$tmp"
        case "$descriptors" in *0*) exec 0<&- ;; esac
        exec 1>"$case/out" 2>"${err_target:-$case/err}"
        case "$descriptors" in *1*) exec 1>&- ;; esac
        case "$descriptors" in *2*) exec 2>&- ;; esac
        exec "$intro" --no-warning
    ) &
    show_pid=$!
}

wait_for_window() {
    for _ in $(seq 200); do
        xdotool search --onlyvisible --name '^Quillmoor$' >/dev/null 2>&1 && return 0
        kill -0 "$show_pid" 2>/dev/null || return 1
        sleep 0.05
    done
    return 1
}

# Waits up to `$1` seconds for the show to end; sets status (124 when it did not,
# and then it is killed).
wait_for_end() {
    local tenths=$(($1 * 10))
    for _ in $(seq "$tenths"); do
        if ! kill -0 "$show_pid" 2>/dev/null; then
            wait "$show_pid" 2>/dev/null
            status=$?
            show_pid=""
            return 0
        fi
        sleep 0.1
    done
    kill -KILL "$show_pid" 2>/dev/null
    wait "$show_pid" 2>/dev/null
    show_pid=""
    status=124
    fail "the show did not end within $1 s"
    return 1
}

intro_warning='^quillmoor-intro: no sound output could be opened; the show plays silently$'

# A closed standard descriptor: the show starts, shows its window and ends on
# SIGTERM with status 143, nothing printed and nothing left.
case_intro_closed() {
    local closed=$1
    new_case "window, descriptor(s) $(echo "$closed" | sed 's/./&, /g; s/, $//') closed"
    expected_snapshot=$(snapshot)
    descriptors=$closed start_intro
    if wait_for_window; then
        sleep 0.5
        kill -TERM "$show_pid"
    else
        fail "no window appeared"
    fi
    wait_for_end 10
    local out_expect=""
    [[ $closed == *1* ]] && out_expect=-
    check_outcome 143 "$out_expect" "$intro_warning"
    finish_case
}

# Standard input and output closed and no place for the copy: the error end's
# message must not go into the display connection; the show ends with status 1.
case_intro_closed_error_end() {
    new_case "window, descriptors 0 and 1 closed, no place for the copy"
    mkdir "$run/ripperss.uck"
    tmp="$case/missing"
    expected_snapshot=$(snapshot)
    descriptors=01 start_intro
    wait_for_end 20
    check_outcome 1 - \
        "$intro_warning|^quillmoor-intro: the module copy cannot be written in the current directory \(File exists\); nor in $tmp \(No such file or directory\)$"
    finish_case
}

# Makes standard error a pipe that is already full (its reader, descriptor 5,
# reads nothing yet): the show stalls on its first warning, the missing sound
# output, which comes between writing the copy and loading it.
stall_standard_error() {
    mkfifo "$case/pipe"
    exec 5<>"$case/pipe"
    head -c 65536 /dev/zero >&5
    err_target="$case/pipe"
}

# Waits until the copy exists in $run; false after 5 s.
wait_for_copy() {
    for _ in $(seq 100); do
        [ -e "$run/ripperss.uck" ] && return 0
        sleep 0.05
    done
    return 1
}

# Lets the stalled show go on: reads its standard error into $case/err from here on.
release_standard_error() {
    exec 6<"$case/pipe"
    (
        exec 5<&-  # the reader must not hold a writing end too
        tr -d '\0' <&6 >"$case/err"
    ) &
    drain_pid=$!
    exec 5<&- 6<&-
    rm -f "$case/pipe"
}

# Someone renames a file of theirs over the copy before the player has loaded it:
# the show loads its own bytes (that file would be refused) and leaves the file alone.
case_renamed_over_copy() {
    new_case "a file renamed over the copy before the load"
    plant_foreign_module "$run/planted"
    expected_snapshot=$(snapshot | sed 's#^\./run/planted #./run/ripperss.uck #; s#  \./run/planted$#  ./run/ripperss.uck#' | sort)
    stall_standard_error
    start_intro
    if wait_for_copy; then
        mv "$run/planted" "$run/ripperss.uck"
    else
        fail "the copy never appeared"
    fi
    release_standard_error
    if wait_for_window; then
        sleep 0.5
        kill -TERM "$show_pid"
    else
        fail "no window appeared"
    fi
    wait_for_end 10
    wait "$drain_pid"
    check_outcome 143 "" "$intro_warning"
    finish_case
}

# SIGHUP or SIGQUIT while the copy exists: the show ends like on SIGTERM, with
# status 128 + signal and the copy removed. The show is held with its copy written
# (stalled on its first warning), so the signal comes while the copy exists however
# busy the machine is; the quit is taken once the show goes on.
case_signal_at_copy() {
    local signal=$1 want=$2
    new_case "SIG$signal while the copy exists"
    expected_snapshot=$(snapshot)
    stall_standard_error
    start_intro
    if wait_for_copy; then
        kill -"$signal" "$show_pid"
        [ -e "$run/ripperss.uck" ] || fail "the copy was gone at the signal"
    else
        fail "the copy never appeared"
    fi
    release_standard_error
    wait_for_end 10
    wait "$drain_pid"
    check_outcome "$want" "" "$intro_warning"
    finish_case
}

# The first SIGINT or SIGTERM cannot end the show (it is stuck writing its warning
# into a full pipe, with the copy present); a second one within the second is
# ignored, one after it ends the show at once, with the same status and the copy
# removed.
case_second_signal() {
    local signal=$1 want=$2
    new_case "a second SIG$signal after a stuck first one"
    expected_snapshot=$(snapshot)
    stall_standard_error
    start_intro
    wait_for_copy || fail "the copy never appeared"
    kill -"$signal" "$show_pid"
    kill -"$signal" "$show_pid"  # at once, well within the second: ignored
    # The second is counted from when the handler took the first signal, which a
    # busy machine delivers late: the third comes clearly after it, not on its edge.
    sleep 1.5
    kill -0 "$show_pid" 2>/dev/null || fail "the show ended before the second signal after the first second"
    [ -e "$run/ripperss.uck" ] || fail "the copy was gone before the second signal"
    kill -"$signal" "$show_pid"
    wait_for_end 2
    release_standard_error
    wait "$drain_pid"
    check_outcome "$want" "" "$intro_warning"
    finish_case
}

# A screen smaller than the picture's own 320x400 at 4:3: the window fits it,
# still 4:3, and lies wholly on it.
case_small_screen() {
    new_case "a 320x200 screen"
    if ! start_other_display "$work/small-screen" 320x200x24; then
        fail "the 320x200 display did not start"
        finish_case
        return
    fi
    expected_snapshot=$(snapshot)
    local main_display=$DISPLAY
    export DISPLAY=$other_display
    start_intro
    if wait_for_window; then
        local id geometry x y w h
        id=$(xdotool search --onlyvisible --name '^Quillmoor$' | head -n1)
        geometry=$(xdotool getwindowgeometry --shell "$id")
        x=$(echo "$geometry" | sed -n 's/^X=//p')
        y=$(echo "$geometry" | sed -n 's/^Y=//p')
        w=$(echo "$geometry" | sed -n 's/^WIDTH=//p')
        h=$(echo "$geometry" | sed -n 's/^HEIGHT=//p')
        note="window ${w}x${h} at $x,$y"
        { [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 320 ] && [ $((y + h)) -le 200 ]; } ||
            fail "the window ${w}x${h} at $x,$y is not wholly on the 320x200 screen"
        [ $((w * 3 - h * 4)) -le 4 ] && [ $((h * 4 - w * 3)) -le 4 ] || fail "the window ${w}x${h} is not 4:3"
        kill -TERM "$show_pid"
    else
        fail "no window appeared"
    fi
    wait_for_end 10
    export DISPLAY=$main_display
    check_outcome 143 "" "$intro_warning"
    finish_case
}

# With no thread to spare for the show (a process limit of 1 for its user, who runs
# nothing else), one line says so and the status is 1. (In a sanitizer build the leak
# check stays off here: it needs a thread of its own at exit.)
case_thread_limit() {
    if [ "$(id -u)" != 0 ]; then
        skip_case "no thread for the show" "needs root to run as a user with no other processes"
        return
    fi
    new_case "no thread for the show"
    expected_snapshot=$(snapshot)
    (
        cd "$run" || exit 99
        export TMPDIR="$tmp"
        export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
        exec >"$case/out" 2>"$case/err"
        exec setpriv --reuid="$show_uid" --regid="$show_uid" --clear-groups -- bash -c 'ulimit -u 1 && exec "$0" --no-warning' "$intro"
    ) &
    show_pid=$!
    wait_for_end 20
    check_outcome 1 "" "^quillmoor-intro: cannot start the show's thread: Resource temporarily unavailable$"
    [ "$(grep -c . "$case/err")" = 1 ] || fail "not one line on standard error"
    finish_case
}

# The slogan cannot be written: standard output is a pipe whose reader has gone
# (| head -c0) or a full device. Each runs the whole show (2 1/4 minutes, on a
# display of its own beside the other cases); at the end one line says so and the
# status is 1: never 0, and never death by SIGPIPE (141).
slogan_cases=()
start_slogan_case() {
    local kind=$1
    new_case "the slogan into $kind"
    snapshot >"$work/$(basename "$case").expected"
    (
        cd "$run" || exit 99
        export TMPDIR="$tmp" DISPLAY="$slogan_display"
        if [ "$kind" = "a closed pipe" ]; then
            "$intro" --no-warning 2>"$case/err" | head -c0
            echo "${PIPESTATUS[0]}" >"$case/status"
        else
            "$intro" --no-warning >/dev/full 2>"$case/err"
            echo "$?" >"$case/status"
        fi
    ) &
    slogan_pids+=($!)
    slogan_cases+=("$case|$kind")
}

finish_slogan_cases() {
    local entry pid i=0
    for entry in "${slogan_cases[@]}"; do
        pid=${slogan_pids[$i]}
        i=$((i + 1))
        IFS='|' read -r case kind <<<"$entry"
        case_name="the slogan into $kind"
        case_failed=""
        note=""
        run="$case/run"
        for _ in $(seq 2400); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        if kill -0 "$pid" 2>/dev/null; then
            fail "the show did not end within 4 minutes"
            pkill -KILL -P "$pid" 2>/dev/null
        fi
        wait "$pid" 2>/dev/null
        status=$(cat "$case/status" 2>/dev/null || echo none)
        expected_snapshot=$(cat "$work/$(basename "$case").expected")
        local reason="Broken pipe"
        [ "$kind" = "a full device" ] && reason="No space left on device"
        check_outcome 1 - "$intro_warning|^quillmoor-intro: cannot write to standard output: $reason$"
        grep -q "cannot write to standard output: $reason" "$case/err" || fail "no line says the slogan was lost"
        finish_case
    done
}

# A PulseAudio server at `$1` that takes every connection and never answers; sets
# listener_pid once the socket is there.
start_silent_server() {
    python3 -c '
import os, socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(16)
open(sys.argv[1] + ".ready", "w").close()
held = []
while True:
    held.append(s.accept()[0])
' "$1" &
    listener_pid=$!
    for _ in $(seq 100); do
        [ -e "$1.ready" ] && return 0
        sleep 0.05
    done
    return 1
}

# The sound server takes the connection and never answers, with SDL_AUDIODRIVER
# `$1` (empty: unset, SDL's PulseAudio attempt then ALSA's default device): the
# window comes within 2 s, one line says the show plays silently, and SIGTERM ends
# it within a second.
case_silent_sound_server() {
    local driver=$1
    new_case "a sound server that never answers, SDL_AUDIODRIVER ${driver:-unset}"
    local socket="$work/silent-$(basename "$case").socket"
    if ! start_silent_server "$socket"; then
        fail "the silent server did not start"
        finish_case
        return
    fi
    expected_snapshot=$(snapshot)
    local saved_driver=$SDL_AUDIODRIVER
    if [ -n "$driver" ]; then export SDL_AUDIODRIVER=$driver; else unset SDL_AUDIODRIVER; fi
    export PULSE_SERVER="unix:$socket"
    local started
    started=$(date +%s%N)
    start_intro
    export SDL_AUDIODRIVER=$saved_driver
    unset PULSE_SERVER
    if wait_for_window; then
        local shown_ms=$((($(date +%s%N) - started) / 1000000))
        note="window after $shown_ms ms"
        [ "$shown_ms" -le 2000 ] || fail "the window took $shown_ms ms"
        sleep 0.3
        local asked
        asked=$(date +%s%N)
        kill -TERM "$show_pid"
        wait_for_end 10
        local ended_ms=$((($(date +%s%N) - asked) / 1000000))
        note+=", ended $ended_ms ms after SIGTERM"
        [ "$ended_ms" -le 1000 ] || fail "SIGTERM took $ended_ms ms"
    else
        fail "no window appeared"
        wait_for_end 1
    fi
    kill "$listener_pid" 2>/dev/null
    wait "$listener_pid" 2>/dev/null
    check_outcome 143 "" "^quillmoor-intro: the sound server does not answer; the show plays silently$"
    [ "$(grep -c . "$case/err")" = 1 ] || fail "not one line on standard error"
    finish_case
}

# SDL's video start forks when no session bus is given (D-Bus then starts one), and
# the child runs on with only the forking thread: a lock another thread of the show
# held at that moment (the sanitizers' allocator) would stay held there, the child
# would never get on, and SDL would wait for it for ever. So no other thread of the
# show is started before that fork: strace records the show's thread and process
# creations in order. The sound server question runs too (SDL's PulseAudio driver,
# a server that is not there), beside the player's warm-up.
case_fork_at_video_start() {
    new_case "SDL video's start forks before any other thread of the show starts"
    if ! command -v strace >/dev/null; then
        skip_case "$case_name" "no strace"
        return
    fi
    expected_snapshot=$(snapshot)
    local trace="$work/$(basename "$case").clones"
    (
        cd "$run" || exit 99
        export TMPDIR="$tmp" SDL_AUDIODRIVER=pulseaudio PULSE_SERVER="unix:$work/no-sound-server"
        unset DBUS_SESSION_BUS_ADDRESS
        # LeakSanitizer cannot work under a tracer; the other cases look for leaks.
        export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
        exec strace -f -qq -e trace=clone,clone3,fork,vfork -e signal=none -o "$trace" \
            "$intro" --no-warning >"$case/out" 2>"$case/err"
    ) &
    show_pid=$!
    if wait_for_window; then
        kill -TERM "$(ps -o pid= --ppid "$show_pid")"
    else
        fail "no window appeared"
    fi
    wait_for_end 10
    # The creations in order: T for a thread, P for a process (a fork, or a spawn).
    local order
    order=$(grep -E 'clone|fork' "$trace" | grep -v 'resumed>' |
        awk '/CLONE_THREAD/ { printf "T"; next } { printf "P" }')
    note="creations: ${order:0:12}"
    local before=${order%%P*}
    if [[ "$order" != *P* ]]; then
        fail "no fork seen: D-Bus started no session bus"
    elif [ -n "$before" ]; then
        fail "${#before} threads started before the first fork"
    fi
    [[ "$order" == *T* ]] || fail "no thread of the show seen"
    check_outcome 143 "" "$intro_warning"
    finish_case
}

# A private PulseAudio server with a null sink, its socket `$1`/native; sets
# pulse_pid once it answers.
start_private_pulse() {
    mkdir -p "$1"
    HOME="$1" XDG_RUNTIME_DIR="$1" pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no -F /dev/null \
        --load="module-native-protocol-unix socket=$1/native auth-anonymous=1" --load=module-null-sink \
        >"$1/log" 2>&1 &
    pulse_pid=$!
    for _ in $(seq 100); do
        PULSE_SERVER="unix:$1/native" HOME="$1" pactl info >/dev/null 2>&1 && return 0
        sleep 0.05
    done
    return 1
}

# The sound server killed mid-show: one line says the show plays on silently, and
# the show goes on (SIGTERM after it still ends it with 143).
case_sound_server_killed() {
    new_case "the sound server killed mid-show"
    if ! command -v pulseaudio >/dev/null; then
        skip_case "$case_name" "no pulseaudio"
        return
    fi
    local server="$work/pulse-$(basename "$case")"
    if ! start_private_pulse "$server"; then
        fail "the private PulseAudio server did not start: $(head -c 300 "$server/log")"
        finish_case
        return
    fi
    expected_snapshot=$(snapshot)
    local saved_driver=$SDL_AUDIODRIVER
    export SDL_AUDIODRIVER=pulseaudio PULSE_SERVER="unix:$server/native"
    HOME="$server" start_intro
    export SDL_AUDIODRIVER=$saved_driver
    unset PULSE_SERVER
    if wait_for_window; then
        sleep 2
        [ -s "$case/err" ] && fail "the sound output did not open: $(head -c 300 "$case/err")"
        kill -KILL "$pulse_pid"
        wait "$pulse_pid" 2>/dev/null
        local told=""
        for _ in $(seq 20); do
            grep -q 'lost' "$case/err" && { told=1; break; }
            sleep 0.1
        done
        [ -n "$told" ] || fail "no line within 2 s of the server's death"
        sleep 1
        kill -0 "$show_pid" 2>/dev/null || fail "the show ended with its sound server"
        kill -TERM "$show_pid"
    else
        fail "no window appeared"
        kill "$pulse_pid" 2>/dev/null
    fi
    wait_for_end 10
    check_outcome 143 "" "^quillmoor-intro: the sound output was lost; the show plays on silently$"
    [ "$(grep -c . "$case/err")" = 1 ] || fail "not one line on standard error"
    finish_case
}

# --- the table -----------------------------------------------------------------------
# Whether case `$1` (its function's name without "case_") is to run.
chosen() {
    [ -z "${QUILLMOOR_HOSTILE_CASES:-}" ] && return 0
    local name
    for name in $QUILLMOOR_HOSTILE_CASES; do [ "$name" = "$1" ] && return 0; done
    return 1
}

# Runs case_`$1` with the rest as its arguments, when chosen.
run_case() {
    local name=$1
    shift
    chosen "$name" && "case_$name" "$@"
}

run_case reference
run_case read_only_directory
run_case planted_in_sticky_directory
run_case full_working_directory
run_case full_everywhere
run_case pictures_on_full_file_system
run_case umask 0277
run_case umask 0777
run_case read_only_directory_umask_0777
run_case killed_at_private_copy
run_case headless_closed_descriptors

if [ -x "$intro" ] && start_display; then
    if ! chosen slogan; then
        :
    elif start_other_display "$work/slogan-display" 1024x768x24; then
        slogan_display=$other_display
        start_slogan_case "a closed pipe"
        start_slogan_case "a full device"
    else
        skip_case "the slogan into a closed pipe or a full device" "no second virtual display"
    fi
    for closed in 0 1 2 012; do run_case intro_closed "$closed"; done
    run_case intro_closed_error_end
    run_case renamed_over_copy
    run_case signal_at_copy HUP 129
    run_case signal_at_copy QUIT 131
    run_case second_signal INT 130
    run_case second_signal TERM 143
    run_case small_screen
    run_case thread_limit
    run_case silent_sound_server ""
    run_case silent_sound_server pulseaudio
    run_case fork_at_video_start
    run_case sound_server_killed
    finish_slogan_cases
else
    skip_case "the cases in a window" "no quillmoor-intro or no virtual display"
fi

echo
echo "hostile conditions:"
for r in "${results[@]}"; do echo "  $r"; done
echo "$passed passed, $failures failed, $skipped skipped"
[ "$failures" -eq 0 ]
