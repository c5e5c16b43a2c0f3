#!/usr/bin/env bash
# Both programs answer --help and --version on standard output with status 0 and nothing on
# standard error, without any display (the man pages are made this way during the build); a
# wrong glimra-cli command line still prints the usage, and a wrong glimra option what is wrong
# with it, on standard error with status 2.
#
# usage: help-check.sh BIN_DIR VERSION
set -euo pipefail
BIN_DIR=$1
VERSION=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

# program, arguments, expected status, the stream that must hold the text, a line it must hold
while IFS='|' read -r program arguments status stream expected; do
    [ -n "$program" ] || continue
    set +e
    # shellcheck disable=SC2086 # the arguments are words
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$BIN_DIR/$program" $arguments \
        >"$WORK/out" 2>"$WORK/err"
    got=$?
    set -e
    other=err
    [ "$stream" = err ] && other=out
    [ "$got" = "$status" ] || fail "$program $arguments: status $got, not $status"
    grep -qxF -- "$expected" "$WORK/$stream" || fail "$program $arguments: no line '$expected' on std$stream"
    [ ! -s "$WORK/$other" ] || fail "$program $arguments: std$other not empty: $(head -3 "$WORK/$other")"
done <<TABLE
glimra|--help|0|out|Usage: glimra [OPTION]... [FILE.glm]
glimra|-h|0|out|Usage: glimra [OPTION]... [FILE.glm]
glimra|--version|0|out|glimra (Glimra) $VERSION
glimra|show.glm --version|0|out|glimra (Glimra) $VERSION
glimra|--help|0|out|      --startup-trace        print the milliseconds since the start at each step of the
glimra|--audio-latency-ms 40 --version|0|out|glimra (Glimra) $VERSION
glimra|--audio-latency-ms=4x|2|err|glimra: --audio-latency-ms needs a whole number of milliseconds above 0, not '4x'
glimra|--audio-latency-ms|2|err|glimra: --audio-latency-ms needs a whole number of milliseconds above 0
glimra-cli|--help|0|out|  or:  glimra-cli list presets.dat
glimra-cli|-h|0|out|Commands:
glimra-cli|--version|0|out|glimra-cli (Glimra) $VERSION
glimra-cli||2|err|  glimra-cli list presets.dat
glimra-cli|frobnicate|2|err|glimra-cli: unknown command 'frobnicate'
TABLE
[ "$failed" = 0 ] && echo "ok: help and version of both programs"
exit "$failed"
