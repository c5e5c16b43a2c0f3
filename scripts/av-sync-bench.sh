#!/usr/bin/env bash
# Light and sound in step, and gaps in the sound, under load: runs glimra_bench_av_sync on a
# virtual X display of its own (x11-session.sh) and the PulseAudio null sink of audio-e2e.sh,
# with one busy loop per core (`yes`, at normal priority) running from before the program
# starts to its end.
#
# usage: av-sync-bench.sh BUILD_DIR [--seconds N] [--cycles N]
#   --seconds: the continuous play counted for gaps (default 600), --cycles: the short plays
#   whose flips are measured against the sound (default 12).
#   AV_SYNC_BUSY=N sets the number of busy loops (default: the number of cores).
# Exit status 77 (skipped) without Xvfb or PulseAudio.
set -euo pipefail

BUILD_DIR=$(cd "$1" && pwd)
shift
BENCH=$BUILD_DIR/bin/glimra_bench_av_sync
HERE=$(cd "$(dirname "$0")" && pwd)

if ! command -v Xvfb >/dev/null; then
    echo "SKIP: Xvfb is not installed"
    exit 77
fi
[ -x "$BENCH" ] || { echo "FAIL: $BENCH is missing: build the target glimra_bench_av_sync" >&2; exit 1; }

# shellcheck source=x11-session.sh
. "$HERE/x11-session.sh"

BUSY=()
cleanup() {
    local pid
    for pid in "${BUSY[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT

for _ in $(seq "${AV_SYNC_BUSY:-$(nproc)}"); do
    yes >/dev/null &
    BUSY+=($!)
done
echo "load: ${#BUSY[@]} busy loops; $(cut -d' ' -f1-3 /proc/loadavg) before the run"

status=0
export QT_QPA_PLATFORM=xcb
x11_display_run "$HERE/audio-e2e.sh" "$BENCH" "$@" || status=$?
echo "load after the run: $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$status"
