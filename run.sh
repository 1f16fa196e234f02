#!/usr/bin/env bash
# Installs what is missing, builds, and starts the side bar.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DLINKBAR_TESTS=OFF -DLINKBAR_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)"
# The bar built here keeps its data in build/bin/; with none there yet it starts on a sample book.
scripts/sample-book.sh build/bin

if [[ -z "${DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "linkbar: no display found (DISPLAY is not set; on a Wayland session XWayland is needed)." >&2
    echo "The program is built in build/bin/linkbar. To run it without a screen, use" >&2
    echo "    xvfb-run -a build/bin/linkbar" >&2
    exit 1
fi
exec build/bin/linkbar "$@"
