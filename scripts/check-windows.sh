#!/usr/bin/env bash
# Compiles, syntax only, every source the Windows build compiles, with Debian's mingw-w64 cross
# compiler against the Linux Qt headers (the package sources hold no Qt for Windows). It catches
# what a Windows compiler rejects in our own code: an include order, a declaration the Windows
# headers lack, a warning. It does not link or run anything, and checks nothing of Qt's own
# Windows side.
# Usage: scripts/check-windows.sh BUILD_DIR (a built tree: it holds the generated pinyin table)
set -euo pipefail
cd "$(dirname "$0")/.."

compiler=x86_64-w64-mingw32-g++-posix
qt=/usr/include/x86_64-linux-gnu/qt6

# What CMake compiles for Windows: every source under src/ but the Linux platform folder and the
# icon writer, which only the Linux install uses (data/CMakeLists.txt), and the pinyin table's
# generator, which runs on the machine that builds.
mapfile -t sources < <(find src -name '*.cpp' ! -path 'src/platform/linux/*' \
    ! -path 'src/app/write_icons.cpp' ! -path 'src/search/PinyinTableGenerator.cpp' | sort)
build=${1:?usage: scripts/check-windows.sh BUILD_DIR}

flags=(-fsyntax-only -std=c++17 -Wall -Wextra -Wshadow -Wconversion -Wold-style-cast
    -Wnon-virtual-dtor -Woverloaded-virtual -Werror -Isrc -I"$build/src/search")
for module in "" QtCore QtGui QtWidgets QtNetwork QtSql QtDBus; do
    flags+=(-isystem "$qt/$module")
done
# The definitions the targets get from CMake (quotes escaped for the response files below); the
# libraries spell out every text conversion.
flags+=('-DLINKBAR_APP_ID=\"org.example.linkbar\"' '-DLINKBAR_VERSION=\"0\"'
    '-DLINKBAR_HELP_FROM_PROGRAM=\"../share/linkbar/help\"')
strict=(-DQT_NO_CAST_FROM_ASCII -DQT_NO_CAST_TO_ASCII -DQT_NO_CAST_FROM_BYTEARRAY)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%s\n' "${flags[@]}" >"$work/app"
printf '%s\n' "${flags[@]}" "${strict[@]}" >"$work/libraries"

# The same precompiled headers as the build's (cmake/Precompiled.cmake, whose lists are read
# here): one for the core libraries, one for the widgets library; the program's own sources take
# none, as in the build.
pch_headers() {
    sed -n "/^set(linkbar_pch_$1_headers/,/)/p" cmake/Precompiled.cmake | grep -o '<[A-Za-z_]*>'
}
mkdir "$work/core" "$work/widgets"
pch_headers core | sed 's/^/#include /' >"$work/core/pch.h"
{
    pch_headers core
    pch_headers widgets
} | sed 's/^/#include /' >"$work/widgets/pch.h"
for kind in core widgets; do
    echo "@$work/libraries -x c++-header $work/$kind/pch.h -o $work/$kind/pch.h.gch"
done | xargs -P"$(nproc)" -L1 "$compiler" || {
    echo "Windows syntax check: the precompiled headers failed (compiler: $compiler)" >&2
    exit 1
}

# Sources compiled with the same options are compiled as one file, which reads the headers they
# share once. Sources that cannot be read together (two define the same name in an anonymous
# namespace) are compiled a folder at a time, and a folder that still cannot be read as one source
# by source; the check says so.
options_for() {
    if [[ $1 == src/app/* ]]; then
        echo "@$work/app"
    elif [[ $1 == src/ui/* ]]; then
        echo "@$work/libraries -Winvalid-pch -include $work/widgets/pch.h"
    else
        echo "@$work/libraries -Winvalid-pch -include $work/core/pch.h"
    fi
}
# check_sources LIST OPTIONS...: compiles the sources LIST names (one a line).
check_sources() {
    local list=$1
    shift
    if (($(wc -l <"$list") == 1)); then
        "$compiler" "$@" "$(cat "$list")"
        return
    fi
    local unit=${list%.list}.cpp
    sed "s|.*|#include \"$PWD/&\"|" "$list" >"$unit"
    "$compiler" "$@" "$unit" 2>/dev/null && return 0
    local status=0 part folder
    mapfile -t folders < <(xargs -n1 dirname <"$list" | sort -u)
    if ((${#folders[@]} > 1)); then
        echo "Windows syntax check: the sources of ${folders[*]} do not compile as one file;" \
            "compiling a folder at a time" >&2
        for folder in "${folders[@]}"; do
            part=${list%.list}_${folder//\//_}.list
            grep "^$folder/[^/]*$" "$list" >"$part"
            check_sources "$part" "$@" || status=1
        done
    else
        echo "Windows syntax check: the sources of ${folders[0]} do not compile as one file;" \
            "compiling them one by one" >&2
        while read -r part; do
            "$compiler" "$@" "$part" || status=1
        done <"$list"
    fi
    return "$status"
}
export -f check_sources
export compiler work
mkdir "$work/units"
for source in "${sources[@]}"; do
    options=$(options_for "$source")
    echo "$source" >>"$work/units/${options//[^a-z]/_}.list"
done
# The largest first, so that the last to end is a small one.
for list in $(wc -l "$work"/units/*.list | sort -rn | awk '$2 != "total" { print $2 }'); do
    echo "$list $(options_for "$(head -1 "$list")")"
done | xargs -P"$(nproc)" -L1 bash -c 'check_sources "$@"' _ || {
    echo "Windows syntax check failed (compiler: $compiler)" >&2
    exit 1
}
echo "Windows syntax check passed: ${#sources[@]} sources"
