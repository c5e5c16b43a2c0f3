#!/usr/bin/env bash
# Runs every test of a build tree: ctest, with the offscreen Qt platform.
set -euo pipefail
BUILD_DIR=${1:-build}
JOBS=${2:-2}
export QT_QPA_PLATFORM=offscreen
# For a tree built with GLIMRA_ASAN (other builds ignore these): every report of the address,
# leak or undefined-behaviour sanitizer fails its test, undefined behaviour with its stack.
# Settings already in the environment come last and win.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# Leaks of third-party libraries only, each named with its reason in the file.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/sanitizer/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
cd "$BUILD_DIR"
# In a sanitizer tree, a session bus is named where the environment names none, and none listens
# there. Without any, the bus library's first use forks a helper that looks for a bus for the
# display, from the program's bus thread while other threads run, and the child allocates before
# it starts the helper: the sanitizer's allocator (GCC 12's) is not prepared for a fork, and a
# child forked while another thread held one of its locks waits for ever, and the program with
# it. The plain tree keeps the path without a bus that a session without one takes.
if grep -qE '^GLIMRA_(ASAN|TSAN):BOOL=ON$' CMakeCache.txt && [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] &&
    ! [ -S "${XDG_RUNTIME_DIR:-/nonexistent}/bus" ]; then
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$PWD/no-session-bus"
fi
ctest --output-on-failure -j "$JOBS"
