# Shared by the screenshot checks and the light-and-sound benchmark: sourced, not run.
#
#   x11_display_run COMMAND [ARGS...]
# runs COMMAND on a virtual X display of its own (X11_SESSION_SCREEN, e.g. 1280x800x24, sets
# the screen; 1024x768x24 by default) and returns its status; when COMMAND fails, it shows the
# server's own messages.
#
# Each screenshot check calls
#   x11_session_enter READY_VARIABLE "$0" "$@"
# first; it skips (77) without Xvfb, fails when a tool is missing, and runs the script again
# through x11_display_run. Back inside, it sets up the work folder WORK (removed at exit,
# together with the program started as GLIMRA_PID) and the function fail.

x11_display_run() {
    # Xvfb picks a free display itself and writes its number once it is ready, so that two
    # checks started at once never meet on one display (xvfb-run -a guesses from lock files,
    # and two runs can guess the same number).
    local numberFile xvfbLog xvfb number=""
    numberFile=$(mktemp)
    # The server's own messages are kept, to be shown when the command fails.
    xvfbLog=$(mktemp)
    # -noreset: by default the server resets whenever its last client leaves, and a client
    # that is connecting at that moment (the program starting while xdotool looks for its
    # window) is thrown out: "could not connect to display".
    Xvfb -displayfd 3 -screen 0 "${X11_SESSION_SCREEN:-1024x768x24}" -nolisten tcp -noreset \
        3>"$numberFile" >"$xvfbLog" 2>&1 &
    xvfb=$!
    for _ in $(seq 200); do
        number=$(head -n1 "$numberFile")
        [ -n "$number" ] && break
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.05
    done
    rm -f "$numberFile"
    if [ -z "$number" ]; then
        kill "$xvfb" 2>/dev/null || true
        echo "FAIL: the virtual X display did not start" >&2
        sed 's/^/  Xvfb: /' "$xvfbLog" >&2
        rm -f "$xvfbLog"
        return 1
    fi
    local status=0
    DISPLAY=:$number "$@" || status=$?
    if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
        kill -0 "$xvfb" 2>/dev/null || echo "  the virtual X display :$number had ended" >&2
        sed 's/^/  Xvfb: /' "$xvfbLog" >&2
        ls -la /tmp/.X11-unix 2>&1 | sed 's/^/  sockets: /' >&2 || true
    fi
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    rm -f "$xvfbLog"
    return "$status"
}

x11_session_enter() {
    local ready=$1
    shift
    if ! command -v Xvfb >/dev/null; then
        echo "SKIP: Xvfb is not installed"
        exit 77
    fi
    local tool
    for tool in xdotool import convert python3; do
        command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (see dev.sh)" >&2; exit 1; }
    done
    if [ -z "${!ready:-}" ]; then
        export "$ready=1"
        local status=0
        x11_display_run "$@" || status=$?
        exit "$status"
    fi

    export QT_QPA_PLATFORM=xcb
    WORK=$(mktemp -d)
    GLIMRA_PID=
    trap x11_session_cleanup EXIT
}

x11_session_cleanup() {
    [ -n "$GLIMRA_PID" ] && kill "$GLIMRA_PID" 2>/dev/null || true
    rm -rf "$WORK"
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
