#!/usr/bin/env bash
# Runs a test program on a private X server of its own with openbox as the window manager:
#   run-under-openbox.sh PROGRAM [ARGS...]
# The server picks a free display itself; both are ended however the program ends. It does not
# reset when its last client leaves (a reset refuses the clients that connect meanwhile). A
# server that cannot be reached or a manager that does not come up is started afresh, a few
# times. OPENBOX_CONFIG names another configuration file for openbox.
set -euo pipefail

work=$(mktemp -d)
xvfb_pid="" wm_pid="" test_pid=""
stop() {
    if [ -n "$test_pid" ]; then kill "$test_pid" 2>/dev/null || true; wait "$test_pid" 2>/dev/null || true; fi
    if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; wait "$wm_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
    wm_pid="" xvfb_pid="" test_pid=""
}
trap 'stop; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM HUP

# Waits up to $2 tenths of a second for the command $1 to succeed, while the process $3 (if
# given) lives.
wait_for() {
    for _ in $(seq "$2"); do
        if eval "$1" >/dev/null 2>&1; then return 0; fi
        if [ -n "${3:-}" ] && ! kill -0 "$3" 2>/dev/null; then return 1; fi
        sleep 0.1
    done
    return 1
}

start() {
    rm -f "$work/display"
    mkfifo "$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" \
        >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    local number
    read -r -t 60 number <"$work/display" || return 1
    export DISPLAY=":$number"
    wait_for "xprop -root" 300 "$xvfb_pid" || return 1
    openbox --sm-disable ${OPENBOX_CONFIG:+--config-file "$OPENBOX_CONFIG"} >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    # Openbox manages the screen once it has set the supporting-window check on the root.
    wait_for "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'" 600 "$wm_pid"
}

started=false
for attempt in 1 2 3 4 5; do
    if start; then
        started=true
        break
    fi
    echo "attempt $attempt: no server with a window manager on ${DISPLAY:-?}" >&2
    cat "$work/xvfb.log" "$work/openbox.log" >&2 2>/dev/null || true
    stop
done
$started || exit 1

export QT_QPA_PLATFORM=xcb
# In the background, so that a signal to this script ends it at once (see the traps).
"$@" &
test_pid=$!
status=0
wait "$test_pid" || status=$?
test_pid=""
exit "$status"
