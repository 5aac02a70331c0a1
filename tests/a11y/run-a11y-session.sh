#!/usr/bin/env bash
# Runs a program the way a screen-reader user's desktop would: a private X server with openbox
# (tests/wm/run-under-openbox.sh), inside a D-Bus session of its own, where the AT-SPI bus is
# started on demand, with a home folder of its own:
#   run-a11y-session.sh PROGRAM [ARGS...]
# With ORCA_LOG=FILE, the screen reader Orca runs as well, without speech, and writes its debug
# log (its "SPEECH OUTPUT:" lines are what it would say) to FILE; the program starts once Orca
# has registered. Qt's accessibility is switched on for the program either way.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${ORVANTA_A11Y_STAGE:-}" ]; then
    export ORVANTA_A11Y_STAGE=bus
    exec dbus-run-session -- "$here/../wm/run-under-openbox.sh" "$0" "$@"
fi

# Here: inside the D-Bus session, on the private display.
work=$(mktemp -d)
orca_pid="" prog_pid=""
stop() {
    if [ -n "$prog_pid" ]; then kill "$prog_pid" 2>/dev/null || true; wait "$prog_pid" 2>/dev/null || true; fi
    if [ -n "$orca_pid" ]; then kill "$orca_pid" 2>/dev/null || true; wait "$orca_pid" 2>/dev/null || true; fi
    prog_pid="" orca_pid=""
}
trap 'stop; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM HUP

export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/.config"
export XDG_DATA_HOME="$work/home/.local/share" XDG_STATE_HOME="$work/home/.local/state"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0 GTK_A11Y=atspi
export LANG=C.UTF-8 LC_ALL=C.UTF-8

# The AT-SPI bus comes up with its first client; ask for it now, so that it is there.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null

if [ -n "${ORCA_LOG:-}" ]; then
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
    orca --replace --user-prefs "$prefs" --debug-file "$ORCA_LOG" >"$work/orca.out" 2>&1 &
    orca_pid=$!
    # Orca is ready once it has logged that it is listening to the desktop.
    for _ in $(seq 300); do
        if grep -q "ORCA: Enabling accessibility\|SPEECH OUTPUT: 'Screen reader on.'" "$ORCA_LOG" 2>/dev/null; then break; fi
        kill -0 "$orca_pid" 2>/dev/null || { cat "$work/orca.out" >&2; exit 1; }
        sleep 0.1
    done
fi

"$@" &
prog_pid=$!
status=0
wait "$prog_pid" || status=$?
prog_pid=""
exit "$status"
