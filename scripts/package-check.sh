#!/usr/bin/env bash
# Checks the Debian package that ./dev.sh package left in the source folder.
#
# usage: package-check.sh runs|validates SOURCE_DIR VERSION BUILD_BIN_DIR
#   runs       unpacks the package into a folder of its own (dpkg-deb -x) and runs the unpacked
#              programs: glimra-cli lists the installed presets as the build's own presets.dat
#              gives them, and glimra tells its version. Every file lies under /usr, no script
#              runs at install or removal, the desktop files name each other by one id, and
#              dpkg installs it into a system root of its own and purges it leaving nothing.
#   validates  desktop-file-validate, appstreamcli validate --no-net and lintian (no errors;
#              its warnings are printed) on what the package installs.
# Exit status 77 (skipped) without dpkg-deb, a validator, or a package of this version; with
# GLIMRA_REQUIRE_PACKAGE=1 (CI, which makes the package first) those fail instead.
set -euo pipefail
MODE=$1
SOURCE_DIR=$2
VERSION=$3
BIN_DIR=$4
ID=io.github.glimra.Glimra

skip() {
    if [ "${GLIMRA_REQUIRE_PACKAGE:-}" = 1 ]; then
        echo "FAIL: $*" >&2
        exit 1
    fi
    echo "SKIP: $*"
    exit 77
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

command -v dpkg-deb >/dev/null || skip "dpkg-deb is not installed"
shopt -s nullglob
packages=("$SOURCE_DIR"/glimra_"$VERSION"_*.deb)
[ ${#packages[@]} -gt 0 ] || skip "no glimra_${VERSION}_*.deb in $SOURCE_DIR (make it with ./dev.sh package)"
[ ${#packages[@]} -eq 1 ] || fail "more than one package of version $VERSION: ${packages[*]}"
DEB=${packages[0]}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

[ "$(dpkg-deb -f "$DEB" Version)" = "$VERSION" ] || fail "$DEB is not of version $VERSION"
ROOT=$WORK/root
dpkg-deb -x "$DEB" "$ROOT"

case "$MODE" in
runs)
    # Nothing outside /usr, and nothing a removal would leave behind: no maintainer scripts
    # that could make files of their own.
    outside=$(dpkg-deb -c "$DEB" | awk '{print $6}' | grep -v -e '^\./$' -e '^\./usr/' || true)
    [ -z "$outside" ] || fail "files outside /usr: $outside"
    dpkg-deb -e "$DEB" "$WORK/control"
    for script in preinst postinst prerm postrm; do
        [ ! -e "$WORK/control/$script" ] || fail "the package has a $script script"
    done
    for file in bin/glimra bin/glimra-cli share/glimra/presets.dat share/glimra/glimra.html \
        share/applications/$ID.desktop share/mime/packages/$ID.xml share/metainfo/$ID.metainfo.xml \
        share/icons/hicolor/scalable/apps/$ID.svg share/man/man1/glimra.1.gz share/man/man1/glimra-cli.1.gz \
        share/doc/glimra/copyright share/doc/glimra/changelog.gz; do
        [ -s "$ROOT/usr/$file" ] || fail "the package lacks /usr/$file"
    done
    for size in 16 22 24 32 48 64 128 256; do
        icon=$ROOT/usr/share/icons/hicolor/${size}x$size/apps/$ID.png
        [ -s "$icon" ] || fail "the package lacks the ${size}x$size icon"
        file "$icon" | grep -q "PNG image data, $size x $size" || fail "$icon is not $size x $size: $(file "$icon")"
    done
    # One id across the desktop files.
    entry=$ROOT/usr/share/applications/$ID.desktop
    grep -qx "Exec=\"/usr/bin/glimra\" %f" "$entry" || fail "the desktop entry runs $(grep Exec= "$entry")"
    grep -qx "Icon=$ID" "$entry" || fail "the desktop entry's icon is $(grep Icon= "$entry")"
    grep -qx "MimeType=application/x-glimra;" "$entry" || fail "the desktop entry opens no program files"
    grep -qF "<icon name=\"$ID\"/>" "$ROOT/usr/share/mime/packages/$ID.xml" || fail "the MIME type names another icon"
    grep -qF "<launchable type=\"desktop-id\">$ID.desktop</launchable>" "$ROOT/usr/share/metainfo/$ID.metainfo.xml" ||
        fail "the metadata launches another desktop entry"
    # One licence, named the same in the software centres' metadata and the package's terms.
    grep -qF "<project_license>GPL-3.0-or-later</project_license>" "$ROOT/usr/share/metainfo/$ID.metainfo.xml" ||
        fail "the metadata names another licence"
    grep -qx "License: GPL-3.0-or-later" "$ROOT/usr/share/doc/glimra/copyright" || fail "the copyright file names another licence"
    # The SoundFont for MIDI music, and the audio libraries the program links.
    depends=$(dpkg-deb -f "$DEB" Depends)
    for needed in "timgm6mb-soundfont | fluid-soundfont-gm" libfluidsynth libportaudio libqt6widgets; do
        [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
    done

    # The unpacked programs run from where they lie and find their data beside their bin/.
    "$ROOT/usr/bin/glimra-cli" list "$ROOT/usr/share/glimra/presets.dat" >"$WORK/installed.txt"
    "$BIN_DIR/glimra-cli" list "$BIN_DIR/presets.dat" >"$WORK/built.txt"
    [ -s "$WORK/installed.txt" ] || fail "glimra-cli list printed no presets"
    diff -u "$WORK/built.txt" "$WORK/installed.txt" || fail "the installed presets differ from the build's"
    version=$(QT_QPA_PLATFORM=offscreen "$ROOT/usr/bin/glimra" --version)
    [ "$version" = "glimra (Glimra) $VERSION" ] || fail "glimra --version printed '$version'"
    zcat "$ROOT/usr/share/man/man1/glimra-cli.1.gz" | grep -q 'render-audio' ||
        fail "the glimra-cli man page does not describe its commands"

    # Installed by dpkg into a system root of its own and purged again, it leaves nothing.
    SYSTEM=$WORK/system
    mkdir -p "$SYSTEM/var/lib/dpkg/updates" "$SYSTEM/var/lib/dpkg/info"
    touch "$SYSTEM/var/lib/dpkg/status"
    dpkg_in_root() {
        dpkg --root="$SYSTEM" --force-not-root --force-depends --force-script-chrootless --log=/dev/null "$@" \
            >>"$WORK/dpkg.log" 2>&1 || {
            cat "$WORK/dpkg.log" >&2
            fail "dpkg $* failed"
        }
    }
    dpkg_in_root --install "$DEB"
    [ -x "$SYSTEM/usr/bin/glimra" ] || fail "dpkg did not install /usr/bin/glimra"
    dpkg_in_root --purge glimra
    left=$(cd "$SYSTEM" && find . -mindepth 1 -not -path './var' -not -path './var/lib' -not -path './var/lib/dpkg*')
    [ -z "$left" ] || fail "purging the package left $left"
    echo "ok: $DEB unpacks and runs"
    ;;
validates)
    for tool in desktop-file-validate appstreamcli lintian; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
    desktop-file-validate "$ROOT/usr/share/applications/$ID.desktop"
    appstreamcli validate --no-net "$ROOT/usr/share/metainfo/$ID.metainfo.xml"
    # Lintian as a user: it refuses to check packages as root unless told it may.
    lintian --allow-root --display-info --tag-display-limit 0 "$DEB" >"$WORK/lintian.txt" 2>&1 || true
    cat "$WORK/lintian.txt"
    if grep -q '^E: ' "$WORK/lintian.txt"; then
        fail "lintian reports errors"
    fi
    echo "ok: $DEB passes desktop-file-validate, appstreamcli and lintian"
    ;;
*)
    fail "unknown mode $MODE"
    ;;
esac
