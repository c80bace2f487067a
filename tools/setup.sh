#!/usr/bin/env bash
# Installs what building and running Scurrimps needs, from Debian's packages,
# and only what is missing. With --tests it also installs what the tests and
# benchmarks need. Safe to run again.
#   usage: tools/setup.sh [--tests]
set -euo pipefail

# Building and running: the compiler and CMake, Xlib (with XInput 2 for the
# lock's holder), Xft with fontconfig and
# a font for the dialogs, libxkbcommon for the characters of every keyboard
# layout, PAM for the login lock, giflib for zikview, and for Wayland
# libwayland with its scanner and the protocols, and FreeType; file and
# dpkg-dev, which cpack's Debian package asks for.
packages=(
    build-essential cmake pkg-config file dpkg-dev
    libx11-dev libxext-dev libxi-dev libxft-dev libfontconfig-dev fonts-dejavu-core libxrandr-dev
    libxinerama-dev libxkbcommon-dev libpam0g-dev
    libgif-dev
    libwayland-dev libwayland-bin wayland-protocols libfreetype-dev
)
# The tests: GoogleTest and Google Benchmark, and libXtst for the benchmarks'
# start-up probe; Xvfb, xdotool, the X utilities and a window manager for the
# end-to-end tests; the checkers and packaging tools of the install and
# package tests; XScreenSaver, xsecurelock, xset and libXss for the desktop
# tests; socat for a second X server reached under another's name; xinput for a second pair of master devices; pam_wrapper
# and pam_matrix for the login lock's tests; headless sway (with swaybg for its
# background), weston, grim, wtype and swayidle for the Wayland tests.
test_packages=(
    libgtest-dev libgmock-dev libbenchmark-dev libxtst-dev
    xvfb xdotool x11-utils x11-apps x11-xkb-utils x11-xserver-utils openbox
    clang libclang-rt-dev
    libxml2-utils desktop-file-utils groff-base file dpkg-dev lintian
    libxss-dev x11-xserver-utils procps passwd xscreensaver xsecurelock xautolock
    socat xinput
    libpam-wrapper
    sway swaybg weston grim wtype swayidle xkb-data util-linux
)

case "${1-}" in
    "") ;;
    --tests) packages+=("${test_packages[@]}") ;;
    *) echo "usage: tools/setup.sh [--tests]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q >&2
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
