#!/usr/bin/env bash
# The render-audio benchmark: glimra-cli render-audio of an hour of binaural sound (a 635 MB WAV
# file) against dd writing the same number of bytes followed by sync, both writing into the same
# folder, in turn in one run. Prints each one's median user time and wall time and the median of
# the wall-time ratios pair by pair, and ends with status 1 when render-audio takes more than
# 1.8 times as long as dd plus sync.
#
# usage: render-audio-bench.sh BUILD_DIR [RUNS] [FOLDER]
#   BUILD_DIR holds bin/glimra-cli (target glimra-cli). RUNS: the counted pairs, after one
#   uncounted pair (default 5). FOLDER: where both write (default BUILD_DIR); it needs 1.3 GB.
set -euo pipefail

BUILD_DIR=$(cd "$1" && pwd)
RUNS=${2:-5}
FOLDER=$(cd "${3:-$BUILD_DIR}" && pwd)
CLI=$BUILD_DIR/bin/glimra-cli
TARGET=1.8

[ -x "$CLI" ] || { echo "FAIL: $CLI is missing: build the target glimra-cli" >&2; exit 1; }

WORK=$(mktemp -d "$FOLDER/render-audio-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

python3 - "$CLI" "$WORK" "$RUNS" "$TARGET" <<'PY'
import json, os, random, statistics, subprocess, sys, time

cli, work, runs, target = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
HOUR_MS = 60 * 60 * 1000

# An hour of binaural sound: eight patterns whose flicker wanders between 50 and 1000 ms, a new
# node every 10 s, the first pattern driving the beat (so the beat switches pair often).
rng = random.Random(7)
def envelope(nodes):
    return {"name": "Unnamed", "duration": HOUR_MS, "nodes": nodes}
def pattern():
    flicker = [[t, rng.randint(50, 1000)] for t in range(0, HOUR_MS + 1, 10000)]
    steady = [[0, 500], [HOUR_MS, 500]]
    return {"name": "Pattern", "duration": HOUR_MS, "reverse": 0, "mute": 0,
            "pattern": {"name": "Cells", "border": 1, "bounds": [0, 0, 2, 2], "cells": [[0, 0], [1, 1]]},
            "envelopes": [envelope(flicker)] + [envelope(steady) for _ in range(4)]}
program = {"name": "Hour", "duration": HOUR_MS, "reserved1": 1, "columns": 8, "rows": 8,
           "cellWidth": 12, "cellHeight": 14, "padding": 1, "constrain": False,
           "soundOptions": 1, "soundPattern": 0, "rootOctave": 0, "rootNote": 0, "reserved2": 0,
           "midiFile": "", "waveVolume": -1, "midiVolume": -1, "waveFile": "", "oggFile": "",
           "patterns": [pattern() for _ in range(8)]}
source, glm = os.path.join(work, "hour.json"), os.path.join(work, "hour.glm")
with open(source, "w") as f:
    json.dump(program, f)
subprocess.run([cli, "build", source, "-o", glm], check=True)

wav, raw = os.path.join(work, "hour.wav"), os.path.join(work, "dd.raw")
render = [cli, "render-audio", glm, "-o", wav]

def timed(command, output):
    """Wall, user and system seconds of one run, from no output file and nothing of earlier runs left to write back."""
    if os.path.exists(output):
        os.remove(output)
    os.sync()
    start = time.monotonic()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"FAIL: {' '.join(command)} ended with status {os.waitstatus_to_exitcode(status)}")
    return wall, usage.ru_utime, usage.ru_stime

timed(render, wav)  # uncounted, and it gives the byte count dd writes
size = os.path.getsize(wav)
dd = ["sh", "-c", f"dd if=/dev/zero of='{raw}' bs=1M count={size} iflag=count_bytes status=none && sync"]
timed(dd, raw)

results = {"render": [], "dd": []}
for _ in range(runs):
    results["render"].append(timed(render, wav))
    results["dd"].append(timed(dd, raw))
ratios = [r[0] / d[0] for r, d in zip(results["render"], results["dd"])]

def median(name, index):
    return statistics.median(run[index] for run in results[name])
print(f"{size} bytes, {runs} pairs; medians in s (wall, user, sys):")
for name, label in (("render", "glimra-cli render-audio"), ("dd", "dd + sync")):
    print(f"  {label:24} {median(name, 0):6.2f} {median(name, 1):6.2f} {median(name, 2):6.2f}")
ratio = statistics.median(ratios)
print(f"wall-time ratio, median of the pairs: {ratio:.2f} (min {min(ratios):.2f}, max {max(ratios):.2f}; "
      f"target at most {target})")
sys.exit(0 if ratio <= target else 1)
PY
