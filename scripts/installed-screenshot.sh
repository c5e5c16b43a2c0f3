#!/usr/bin/env bash
# Installs the build into a prefix of its own, checks that every file lands in its place, and
# starts the installed program on a virtual X display with a program file as its argument:
# the window must open showing that program (title, size and grey cells of the stopped
# program), and its screenshot is kept.
#
# usage: installed-screenshot.sh BUILD_DIR OUT_DIR
#   BUILD_DIR is a configured and built tree; the screenshot goes to OUT_DIR/glimra-installed.png
#   and the window alone to OUT_DIR/glimra-installed-window.png.
# Exit status 77 (skipped) when Xvfb is not installed.
set -euo pipefail

BUILD_DIR=$(cd "$1" && pwd)
OUT_DIR=$2
HERE=$(cd "$(dirname "$0")" && pwd)

# With a sound server of its own the program plays its start-up sound into a null sink instead
# of reporting that it has no sound device.
if [ -z "${PULSE_SERVER:-}" ] && command -v pulseaudio >/dev/null; then
    exec "$HERE/audio-e2e.sh" "$0" "$@"
fi

mkdir -p "$OUT_DIR"
. "$HERE/x11-session.sh"
x11_session_enter GLIMRA_INSTALLED_DISPLAY_READY "$0" "$@"

# ---- the installation ----
PREFIX=$WORK/prefix
cmake --install "$BUILD_DIR" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 || {
    cat "$WORK/install.log" >&2
    fail "cmake --install failed"
}
ID=io.github.glimra.Glimra
for file in bin/glimra bin/glimra-cli share/glimra/presets.dat share/glimra/glimra.html \
    share/applications/$ID.desktop share/mime/packages/$ID.xml share/metainfo/$ID.metainfo.xml \
    share/icons/hicolor/48x48/apps/$ID.png share/icons/hicolor/scalable/apps/$ID.svg; do
    [ -e "$PREFIX/$file" ] || fail "the installation lacks $file"
done
grep -qx "Exec=\"$PREFIX/bin/glimra\" %f" "$PREFIX/share/applications/$ID.desktop" ||
    fail "the desktop entry does not run the installed program: $(grep Exec= "$PREFIX/share/applications/$ID.desktop")"
echo "ok: installed into $PREFIX"

# Settings, desktop files and runtime folder of our own; no start-up warning.
export XDG_CONFIG_HOME=$WORK/config XDG_DATA_HOME=$WORK/data XDG_RUNTIME_DIR=$WORK/runtime
mkdir -p "$XDG_CONFIG_HOME/Kestrel" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# The controller, which opens at start-up, stands in the top left corner, clear of the display.
printf '[Settings]\nSuppressWelcome=1\nControllerX=0\nControllerY=0\n' >"$XDG_CONFIG_HOME/Kestrel/Glimra.conf"

# ---- a program file, from the installed presets, under a name of its own ----
CLI=$PREFIX/bin/glimra-cli
"$CLI" dump --presets "$PREFIX/share/glimra/presets.dat" | python3 -c '
import json, sys
presets = json.load(sys.stdin)["presets"]
# A display without sound: nothing but the light is asked of the machine.
show = next(p for p in presets if p["soundOptions"] == 0)
show["name"] = "Installed Show"
json.dump(show, open(sys.argv[1], "w"))
json.dump({"presets": [show]}, open(sys.argv[2], "w"))
' "$WORK/show.json" "$WORK/expected.json"
mkdir "$WORK/shows"
"$CLI" build "$WORK/show.json" -o "$WORK/shows/installed show.glm"

# A failure after the program started shows what it printed.
fail_with_log() {
    if [ -s "$WORK/glimra.log" ]; then
        sed 's/^/  glimra: /' "$WORK/glimra.log" >&2
    fi
    if ! kill -0 "$GLIMRA_PID" 2>/dev/null; then
        wait "$GLIMRA_PID" 2>/dev/null && echo "  glimra ended with status 0" >&2 ||
            echo "  glimra ended with status $?" >&2
    fi
    fail "$@"
}

# ---- the installed program with the file ----
(cd "$WORK" && exec "$PREFIX/bin/glimra" "shows/installed show.glm" 2>"$WORK/glimra.log") &
GLIMRA_PID=$!
WID=
for _ in $(seq 200); do
    WID=$(xdotool search --onlyvisible --name '^Glimra - Installed Show$' 2>/dev/null | head -1) || true
    [ -n "$WID" ] && break
    # Without a sound device the program first says so in a box of its own: OK it.
    BOX=$(xdotool search --onlyvisible --name '^Glimra$' 2>/dev/null | head -1) || true
    [ -n "$BOX" ] && xdotool windowfocus --sync "$BOX" key Return 2>/dev/null || true
    sleep 0.1
done
if [ -z "$WID" ]; then
    xdotool search --onlyvisible --name '.' getwindowname %@ 2>/dev/null | sed 's/^/  window: /' >&2 || true
    fail_with_log "no window titled 'Glimra - Installed Show' appeared"
fi
eval "$(xdotool getwindowgeometry --shell "$WID")" # X, Y, WIDTH, HEIGHT
SHOT=$OUT_DIR/glimra-installed.png
for _ in $(seq 20); do
    import -window root "$SHOT"
    if python3 "$HERE/screenshot_check.py" stopped "$SHOT" "$WORK/expected.json" "$X" "$Y" "$WIDTH" "$HEIGHT" \
        2>"$WORK/check.txt"; then
        convert "$SHOT" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$OUT_DIR/glimra-installed-window.png"
        echo "ok: the installed program shows 'Installed Show' ($SHOT)"
        exit 0
    fi
    sleep 0.5
done
cat "$WORK/check.txt" >&2
fail_with_log "the screenshot does not show the program ($SHOT)"
