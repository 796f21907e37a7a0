#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing よみばん need,
# and only those that are missing, so a second run costs next to nothing.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config clang-format clang-tidy
    clang libclang-rt-14-dev
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-ipafont-gothic fonts-noto-cjk
    xvfb xauth xdotool x11-utils imagemagick libx11-dev libxtst-dev util-linux
    qt6-svg-dev qt6-translations-l10n qt6-base-private-dev
    dpkg-dev file lintian zip
    desktop-file-utils shared-mime-info xdg-utils libglib2.0-bin appstream
    qt6-websockets-dev libqrcodegencpp-dev chromium python3-websocket curl nodejs
    g++-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix googletest wine wine64
    emscripten webkit2gtk-driver
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Run as root or install sudo to install: ${missing[*]}" >&2; exit 1; }
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
