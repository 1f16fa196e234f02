#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds with the sanitizers and with warnings as
# errors, and runs every test; beside the tests, which mostly wait for their X servers, clang-tidy
# and the Windows syntax check take the idle processor. Any failure fails the script, and each
# step says how long it took. Arguments go to ctest (e.g. -R tst_search, or -LE window).
# LINKBAR_TEST_JOBS sets ctest's slots (default: 2 per processor; a real-window test takes two).
set -euo pipefail
cd "$(dirname "$0")"

step_start=$SECONDS
step() {
    echo "== $1 ($((SECONDS - step_start)) s)"
    step_start=$SECONDS
}

# What the build needs first; what only the tests and checks need is installed while it builds
# (on a fresh machine that is most of the packages: a minute and a half, hidden behind the build).
scripts/install-deps.sh build
step "packages for the build"
packages_log=$(mktemp)
packages=""
# A step that fails before the install ends leaves no apt-get running behind the script.
trap 'if [[ -n $packages ]]; then wait "$packages" || true; fi; rm -f "$packages_log"' EXIT
scripts/install-deps.sh test >"$packages_log" 2>&1 &
packages=$!
scripts/check-style.sh
step "format"
# Ninja: its check of an up-to-date tree (the package test's install runs one) takes a moment,
# where Make's takes minutes; a folder Make configured is set up anew.
if [[ -f build-test/CMakeCache.txt ]] &&
    ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' build-test/CMakeCache.txt; then
    rm -rf build-test
fi
# Line tables are all the sanitizers' reports need, and build in half the time of full debug
# information.
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DLINKBAR_SANITIZE=ON \
    -DLINKBAR_WERROR=ON >/dev/null
built=0
cmake --build build-test -j"$(nproc)" || built=$?
step "build"
installed=0
wait "$packages" || installed=$?
packages=""
cat "$packages_log"
if ((installed != 0)); then
    echo "test.sh: installing the test packages failed" >&2
    exit "$installed"
fi
step "packages for the tests, after the build"
if ((built != 0)); then
    exit "$built"
fi

# The two checks that only compile run at the lowest priority, so the tests' programs never wait
# for them; their output is shown when they end.
nice -n 19 scripts/check-windows.sh build-test >build-test/check-windows.log 2>&1 &
windows=$!
nice -n 19 scripts/check-style.sh build-test >build-test/check-tidy.log 2>&1 &
tidy=$!

status=0
(cd build-test && ctest --output-on-failure -j"${LINKBAR_TEST_JOBS:-$((2 * $(nproc)))}" "$@") ||
    status=1
step "tests"
for check in windows tidy; do
    if ! wait "${!check}"; then
        status=1
    fi
    cat "build-test/check-$check.log"
done
step "clang-tidy and the Windows check, after the tests"
exit "$status"
