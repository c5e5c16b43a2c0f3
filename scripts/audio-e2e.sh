#!/usr/bin/env bash
# Runs a test program with a PulseAudio server of its own whose only, default sink is a null
# sink named glimra_null: whatever the program plays through ALSA's default device (the pulse
# plugin) can be recorded from glimra_null.monitor. Nothing outside a temporary folder is
# touched; the server ends with the script.
#
# usage: audio-e2e.sh PROGRAM [ARGS...]
# Exit status: the program's, or 77 (skipped) when PulseAudio is not installed.
set -euo pipefail

if ! command -v pulseaudio >/dev/null; then
    echo "SKIP: pulseaudio is not installed"
    exit 77
fi
for tool in pactl parec pacat; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (pulseaudio-utils, see dev.sh)" >&2; exit 1; }
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/glimra-audio.XXXXXX")
# The server's socket, its pid file and the home it would read a configuration from are all
# private to this run, so that it meets no other server and no user setting.
export PULSE_RUNTIME_PATH=$WORK/run
export PULSE_STATE_PATH=$WORK/state
export HOME=$WORK/home
export XDG_RUNTIME_DIR=$WORK/xdg
export XDG_CONFIG_HOME=$WORK/home/.config
mkdir -p "$PULSE_RUNTIME_PATH" "$PULSE_STATE_PATH" "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset PULSE_SERVER PULSE_SINK

FEEDER=""
cleanup() {
    [ -n "$FEEDER" ] && kill "$FEEDER" 2>/dev/null || true
    if [ -f "$PULSE_RUNTIME_PATH/pid" ]; then
        kill "$(cat "$PULSE_RUNTIME_PATH/pid")" 2>/dev/null || true
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT

# As root the server warns that it is meant for a user session; it runs all the same.
pulseaudio --daemonize=yes --system=false --exit-idle-time=-1 -n --use-pid-file=yes \
    --log-target=file:"$WORK/pulse.log" \
    --load="module-null-sink sink_name=glimra_null" \
    --load="module-native-protocol-unix" || {
    echo "FAIL: the PulseAudio server did not start" >&2
    cat "$WORK/pulse.log" >&2 || true
    exit 1
}
export PULSE_SERVER=unix:$PULSE_RUNTIME_PATH/native
for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.05
done
pactl set-default-sink glimra_null

# An idle null sink renders in blocks of about two seconds, so that a stream started soon
# after the server reaches the sink late and loses its beginning. A stream of silence with a
# short latency keeps the sink rendering in small blocks from well before anything is played
# until the script ends.
pacat --playback --raw --format=s16le --rate=44100 --channels=2 --latency-msec=10 \
    --device=glimra_null </dev/zero &
FEEDER=$!
sleep 2.5

status=0
"$@" || status=$?
exit "$status"
