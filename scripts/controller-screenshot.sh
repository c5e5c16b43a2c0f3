#!/usr/bin/env bash
# Plays the first preset on a virtual X display with the controller beside the main window
# and checks the screenshots:
#   1. the controller opens at start-up where the settings place it, beside the main window;
#   2. Control > Play by keyboard (Alt+C, P): every cell of the display is coloured, the
#      controller shows its play, pause and stop pictures, and its clock moves on while the
#      program plays;
#   3. a left click in the display hides the controller and a second one shows it again.
# The screenshot of step 2 is kept as OUT_DIR/glimra-controller.png.
#
# usage: controller-screenshot.sh BIN_DIR OUT_DIR
#   BIN_DIR holds glimra, glimra-cli and presets.dat.
# Exit status 77 (skipped) when Xvfb is not installed.
set -euo pipefail

BIN_DIR=$(cd "$1" && pwd)
OUT_DIR=$2
HERE=$(cd "$(dirname "$0")" && pwd)

mkdir -p "$OUT_DIR"
. "$HERE/x11-session.sh"
x11_session_enter GLIMRA_CONTROLLER_DISPLAY_READY "$0" "$@"


"$BIN_DIR/glimra-cli" dump --presets "$BIN_DIR/presets.dat" >"$WORK/presets.json"
# The main window at (40, 60); the controller 24 pixels to the right of it (the first preset
# decides the main window's width: its view, and no window manager adds a border).
FRAME_X=40
FRAME_Y=60
VIEW_WIDTH=$(python3 -c 'import json,sys; p=json.load(open(sys.argv[1]))["presets"][0]; print(p["columns"]*p["cellWidth"]+2)' "$WORK/presets.json")
CONTROLLER_X=$((FRAME_X + VIEW_WIDTH + 24))
CONTROLLER_Y=$FRAME_Y

# Settings of our own, so that nothing of the user's (nor a start-up warning) gets in the way.
export XDG_CONFIG_HOME=$WORK/config
mkdir -p "$XDG_CONFIG_HOME/Kestrel"
cat >"$XDG_CONFIG_HOME/Kestrel/Glimra.conf" <<SETTINGS
[Settings]
SuppressWelcome=1
frame.x=$FRAME_X
frame.y=$FRAME_Y
ControllerX=$CONTROLLER_X
ControllerY=$CONTROLLER_Y
SETTINGS

# The id of the first visible window whose name matches $1, waiting up to 20 s.
wait_window() {
    local id
    id=$(timeout 20 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -1) || true
    [ -n "$id" ] || return 1
    echo "$id"
}

# Shell variables X, Y, WIDTH, HEIGHT of window $2, prefixed with $1.
geometry() {
    xdotool getwindowgeometry --shell "$2" | sed -n "s/^\(X\|Y\|WIDTH\|HEIGHT\)=/$1\1=/p"
}

check() {
    python3 "$HERE/controller_screenshot_check.py" "$@" "$WORK/presets.json" \
        "$MAIN_X" "$MAIN_Y" "$MAIN_WIDTH" "$MAIN_HEIGHT" "$CTRL_X" "$CTRL_Y" "$CTRL_WIDTH" "$CTRL_HEIGHT"
}

"$BIN_DIR/glimra" &
GLIMRA_PID=$!
MAIN=$(wait_window '^Glimra - ') || fail "the main window did not appear"
CTRL=$(wait_window '^Glimra controller$') || fail "the controller did not appear at start-up"
sleep 1
eval "$(geometry MAIN_ "$MAIN")"
eval "$(geometry CTRL_ "$CTRL")"
[ "$CTRL_X" -eq "$CONTROLLER_X" ] && [ "$CTRL_Y" -eq "$CONTROLLER_Y" ] ||
    fail "the controller opened at ($CTRL_X, $CTRL_Y), not at the stored ($CONTROLLER_X, $CONTROLLER_Y)"
[ "$CTRL_X" -ge $((MAIN_X + MAIN_WIDTH)) ] || fail "the controller covers the main window"
echo "ok: controller beside the main window"

# There is no window manager: give the main window the keyboard focus directly.
xdotool mousemove --sync $((MAIN_X + 2)) $((MAIN_Y + 2))
xdotool windowfocus --sync "$MAIN"
sleep 0.3
xdotool key --delay 200 alt+c p

# Playing: the display is coloured and the controller's clock moves on between two shots.
SHOT="$OUT_DIR/glimra-controller.png"
ok=
for _ in $(seq 10); do
    sleep 1.5
    import -window root "$WORK/first.png"
    sleep 1.6
    import -window root "$SHOT"
    if check playing "$WORK/first.png" "$SHOT" 2>"$WORK/check.txt"; then
        ok=1
        break
    fi
done
[ -n "$ok" ] || { cat "$WORK/check.txt" >&2; fail "the screenshots do not show the program playing beside its controller ($SHOT)"; }
echo "ok: playing, with the controller's clock running"

# A click in the display hides the controller; a second shows it again, still playing.
xdotool mousemove --sync $((MAIN_X + MAIN_WIDTH / 2)) $((MAIN_Y + MAIN_HEIGHT - 10)) click 1
sleep 1
if xdotool search --onlyvisible --name '^Glimra controller$' >/dev/null 2>&1; then
    fail "a click in the display did not hide the controller"
fi
xdotool click 1
CTRL=$(wait_window '^Glimra controller$') || fail "a second click did not show the controller again"
sleep 1
eval "$(geometry CTRL_ "$CTRL")"
[ "$CTRL_X" -eq "$CONTROLLER_X" ] && [ "$CTRL_Y" -eq "$CONTROLLER_Y" ] ||
    fail "shown again, the controller stands at ($CTRL_X, $CTRL_Y), not where it was hidden"
import -window root "$WORK/again.png"
sleep 1.6
import -window root "$WORK/again2.png"
check playing "$WORK/again.png" "$WORK/again2.png" || fail "shown again, the controller does not follow the playing program"
echo "ok: a click hides and shows the controller"

kill "$GLIMRA_PID"
wait "$GLIMRA_PID" 2>/dev/null || true
GLIMRA_PID=
