#!/usr/bin/env bash
# Installs what is missing, checks the formatting and that the Windows sources compile, builds with
# the sanitizers and with warnings as errors, runs clang-tidy, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh test
scripts/check-style.sh
scripts/check-windows.sh
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DLINKBAR_SANITIZE=ON -DLINKBAR_WERROR=ON >/dev/null
cmake --build build-test -j"$(nproc)"
scripts/check-style.sh build-test
cd build-test
ctest --output-on-failure "$@"
