#!/usr/bin/env bash
# Glimra's two everyday commands on Debian or Ubuntu:
#   ./dev.sh start   install what is missing, build, and start the program
#   ./dev.sh test    install what is missing, build, and run every test of the tree it builds
#   ./dev.sh build   install what is missing and build only
#   ./dev.sh package install what is missing and make the Debian package glimra_<version>_<arch>.deb
#                    here, from a Release tree with Debian's hardening flags: build-package/
#                    (without tests or benchmarks) unless GLIMRA_BUILD_DIR names another
# GLIMRA_BUILD_DIR (default build) and GLIMRA_BUILD_TYPE (default RelWithDebInfo) choose the
# build tree and its type; GLIMRA_HARDENED=1 adds Debian's hardening flags and the /usr prefix (the
# package's tree; CI builds, tests and packages one such tree); GLIMRA_ASAN=1 makes it a build with
# the address and undefined-behaviour sanitizers (without the benchmarks), which tests/run-all.sh
# runs with their settings.
set -euo pipefail
cd "$(dirname "$0")"

BUILD_DIR=${GLIMRA_BUILD_DIR:-build}
JOBS=${GLIMRA_JOBS:-2}

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang-format
  qt6-base-dev libgl-dev libfontconfig-dev
  portaudio19-dev libvorbis-dev libfluidsynth-dev timgm6mb-soundfont
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-apps imagemagick xdotool python3 pulseaudio pulseaudio-utils libasound2-plugins vorbis-tools
  libxcb-damage0-dev
  dpkg-dev file help2man librsvg2-bin desktop-file-utils appstream lintian
)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
}

# Extra configure arguments of the tree being built (package() adds its own).
CONFIGURE_EXTRA=()

build() {
  local args=(-DCMAKE_BUILD_TYPE="${GLIMRA_BUILD_TYPE:-RelWithDebInfo}" -DGLIMRA_WERROR=ON)
  if [ "${GLIMRA_ASAN:-0}" = 1 ]; then
    args+=(-DGLIMRA_ASAN=ON -DGLIMRA_BENCH=OFF)
  fi
  if [ "${GLIMRA_HARDENED:-0}" = 1 ]; then
    local cppflags
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    cppflags=$(dpkg-buildflags --get CPPFLAGS)
    args+=(-DCMAKE_INSTALL_PREFIX=/usr
      "-DCMAKE_C_FLAGS=$(dpkg-buildflags --get CFLAGS) $cppflags"
      "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CXXFLAGS) $cppflags"
      "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)")
  fi
  cmake -S . -B "$BUILD_DIR" -G Ninja "${args[@]}" "${CONFIGURE_EXTRA[@]}"
  cmake --build "$BUILD_DIR" -j "$JOBS"
}

# The package is made from a hardened Release tree (warnings as errors, as in every build of ours),
# installed under /usr by CPack. Its own tree builds neither tests nor benchmarks; a tree named by
# GLIMRA_BUILD_DIR is packaged as it is configured, so that CI tests the very build it packages.
package() {
  if [ -z "${GLIMRA_BUILD_DIR:-}" ]; then
    BUILD_DIR=build-package
    CONFIGURE_EXTRA=(-DGLIMRA_TESTS=OFF -DGLIMRA_BENCH=OFF)
  fi
  GLIMRA_BUILD_TYPE=Release GLIMRA_HARDENED=1 build
  rm -f "$BUILD_DIR"/glimra_*.deb
  (cd "$BUILD_DIR" && cpack -G DEB)
  rm -f glimra_*.deb
  cp "$BUILD_DIR"/glimra_*.deb .
  ls -l glimra_*.deb
}

case "${1:-}" in
  start)
    install_missing
    build
    if [ -x "$BUILD_DIR/bin/glimra" ]; then
      exec "$BUILD_DIR/bin/glimra" "${@:2}"
    fi
    exec "$BUILD_DIR/bin/glimra-cli" list "$BUILD_DIR/bin/presets.dat"
    ;;
  test)
    install_missing
    build
    exec tests/run-all.sh "$BUILD_DIR" "$JOBS"
    ;;
  build)
    install_missing
    build
    ;;
  package)
    install_missing
    package
    ;;
  *)
    echo "usage: $0 start|test|build|package" >&2
    exit 2
    ;;
esac
