#!/usr/bin/env bash
# Fails on a formatting slip (the committed .clang-format) or, given a build folder with
# compile_commands.json, on a clang-tidy finding (the committed .clang-tidy) in the program's
# sources.
# Usage: scripts/check-style.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t sources < <(find src tests bench fuzz -name '*.cpp' -o -name '*.h' 2>/dev/null | sort)
clang-format --dry-run -Werror "${sources[@]}"

if [[ -n "${1:-}" ]]; then
    # clang-tidy reads each source as written: without the precompiled header that GCC's commands
    # force in (a GCC one, which clang cannot read).
    tidy=$(mktemp -d)
    trap 'rm -rf "$tidy"' EXIT
    sed -E 's# -Winvalid-pch -include [^ ]*cmake_pch\.hxx##g' "$1/compile_commands.json" \
        >"$tidy/compile_commands.json"
    # A library's sources are read as one file (the headers they share are checked once).
    python3 scripts/tidy-sources.py "$PWD/.clang-tidy" "$tidy" "$PWD/src" "$tidy/units" "$(nproc)" \
        >"$1/clang-tidy.log" 2>&1 || {
        grep -E 'warning:|error:' "$1/clang-tidy.log" >&2 || cat "$1/clang-tidy.log" >&2
        echo "clang-tidy found problems (full output in $1/clang-tidy.log)" >&2
        exit 1
    }
    # Sources that had to be read one by one say so.
    grep '^clang-tidy:' "$1/clang-tidy.log" >&2 || true
fi
