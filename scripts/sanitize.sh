#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in ./build-asan (apart from ./build) and runs
# the tests there. Not part of CI: a full build that takes a while.
#   scripts/sanitize.sh [ctest arguments...]   e.g. scripts/sanitize.sh -R tst_csv
# JOBS sets the build's parallel jobs (default 2); TARGETS, when set, builds
# only these targets (e.g. TARGETS="tst_csv tst_document"; then name the
# same tests to ctest with -R).
set -euo pipefail
cd "$(dirname "$0")/.."

SAN="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
LAUNCHER=()
if command -v ccache >/dev/null; then LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTH_BUILD_BENCH=OFF \
    "-DCMAKE_CXX_FLAGS=$SAN" \
    "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" \
    "${LAUNCHER[@]}"
if [ -n "${TARGETS:-}" ]; then
    # shellcheck disable=SC2086
    cmake --build build-asan -j "${JOBS:-2}" --target $TARGETS
else
    cmake --build build-asan -j "${JOBS:-2}"
fi

# Qt and the libraries under it keep some memory to the end of the process;
# leaks are not looked for (set ASAN_OPTIONS to do so).
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
cd build-asan
ctest --output-on-failure "$@"
