#!/usr/bin/env bash
# Shows the Welcome and About boxes of the real program on a virtual 1280 x 800 X display at
# the scale factors 1, 1.5 and 2 (QT_SCALE_FACTOR) and checks that each box lies wholly on
# the screen. The screenshots of the boxes are kept as OUT_DIR/welcome-SCALE.png and
# OUT_DIR/about-SCALE.png.
#
# usage: dialogs-scale-screenshot.sh BIN_DIR OUT_DIR
#   BIN_DIR holds glimra and presets.dat.
# Exit status 77 (skipped) when Xvfb is not installed.
set -euo pipefail

BIN_DIR=$(cd "$1" && pwd)
OUT_DIR=$2
HERE=$(cd "$(dirname "$0")" && pwd)
SCREEN_WIDTH=1280
SCREEN_HEIGHT=800

mkdir -p "$OUT_DIR"
export X11_SESSION_SCREEN=${SCREEN_WIDTH}x${SCREEN_HEIGHT}x24
. "$HERE/x11-session.sh"
x11_session_enter GLIMRA_SCALE_DISPLAY_READY "$0" "$@"

export XDG_DATA_HOME=$WORK/data

# The id of the first visible window whose name matches $1, waiting up to 20 s.
wait_window() {
    local id
    id=$(timeout 20 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -1) || true
    [ -n "$id" ] || return 1
    echo "$id"
}

# Waits until window $1 is gone, up to 10 s.
wait_gone() {
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name "$2" 2>/dev/null | grep -qx "$1" || return 0
        sleep 0.1
    done
    return 1
}

# Checks that window $1 (named $2) lies on the screen and keeps its screenshot as $3.
check_box() {
    local id=$1 name=$2 shot=$3 X Y WIDTH HEIGHT SCREEN
    # Let it settle at its final size before measuring.
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$id")"
    import -window root "$WORK/root.png"
    convert "$WORK/root.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$shot"
    [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le $SCREEN_WIDTH ] &&
        [ $((Y + HEIGHT)) -le $SCREEN_HEIGHT ] ||
        fail "at scale $SCALE the $name box ($WIDTH x $HEIGHT at $X, $Y) does not fit the ${SCREEN_WIDTH} x ${SCREEN_HEIGHT} screen ($shot)"
    echo "ok: $name at scale $SCALE, $WIDTH x $HEIGHT at ($X, $Y)"
}

for SCALE in 1 1.5 2; do
    # Settings of our own for each start, without the setting that switches the Welcome box off;
    # the controller stays out of the way in the top left corner.
    export XDG_CONFIG_HOME=$WORK/config-$SCALE
    export XDG_RUNTIME_DIR=$WORK/runtime-$SCALE
    mkdir -p "$XDG_CONFIG_HOME/Kestrel" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    printf '[Settings]\nControllerX=0\nControllerY=0\n' >"$XDG_CONFIG_HOME/Kestrel/Glimra.conf"

    QT_SCALE_FACTOR=$SCALE "$BIN_DIR/glimra" &
    GLIMRA_PID=$!
    WELCOME=$(wait_window '^Welcome$') || fail "at scale $SCALE the Welcome box did not appear"
    check_box "$WELCOME" Welcome "$OUT_DIR/welcome-$SCALE.png"
    # There is no window manager: give the box the keyboard focus directly. Enter continues.
    xdotool windowfocus --sync "$WELCOME" key Return
    MAIN=$(wait_window '^Glimra - ') || fail "at scale $SCALE the main window did not appear after Continue"
    sleep 0.5
    xdotool windowfocus --sync "$MAIN"
    xdotool key --delay 200 alt+h a
    ABOUT=$(wait_window '^About Glimra$') || fail "at scale $SCALE Help > About did not open the About box"
    check_box "$ABOUT" About "$OUT_DIR/about-$SCALE.png"
    xdotool windowfocus --sync "$ABOUT" key Return
    wait_gone "$ABOUT" '^About Glimra$' || fail "at scale $SCALE the About box did not close with Enter"
    kill "$GLIMRA_PID"
    wait "$GLIMRA_PID" 2>/dev/null || true
    GLIMRA_PID=
done
