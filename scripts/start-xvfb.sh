# Sourced by the window test, the hostile-environment test and the CPU measure:
# starts a private virtual X display.
# start_xvfb WORKDIR SIZE  starts Xvfb at SIZE (e.g. 1920x1080x24), sets xvfb_pid and
# DISPLAY, and clears the variables that would send SDL elsewhere; returns 1 (with
# Xvfb's log on stderr) if no display came up within 10 s. -noreset: by default the
# server resets whenever its last client leaves, and a client connecting meanwhile
# (the next program a test starts) is dropped half-way through its set-up.
start_xvfb() {
    local work=$1 size=$2
    Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    if [ ! -s "$work/display" ]; then
        cat "$work/xvfb.log" >&2
        return 1
    fi
    export DISPLAY=":$(head -n1 "$work/display")"
    unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}

# quiet_desktop_leaks WORKDIR  in a sanitizer build, tells LeakSanitizer that what
# the desktop's own libraries keep until exit (the D-Bus connection SDL opens,
# Mesa's one-time GLX set-up) is theirs, not a leak of the show; whole stacks, so
# that leaks inside those libraries are recognised as theirs.
quiet_desktop_leaks() {
    printf 'leak:libdbus-1.so\nleak:libGLX_mesa.so\n' >"$1/lsan.supp"
    export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$1/lsan.supp:print_suppressions=0"
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"
}
