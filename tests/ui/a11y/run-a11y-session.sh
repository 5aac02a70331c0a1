#!/usr/bin/env bash
# Runs a program the way a screen-reader user's desktop would: a private X server with openbox
# (tests/ui/wm/run-under-openbox.sh), inside a D-Bus session of its own, where the AT-SPI bus is
# started on demand, with a home folder of its own:
#   run-a11y-session.sh PROGRAM [ARGS...]
# With ORCA=1, the screen reader Orca runs as well, without speech, and writes its debug log (its
# "SPEECH OUTPUT:" lines are what it would say) to ORCA_LOG, a file of the session's own unless
# given; the program starts once Orca is up. Qt's accessibility is on for the program either way.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${ORVANTA_A11Y_WORK:-}" ]; then
    # A home and a runtime folder of its own before the bus starts: the services it starts
    # (the AT-SPI bus among them, whose socket lies in the runtime folder) take them over, so
    # that sessions side by side never meet.
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    export ORVANTA_A11Y_WORK="$work"
    export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/.config"
    export XDG_DATA_HOME="$work/home/.local/share" XDG_STATE_HOME="$work/home/.local/state"
    export XDG_CACHE_HOME="$work/home/.cache"
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_CACHE_HOME"
    mkdir -m 700 -p "$XDG_RUNTIME_DIR"
    unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
    status=0
    dbus-run-session -- "$here/../wm/run-under-openbox.sh" "$0" "$@" || status=$?
    exit "$status"
fi

# Here: inside the D-Bus session, on the private display.
work="$ORVANTA_A11Y_WORK"
orca_pid="" prog_pid=""
# Ends a process: politely, then after two seconds for good.
end() {
    [ -n "$1" ] || return 0
    kill "$1" 2>/dev/null || true
    for _ in $(seq 20); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
stop() {
    end "$prog_pid"
    end "$orca_pid"
    prog_pid="" orca_pid=""
}
trap 'stop' EXIT
trap 'exit 130' INT TERM HUP

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0 GTK_A11Y=atspi
export LANG=C.UTF-8 LC_ALL=C.UTF-8

# The AT-SPI bus comes up with its first client; ask for it now, so that it is there.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null

if [ -n "${ORCA_LOG:-}" ] || [ "${ORCA:-0}" = 1 ]; then
    export ORCA_LOG="${ORCA_LOG:-$work/orca.log}"
    # Orca's own preferences: no speech server, every event in the log, no first-run tutorial.
    prefs="$work/orca"
    mkdir -p "$prefs"
    cat >"$prefs/user-settings.conf" <<'JSON'
{
    "general": {"enableSpeech": true, "speechServerFactory": "orca.speechdispatcherfactory",
                "enableTutorialMessages": false, "enableSound": false, "enableBraille": false,
                "startingProfile": ["Default", "default"], "activeProfile": ["Default", "default"],
                "profile": ["Default", "default"]},
    "keybindings": {}, "profiles": {"default": {"profile": ["Default", "default"]}},
    "pronunciations": {}
}
JSON
    /usr/bin/python3 "$here/orca-logging-at-once.py" --replace --user-prefs "$prefs" \
        --debug-file "$ORCA_LOG" >"$work/orca.out" 2>&1 &
    orca_pid=$!
    # Orca is ready once it has said so (in its log: it has no voice here).
    ready=false
    for _ in $(seq 600); do
        if grep -q "SPEECH OUTPUT: 'Screen reader on.'" "$ORCA_LOG" 2>/dev/null; then
            ready=true
            break
        fi
        kill -0 "$orca_pid" 2>/dev/null || break
        sleep 0.1
    done
    if ! $ready; then
        echo "Orca did not come up" >&2
        cat "$work/orca.out" >&2
        exit 1
    fi
fi

"$@" &
prog_pid=$!
status=0
wait "$prog_pid" || status=$?
prog_pid=""
exit "$status"
