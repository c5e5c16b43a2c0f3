#!/usr/bin/env bash
# Runs every test of a build tree: ctest, with the offscreen Qt platform.
set -euo pipefail
BUILD_DIR=${1:-build}
JOBS=${2:-2}
export QT_QPA_PLATFORM=offscreen
cd "$BUILD_DIR"
ctest --output-on-failure -j "$JOBS"
