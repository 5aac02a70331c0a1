#!/usr/bin/env bash
# check-package.sh BUILD: builds the Debian package from the finished build in BUILD, unpacks it
# into a temporary root and checks it there: the desktop entry and metainfo validate, the
# command-line tool reads a small saved game, and the game runs offscreen for two seconds
# without error, writing only under a temporary HOME and nothing into the unpacked tree, and
# ends on SIGTERM leaving no recovery file of a game never played. The package is in the
# non-free section its licence asks for; the metainfo passes the pedantic validation and says
# what the game offers (the keyboard, a content rating, described releases, screenshots from
# docs/); the manual page of orvanta-cli names every command and option of its usage text.
# lintian, where present, must find no error and no warning (its notes are listed), and
# nothing of Debian's hardening may be missing. Needs no network; cleans up after itself.
set -euo pipefail
build="$(cd "${1:?usage: check-package.sh BUILD}" && pwd)"
# The build names the desktop entry by the application ID.
desktops=("$build"/packaging/*.desktop)
app_id="$(basename "${desktops[0]}" .desktop)"
work="$(mktemp -d "${TMPDIR:-/tmp}/orvanta-package.XXXXXX")"
trap 'rm -rf "$work"' EXIT

fail() {
    echo "check-package: $*" >&2
    exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/out/orvanta_*.deb)
[ -f "${debs[0]}" ] || fail "no package was made"
deb="${debs[0]}"
echo "package: $(basename "$deb")"
dpkg-deb -f "$deb" Package Version Section Depends Maintainer
# The licence forbids selling and changing the program.
[ "$(dpkg-deb -f "$deb" Section)" = "non-free/games" ] || fail "the section is not non-free/games"

root="$work/root"
dpkg-deb -x "$deb" "$root"

desktop-file-validate "$root/usr/share/applications/$app_id.desktop"
appstreamcli validate-tree --no-net "$root"
metainfo="$root/usr/share/metainfo/$app_id.metainfo.xml"
appstreamcli validate --pedantic --no-net "$metainfo"
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
"$source_dir/scripts/check-metainfo.py" "$metainfo" "$source_dir"

# Every command of the tool's usage text has a part of its own in the manual page of
# orvanta-cli (a subsection, indented by 3), every option an entry of its own (indented by 7).
usage="$("$root/usr/games/orvanta-cli" --help)"
page="$(zcat "$root/usr/share/man/man6/orvanta-cli.6.gz" | LC_ALL=C.UTF-8 groff -man -Tutf8 \
    -P-cbou 2>/dev/null)"
for command in $(sed -n 's/^  \([a-z][a-z]*\) .*/\1/p' <<<"$usage") help; do
    grep -q "^   $command\b" <<<"$page" || fail "orvanta-cli.6 has no part on the command $command"
done
for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$usage" | sort -u); do
    grep -q -- "^       $option\b" <<<"$page" || fail "orvanta-cli.6 does not describe $option"
done
for word in --help -h; do
    grep -q -- "$word" <<<"$page" || fail "orvanta-cli.6 does not name $word"
done
echo "orvanta-cli.6 names every command and option of the usage text"

# A two-seat game at its start, as the game saves it: 32-bit little-endian integers.
int32() {
    local v=$(($1 & 0xffffffff))
    printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((v & 255)) $((v >> 8 & 255)) \
        $((v >> 16 & 255)) $((v >> 24 & 255)))"
}
{
    int32 1 # seat to move
    int32 1; int32 0; int32 1 # seat 1: a person, skin 1, the top point
    for xy in 0,-8 -1,-7 1,-7 -2,-6 0,-6 2,-6 -3,-5 -1,-5 1,-5 3,-5; do
        int32 "${xy%,*}"; int32 "${xy#*,}"
    done
    int32 4; int32 0; int32 4 # seat 4: a person, skin 4, the bottom point
    for xy in 0,8 -1,7 1,7 -2,6 0,6 2,6 -3,5 -1,5 1,5 3,5; do
        int32 "${xy%,*}"; int32 "${xy#*,}"
    done
    int32 888
    int32 999
} >"$work/start.sav"
checked="$("$root/usr/games/orvanta-cli" check "$work/start.sav")"
[ "$checked" = "ok seats 1:0,4:0 to-move 1 history 0 undone 0" ] ||
    fail "orvanta-cli check said: $checked"
echo "orvanta-cli check: $checked"

# The game, as a player starts it: only HOME (and the session's runtime folder) are given.
snapshot() { (cd "$root" && find . -printf '%p %s %m %T@\n' | sort); }
snapshot >"$work/before"
home="$work/home"
mkdir -p "$home" "$work/runtime"
chmod 0700 "$work/runtime"
status=0
(cd "$work" && env -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME \
    HOME="$home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen \
    timeout 2 "$root/usr/games/orvanta" >"$work/game.out" 2>&1) || status=$?
[ "$status" -eq 124 ] || { cat "$work/game.out" >&2; fail "the game ended early (status $status)"; }
[ ! -s "$work/game.out" ] || { cat "$work/game.out" >&2; fail "the game wrote messages"; }
snapshot >"$work/after"
diff "$work/before" "$work/after" >&2 || fail "the game changed the unpacked tree"
for log in thrd game all intf; do
    [ -f "$home/.local/state/orvanta/logs/$log.log" ] || fail "no $log.log in the user's state folder"
done
[ -d "$home/.local/share/orvanta/save" ] || fail "no save folder in the user's data folder"
# timeout ended it with SIGTERM: it went without a copy (no game was played) and let go of its
# recovery lock.
leftovers=("$home"/.local/state/orvanta/recovery-*)
[ ! -e "${leftovers[0]}" ] || fail "the game left ${leftovers[*]} behind"
echo "the game ran for two seconds; it wrote only under HOME"

if command -v lintian >/dev/null; then
    as_root=()
    [ "$(id -u)" -ne 0 ] || as_root=(--allow-root)
    lintian "${as_root[@]}" -I --pedantic --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
        { cat "$work/lintian.log" >&2; fail "lintian found errors or warnings"; }
    # Debian's hardening, in full, and nothing the packaging tools would have dropped.
    if grep -E 'hardening-no-|binary-has-unneeded-section|non-standard-(dir|file)-perm' \
        "$work/lintian.log" >&2; then
        fail "lintian finds the executables not hardened or not cleaned as Debian's are"
    fi
    echo "lintian: no errors, no warnings; its notes:"
    grep -v 'running with root privileges' "$work/lintian.log" | sed 's/^/  /' || true
fi
