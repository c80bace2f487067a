#!/usr/bin/env bash
# Installs what building and running Scurrimps needs, from Debian's packages,
# and only what is missing. With --tests it also installs what the tests and
# benchmarks need, and makes the Debian 13 root that the tests run in too
# (tools/debian13_root.sh), where this same script installs them again. A
# package that this system's apt does not offer (Debian 13 has no xautolock)
# is left out, with a line saying so. Safe to run again.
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

# Inside the Debian 13 root itself no root is made.
in_test_root=0
[ -e /etc/scurrimps-test-root ] && in_test_root=1
tests=0
case "${1-}" in
    "") ;;
    --tests)
        tests=1
        packages+=("${test_packages[@]}")
        # debootstrap makes the Debian 13 root; in it, the Wayland tests run
        # on labwc too, with wlr-randr and wlrctl where sway has swaymsg,
        # and swaylock is the measure of the lock's cost
        if [ "$in_test_root" = 1 ]; then
            packages+=(labwc wlr-randr wlrctl swaylock)
        else
            packages+=(debootstrap)
        fi
        ;;
    *) echo "usage: tools/setup.sh [--tests]" >&2; exit 2 ;;
esac

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
offered() { apt-get install -s -q --no-install-recommends "$1" >/dev/null 2>&1; }

missing=()
for p in "${packages[@]}"; do
    installed "$p" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    # apt's lists are fetched afresh for a package they offer, or when there
    # are none; a package that lists already fetched do not offer is left
    # out without fetching them again on every run
    update=0
    compgen -G '/var/lib/apt/lists/*_Packages*' >/dev/null || update=1
    for p in "${missing[@]}"; do
        offered "$p" && update=1
    done
    [ "$update" = 0 ] || "${sudo[@]}" apt-get update -q >&2
    wanted=()
    for p in "${missing[@]}"; do
        if offered "$p"; then
            wanted+=("$p")
        else
            echo "Left out: $p (this system's apt offers no such package)" >&2
        fi
    done
    if [ ${#wanted[@]} -gt 0 ]; then
        echo "Installing: ${wanted[*]}" >&2
        "${sudo[@]}" apt-get install -y -q --no-install-recommends "${wanted[@]}" >&2
    fi
fi

if [ "$tests" = 1 ] && [ "$in_test_root" = 0 ]; then
    "$(dirname "$0")/debian13_root.sh" make
fi
