#!/usr/bin/env bash
# Installs what building, running and testing Scurrimps needs, from Debian's
# packages, and only what is missing. Safe to run again.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    libx11-dev libxext-dev libxft-dev libfontconfig-dev fonts-dejavu-core libxrandr-dev
    libxinerama-dev
    libgif-dev
    libgtest-dev libgmock-dev libbenchmark-dev libxtst-dev
    xvfb xdotool x11-utils x11-apps x11-xkb-utils x11-xserver-utils openbox
    clang libclang-rt-dev
)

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
