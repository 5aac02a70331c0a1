#!/usr/bin/env bash
# check-reproducible.sh BUILD: the Debian package comes out the same, byte for byte, from two
# builds of the same source in two folders, made under different umasks, locales and time zones.
# The first package is packed from the finished build in BUILD (umask 0022, the C locale, UTC);
# the second from a copy of the source in a folder of another name and depth, configured as BUILD
# was and built only as far as the package needs, packed under umask 0002, the C.UTF-8 locale
# and another time zone. Neither is given SOURCE_DATE_EPOCH unless the caller set it: the
# package takes the time of the last commit itself, and the check says so. On a difference it
# shows what differs: diffoscope where present, else the members and files with checksums.
set -euo pipefail
build="$(cd "${1:?usage: check-reproducible.sh BUILD}" && pwd)"
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${JOBS:-$(nproc)}"
work="$(mktemp -d "${TMPDIR:-/tmp}/orvanta-reproducible.XXXXXX")"
trap 'rm -rf "$work"' EXIT

fail() {
    echo "check-reproducible: $*" >&2
    exit 1
}

cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
# The second build is configured as the first in all that reaches the package.
settings=()
for name in CMAKE_BUILD_TYPE CMAKE_CXX_COMPILER CMAKE_INSTALL_PREFIX ORVANTA_WERROR ORVANTA_HARDEN; do
    settings+=("-D$name=$(cache "$name")")
done

# pack BUILD OUT UMASK LOCALE TZ: cpack alone, as a packager would run it.
pack() {
    (umask "$3" && env LC_ALL="$4" LANG="$4" TZ="$5" \
        cpack --config "$1/CPackConfig.cmake" -B "$2") >"$2.log" 2>&1 ||
        { cat "$2.log" >&2; fail "cpack failed for $1"; }
    local debs=("$2"/orvanta_*.deb)
    [ -f "${debs[0]}" ] || fail "cpack made no package in $2"
    echo "${debs[0]}"
}

first="$(pack "$build" "$work/first" 0022 C UTC)"

# The copy: the files git knows of as they are in the working tree (changes not yet committed
# included), else everything but the build folders; .git goes along so that the copy finds
# the same last commit.
copy="$work/another/folder/orvanta-source"
mkdir -p "$copy"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
        xargs -0 -I{} sh -c 'test -e "$1" && printf "%s\0" "$1"' _ {} |
        tar --null -T - -cf -) | tar -xf - -C "$copy"
    git_dir="$(git -C "$source_dir" rev-parse --absolute-git-dir)"
    common_dir="$(cd "$source_dir" && cd "$(git rev-parse --git-common-dir)" && pwd)"
    if [ "$git_dir" = "$common_dir" ]; then
        ln -s "$git_dir" "$copy/.git"
    else
        # A linked worktree: its .git is a file naming its folder in the shared repository.
        echo "gitdir: $git_dir" >"$copy/.git"
    fi
else
    (cd "$source_dir" && tar --exclude='./build*' -cf - .) | tar -xf - -C "$copy"
fi

second_build="$work/b2"
(umask 0002 && export LC_ALL=C.UTF-8 LANG=C.UTF-8 TZ=Asia/Tokyo &&
    cmake -S "$copy" -B "$second_build" "${settings[@]}" -DORVANTA_BENCH=OFF \
        >"$work/b2-configure.log" 2>&1 &&
    cmake --build "$second_build" --parallel "$jobs" --target orvanta orvanta-cli \
        orvanta_graphics orvanta_layout orvanta_changelog orvanta_manpages \
        >"$work/b2-build.log" 2>&1) ||
    { tail -n 40 "$work"/b2-*.log >&2; fail "the second build failed"; }
second="$(pack "$second_build" "$work/second" 0002 C.UTF-8 Asia/Tokyo)"

# The package's time is the last commit's (or SOURCE_DATE_EPOCH as given).
expected="${SOURCE_DATE_EPOCH:-}"
if [ -z "$expected" ] && git -C "$source_dir" rev-parse HEAD >/dev/null 2>&1; then
    expected="$(git -C "$source_dir" log -1 --format=%ct)"
fi
if [ -n "$expected" ]; then
    want="$(date -u -d "@$expected" '+%Y-%m-%d %H:%M:%S')"
    times="$(dpkg-deb --fsys-tarfile "$first" | TZ=UTC tar -tv --full-time |
        awk '{print $4 " " $5}' | sort -u)"
    [ "$times" = "$want" ] || fail "the files in the package are not all dated $want: $times"
    echo "every file of the package is dated $want (SOURCE_DATE_EPOCH $expected)"
fi

# members DEB: each member of the ar archive and each file of the data with its mode, owner,
# time and checksum.
members() {
    local dir
    dir="$(mktemp -d "$work/members.XXXXXX")"
    (cd "$dir" && ar x "$1")
    echo "== ar members"
    LC_ALL=C ar tvO "$1" 2>/dev/null || LC_ALL=C ar tv "$1"
    (cd "$dir" && sha256sum ./*)
    echo "== control"
    tar -xzOf "$dir/control.tar.gz" ./control
    echo "== data"
    TZ=UTC tar -tvzf "$dir/data.tar.gz" --full-time
    mkdir "$dir/data"
    tar -xzf "$dir/data.tar.gz" -C "$dir/data"
    (cd "$dir/data" && find . -type f -print0 | sort -z | xargs -0 sha256sum)
    echo "== build IDs"
    for exe in "$dir"/data/usr/games/*; do
        echo "$(basename "$exe") $(readelf -n "$exe" | sed -n 's/^ *Build ID: //p')"
    done
}

if ! cmp -s "$first" "$second"; then
    echo "check-reproducible: the two packages differ" >&2
    if command -v diffoscope >/dev/null; then
        diffoscope "$first" "$second" >&2 || true
    else
        diff -u <(members "$first") <(members "$second") >&2 || true
    fi
    fail "two builds of the same source gave different packages"
fi
echo "reproducible: two builds from $build and $copy gave the same package," \
    "$(sha256sum <"$first" | cut -c1-16)"
