#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, and only those missing.
# Usage: scripts/install-deps.sh [build|test]
#   (none)  what building and running the program needs
#   build   and what the test build needs before its tests: Ninja and clang-format
#   test    and everything the tests and checks need (X servers, window managers, clang-tidy, the
#           Windows cross compiler): test.sh installs these while it builds
set -euo pipefail

packages=(g++ cmake make qt6-base-dev libqt6sql6-sqlite libxcb1-dev fonts-wqy-microhei unicode-data
          bzip2)
if [[ "${1:-}" == "build" || "${1:-}" == "test" ]]; then
    packages+=(ninja-build clang-format)
fi
if [[ "${1:-}" == "test" ]]; then
    packages+=(xvfb xauth x11-utils x11-xserver-utils xdotool imagemagick openbox metacity
               xfwm4 kwin-x11 dbus dbus-x11 libglib2.0-bin
               desktop-file-utils appstream dpkg-dev file clang-tidy
               g++-mingw-w64-x86-64-posix)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
