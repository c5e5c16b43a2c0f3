#!/usr/bin/env bash
# Plays the real program on a virtual X display and checks its screenshots:
#   1. the first preset, Control > Play by keyboard (Alt+C, P): every cell coloured;
#   2. Control > Stop (Alt+C, S): every cell box plain grey (128, 128, 128);
#   3. File > Exit (Alt+F, X) ends the program with status 0;
#   4. the program copied to a folder without presets.dat shows two warnings (the file's
#      message, then the presets message) and ends with a non-zero status.
#
# usage: screenshot-check.sh BIN_DIR OUT_DIR [INSTALLED_DATA_DIR]
#   BIN_DIR holds glimra, glimra-cli and presets.dat; the screenshots go to OUT_DIR.
#   INSTALLED_DATA_DIR is where an installed presets.dat would be; step 4 is left out when
#   one is there, because the program would then find it.
# Exit status 77 (skipped) when Xvfb is not installed.
set -euo pipefail

BIN_DIR=$(cd "$1" && pwd)
OUT_DIR=$2
DATA_DIR=${3:-}
HERE=$(cd "$(dirname "$0")" && pwd)

mkdir -p "$OUT_DIR"
. "$HERE/x11-session.sh"
x11_session_enter GLIMRA_SCREENSHOT_DISPLAY_READY "$0" "$@"

# Settings of our own, so that nothing of the user's (nor a start-up warning) gets in the way.
export XDG_CONFIG_HOME=$WORK/config
mkdir -p "$XDG_CONFIG_HOME/Kestrel"
# The controller, which opens at start-up, stands in the top left corner, clear of the display.
printf '[Settings]\nSuppressWelcome=1\nControllerX=0\nControllerY=0\n' >"$XDG_CONFIG_HOME/Kestrel/Glimra.conf"
# The desktop files the program writes for the user, and its single-instance marker, too.
export XDG_DATA_HOME=$WORK/data
export XDG_RUNTIME_DIR=$WORK/runtime
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

"$BIN_DIR/glimra-cli" dump --presets "$BIN_DIR/presets.dat" >"$WORK/presets.json"


# The id of the first visible window named Glimra (a message box) or "Glimra - NAME" (the main
# window), waiting up to 20 s.
wait_window() {
    local id
    id=$(timeout 20 xdotool search --sync --onlyvisible --name '^Glimra( - .*)?$' 2>/dev/null | head -1) || true
    [ -n "$id" ] || return 1
    echo "$id"
}

# Waits up to 10 s for process $1 to end; its exit status in WAIT_STATUS.
wait_exit() {
    local pid=$1
    for _ in $(seq 100); do
        if ! kill -0 "$pid" 2>/dev/null; then
            WAIT_STATUS=0
            wait "$pid" || WAIT_STATUS=$?
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Takes screenshots until the checker accepts one for state $1 (up to about 10 s), keeping the
# last one as OUT_DIR/glimra-$1.png and the window's part as OUT_DIR/glimra-$1-window.png.
check_state() {
    local state=$1 shot="$OUT_DIR/glimra-$1.png"
    for _ in $(seq 20); do
        import -window root "$shot"
        if python3 "$HERE/screenshot_check.py" "$state" "$shot" "$WORK/presets.json" \
            "$X" "$Y" "$WIDTH" "$HEIGHT" 2>"$WORK/check.txt"; then
            convert "$shot" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$OUT_DIR/glimra-$state-window.png"
            echo "ok: $state"
            return 0
        fi
        sleep 0.5
    done
    cat "$WORK/check.txt" >&2
    fail "the screenshot does not show the $state state ($shot)"
}

# ---- 1 to 3: the program with its presets ----
"$BIN_DIR/glimra" &
GLIMRA_PID=$!
WID=$(wait_window) || fail "the main window did not appear"
eval "$(xdotool getwindowgeometry --shell "$WID")" # X, Y, WIDTH, HEIGHT
# There is no window manager: give the window the keyboard focus directly.
xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
xdotool windowfocus --sync "$WID"
sleep 0.5
check_state stopped

xdotool key --delay 200 alt+c p
check_state playing

xdotool key --delay 200 alt+c s
check_state stopped

xdotool key --delay 200 alt+f x
wait_exit "$GLIMRA_PID" || fail "File > Exit did not end the program"
GLIMRA_PID=
[ "$WAIT_STATUS" -eq 0 ] || fail "File > Exit ended the program with status $WAIT_STATUS"
echo "ok: exit"

# ---- 4: no presets.dat ----
if [ -n "$DATA_DIR" ] && [ -e "$DATA_DIR/presets.dat" ]; then
    echo "note: an installed $DATA_DIR/presets.dat exists; the missing-presets check is left out"
    exit 0
fi
mkdir "$WORK/bare"
cp "$BIN_DIR/glimra" "$WORK/bare/"
"$WORK/bare/glimra" &
GLIMRA_PID=$!
boxes=0
while kill -0 "$GLIMRA_PID" 2>/dev/null && [ "$boxes" -lt 5 ]; do
    BOX=$(wait_window) || break
    boxes=$((boxes + 1))
    xdotool windowfocus --sync "$BOX" key Return
    # Wait for that box to go before looking for the next one.
    for _ in $(seq 50); do
        xdotool getwindowname "$BOX" >/dev/null 2>&1 || break
        xdotool search --onlyvisible --name '^Glimra$' 2>/dev/null | grep -qx "$BOX" || break
        sleep 0.1
    done
done
wait_exit "$GLIMRA_PID" || fail "without presets.dat the program did not end"
GLIMRA_PID=
[ "$WAIT_STATUS" -ne 0 ] || fail "without presets.dat the program ended with status 0"
[ "$boxes" -eq 2 ] || fail "without presets.dat the program showed $boxes message boxes, not 2"
echo "ok: missing presets.dat (2 warnings, status $WAIT_STATUS)"
