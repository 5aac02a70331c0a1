#!/usr/bin/env bash
# Runs a test program on a private X server of its own with openbox as the window manager:
#   run-under-openbox.sh PROGRAM [ARGS...]
# The server picks a free display itself; both are ended however the program ends.
# OPENBOX_CONFIG names another configuration file for openbox.
set -euo pipefail

fifo_dir=$(mktemp -d)
xvfb_pid="" wm_pid=""
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$fifo_dir"
}
trap cleanup EXIT

mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo_dir/display" >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 60 number <"$fifo_dir/display" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"

openbox --sm-disable ${OPENBOX_CONFIG:+--config-file "$OPENBOX_CONFIG"} >/dev/null 2>&1 &
wm_pid=$!
# Openbox manages the screen once it has set the supporting-window check on the root.
for _ in $(seq 600); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        break
    fi
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || { echo "openbox did not start" >&2; exit 1; }

export QT_QPA_PLATFORM=xcb
"$@"
