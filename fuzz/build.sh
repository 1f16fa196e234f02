#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, with AddressSanitizer and UndefinedBehaviorSanitizer,
# into build-fuzz/bin/fuzz_<name>. A long run of one target, new inputs kept apart from the
# seeds (add an input that found a fault to fuzz/corpus/<name>; the large seeds are made in
# build-fuzz/fuzz/large/<name>):
#   mkdir -p /tmp/found && build-fuzz/bin/fuzz_tree_file /tmp/found fuzz/corpus/tree_file \
#       -max_total_time=3600 -jobs=2
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DLINKBAR_FUZZ=ON -DLINKBAR_TESTS=OFF -DLINKBAR_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_tree_file fuzz_address_file \
    fuzz_line_splitter fuzz_open_target fuzz_shortcut_file fuzz_shared_address_file \
    fuzz_bookmark_file fuzz_chromium_bookmarks fuzz_dropped_link
