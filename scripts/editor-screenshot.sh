#!/usr/bin/env bash
# Opens the program editor of the real program on a virtual X display and keeps two
# screenshots of the Edit Program dialog:
#   1. OUT_DIR/glimra-edit-program.png: File > Edit... by keyboard on the first preset; three
#      cells of the top row are taken from the outer ring by clicks in the preview and given,
#      by clicks again, to the centre pattern chosen in the pattern list;
#   2. OUT_DIR/glimra-edit-envelope.png: "Flicker Rate" chosen in the envelope area and a time
#      range selected by dragging the mouse across the graph.
# Each screenshot is taken once the screen shows what it claims: the cells given in the centre
# pattern's navy beside its own, and the selection's grey in the graph under a magenta curve.
# Every control is found from the dialog's size: the dialog is laid out in units of its font,
# so a position in those units is the same fraction of the dialog on any screen.
#
# usage: editor-screenshot.sh BIN_DIR OUT_DIR
#   BIN_DIR holds glimra and presets.dat.
# Exit status 77 (skipped) when Xvfb is not installed.
set -euo pipefail

BIN_DIR=$(cd "$1" && pwd)
OUT_DIR=$(mkdir -p "$2" && cd "$2" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)

export X11_SESSION_SCREEN=1280x1024x24
. "$HERE/x11-session.sh"
x11_session_enter GLIMRA_EDITOR_DISPLAY_READY "$0" "$@"

# Settings of our own; the controller stands out of the way at the bottom of the screen.
export XDG_CONFIG_HOME=$WORK/config
mkdir -p "$XDG_CONFIG_HOME/Kestrel"
printf '[Settings]\nSuppressWelcome=1\nframe.x=20\nframe.y=20\nControllerX=900\nControllerY=820\n' \
    >"$XDG_CONFIG_HOME/Kestrel/Glimra.conf"
export XDG_DATA_HOME=$WORK/data
export XDG_RUNTIME_DIR=$WORK/runtime
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# The id of the first visible window whose name matches $1, waiting up to 20 s.
wait_window() {
    local id
    id=$(timeout 20 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -1) || true
    [ -n "$id" ] || return 1
    echo "$id"
}

# Keeps the part of the last screenshot window $1 covers as $2.
shoot() {
    local X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1")"
    convert "$WORK/root.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
    echo "ok: $2"
}

# Screen position of the point (x, y) given in the dialog's units, in DX and DY. The dialog
# is 430 x 317 units: a horizontal unit is a quarter of the font's character width CW, a
# vertical one an eighth of its height FH, each rounded as the dialog rounds them.
at() {
    DX=$((DIALOG_X + ($1 * CW + 2) / 4))
    DY=$((DIALOG_Y + ($2 * FH + 4) / 8))
}

click_at() {
    xdotool mousemove --sync "$1" "$2" click 1
}

# The colour "#RRGGBB" of the screen at ($2, $3) in screenshot $1.
pixel() {
    convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}'
}

# Waits up to 20 s for the check $@ to pass on a fresh screenshot $WORK/root.png.
wait_screen() {
    for _ in $(seq 100); do
        import -window root "$WORK/root.png"
        "$@" && return 0
        sleep 0.2
    done
    return 1
}

"$BIN_DIR/glimra" &
GLIMRA_PID=$!
MAIN=$(wait_window '^Glimra - ') || fail "the main window did not appear"
xdotool mousemove --sync 30 30
# There is no window manager: give the windows the keyboard focus directly.
xdotool windowfocus --sync "$MAIN"
xdotool key --delay 200 alt+f e
DIALOG=$(wait_window '^Edit Program$') || fail "File > Edit... did not open the Edit Program dialog"
xdotool windowfocus --sync "$DIALOG"
eval "$(xdotool getwindowgeometry --shell "$DIALOG")"
DIALOG_X=$X
DIALOG_Y=$Y
CW=$(((4 * WIDTH + 215) / 430))
FH=$(((8 * HEIGHT + 158) / 317))

# The preview's top left corner and the first preset's cells of 40 x 40 pixels.
at 297 32
PREVIEW_X=$DX
PREVIEW_Y=$DY
cell() {
    click_at $((PREVIEW_X + $1 * 40 + 20)) $((PREVIEW_Y + $2 * 40 + 20))
}
# The current pattern's cells are navy: those given and one the centre had.
centre_has_the_cells() {
    local column
    for column in 1 3; do
        [ "$(pixel "$WORK/root.png" $((PREVIEW_X + column * 40 + 20)) $((PREVIEW_Y + 20)))" = "#000080" ] || return 1
    done
    [ "$(pixel "$WORK/root.png" $((PREVIEW_X + 2 * 40 + 20)) $((PREVIEW_Y + 2 * 40 + 20)))" = "#000080" ]
}
# The outer ring, current at opening, gives up three cells of its top row.
for column in 1 2 3; do cell "$column" 0; done
# The pattern list by Tab from the program's name, then its last pattern, the centre.
xdotool key --delay 60 Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab
xdotool key --delay 150 Down Down
for column in 1 2 3; do cell "$column" 0; done
wait_screen centre_has_the_cells || fail "the preview does not show the cells given to the centre pattern"
shoot "$DIALOG" "$OUT_DIR/glimra-edit-program.png"

# From the list on by Tab: the pattern buttons, then the kind of envelope, up to
# "Flicker Rate".
xdotool key --delay 60 Tab Tab Tab Tab Tab
xdotool key --delay 150 Up Up
# A drag across the graph from a third to two thirds of its width.
at 102 174
GRAPH_X=$DX
GRAPH_Y=$DY
at 294 282
GRAPH_W=$((DX - GRAPH_X))
GRAPH_H=$((DY - GRAPH_Y))
y=$((GRAPH_Y + GRAPH_H / 2))
xdotool mousemove --sync $((GRAPH_X + GRAPH_W / 3)) "$y" mousedown 1
for step in 1 2 3 4; do
    xdotool mousemove --sync $((GRAPH_X + GRAPH_W / 3 + step * GRAPH_W / 12)) "$y"
done
xdotool mouseup 1
# The selection's grey at the middle of the graph's top, the flicker curve's magenta in it.
flicker_selected() {
    [ "$(pixel "$WORK/root.png" $((GRAPH_X + GRAPH_W / 2)) $((GRAPH_Y + 12)))" = "#808080" ] &&
        convert "$WORK/root.png" -crop "${GRAPH_W}x${GRAPH_H}+${GRAPH_X}+${GRAPH_Y}" -depth 8 txt:- |
        grep '#FF00FF' >/dev/null
}
wait_screen flicker_selected || fail "the graph does not show a selection of the flicker envelope"
shoot "$DIALOG" "$OUT_DIR/glimra-edit-envelope.png"

xdotool key Escape
kill "$GLIMRA_PID"
wait "$GLIMRA_PID" 2>/dev/null || true
GLIMRA_PID=
