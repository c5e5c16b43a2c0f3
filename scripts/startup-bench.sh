#!/usr/bin/env bash
# The start-up benchmark: time from process start to the first painted frame of glimra, against
# a minimal Qt program that shows one window, both on one virtual X display in one run, their
# starts interleaved at random. Prints both medians and their ratio, keeps Google Benchmark's
# JSON, and ends with status 1 when glimra takes more than 1.6 times as long (the price of
# loading the sound libraries with the program).
#
# usage: startup-bench.sh BUILD_DIR [JSON_OUT]
#   BUILD_DIR holds bin/glimra_bench_startup (target glimra_bench_startup, which builds glimra
#   and the minimal program too). JSON_OUT defaults to BUILD_DIR/startup-bench.json.
#   Both programs start as on a desktop, with a session bus: the one the environment names, or
#   else one of the run's own (dbus-daemon). STARTUP_BENCH_BUS=none measures them without any.
# Exit status 77 (skipped) when Xvfb is not installed.
set -euo pipefail

# Each program is killed at its first frame, and glimra's sound may be starting just then. A
# sound library killed while it holds its lock on the machine's shared JACK data (in /dev/shm)
# leaves every later sound start on the machine waiting for ever, so where the run may have a
# /dev/shm of its own (as root, with unshare) it gets one, gone with the run.
if [ -z "${GLIMRA_PRIVATE_SHM:-}" ] && [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null; then
    export GLIMRA_PRIVATE_SHM=1
    exec unshare --mount sh -c 'mount -t tmpfs -o mode=1777 tmpfs /dev/shm && exec "$0" "$@"' "$0" "$@"
fi

BUILD_DIR=$(cd "$1" && pwd)
JSON=${2:-$BUILD_DIR/startup-bench.json}
BENCH=$BUILD_DIR/bin/glimra_bench_startup
TARGET=1.6

if ! command -v Xvfb >/dev/null; then
    echo "SKIP: Xvfb is not installed"
    exit 77
fi
[ -x "$BENCH" ] || { echo "FAIL: $BENCH is missing: build the target glimra_bench_startup" >&2; exit 1; }

BUS_PID=""
trap '[ -n "$BUS_PID" ] && kill "$BUS_PID"' EXIT
if [ "${STARTUP_BENCH_BUS:-}" = none ]; then
    unset DBUS_SESSION_BUS_ADDRESS
    echo "session bus: none"
elif [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    echo "session bus: $DBUS_SESSION_BUS_ADDRESS"
elif command -v dbus-daemon >/dev/null; then
    bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
    DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
    BUS_PID=$(sed -n 2p <<<"$bus")
    export DBUS_SESSION_BUS_ADDRESS
    echo "session bus: the run's own"
else
    echo "session bus: none (dbus-daemon is not installed)"
fi

# -noreset: the display must not reset itself between the programs' starts.
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -noreset" \
    "$BENCH" --benchmark_enable_random_interleaving=true \
    --benchmark_out="$JSON" --benchmark_out_format=json

python3 - "$JSON" "$TARGET" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
target = float(sys.argv[2])
medians = {}
for b in data["benchmarks"]:
    if b.get("aggregate_name") == "median":
        name = b["run_name"].split("/")[0]
        medians[name] = b["real_time"]  # ms
minimal = medians.get("BM_StartupMinimalQtWindow")
glimra = medians.get("BM_StartupGlimra")
if minimal is None or glimra is None:
    print("FAIL: the benchmark gave no medians", file=sys.stderr)
    sys.exit(1)
ratio = glimra / minimal
print(f"start to first frame, medians: minimal Qt window {minimal:.1f} ms, glimra {glimra:.1f} ms, "
      f"ratio {ratio:.2f} (target at most {target})")
sys.exit(0 if ratio <= target else 1)
PY
