#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Orvanta need.
# Packages already present are skipped; apt-get runs only when something is missing.
set -euo pipefail

packages=(
    build-essential cmake g++ pkg-config
    qt6-base-dev qt6-translations-l10n libgl-dev libxcb1-dev fonts-dejavu-core
    libgtest-dev libgmock-dev libbenchmark-dev
)
if [ "${1:-}" = "--with-test-tools" ]; then
    # Clang for the check of the lock annotations, and the format check; a real window manager
    # and the X tools that read frames; the validators of the desktop entry and metainfo; what
    # CPack's DEB generator and lintian need; Python for the metainfo's check and groff for
    # the check of the manual pages.
    packages+=(clang clang-format xvfb xauth xdotool imagemagick openbox x11-utils
        desktop-file-utils appstream dpkg-dev file fakeroot lintian python3 groff-base)
    # The accessibility tests: a D-Bus session of their own with the AT-SPI bus, a client over
    # it, and the screen reader Orca.
    packages+=(dbus dbus-daemon dbus-bin dbus-x11 at-spi2-core python3-pyatspi python3-gi
        gir1.2-atspi-2.0 orca)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
