#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_midi into fuzz/corpus/midi: a few tiny MIDI files, valid
ones that reach the conversion and damaged ones that stop the reader at different places."""
import os
import struct
import sys


def var_length(v):
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.insert(0, (v & 0x7F) | 0x80)
        v >>= 7
    return bytes(out)


def track(events):
    """events: (delta, bytes) pairs; End of Track is added."""
    body = b"".join(var_length(d) + e for d, e in events) + b"\x00\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(body)) + body


def smf(fmt, division, tracks, extra=b""):
    return b"MThd" + struct.pack(">IHHH", 6, fmt, len(tracks), division) + extra + b"".join(tracks)


def tempo(us):
    return b"\xff\x51\x03" + us.to_bytes(3, "big")


def main(folder):
    os.makedirs(folder, exist_ok=True)
    files = {}
    files["format0.mid"] = smf(0, 96, [track([
        (0, tempo(500000)), (0, b"\x90\x3c\x64"), (48, b"\x3e\x50"), (48, b"\x3c\x00"),
        (0, b"\xb0\x07\x64"), (24, b"\x80\x3e\x40"), (0, b"\xff\x01\x04text")])])
    files["format1.mid"] = smf(1, 480, [
        track([(0, tempo(600000)), (960, tempo(400000))]),
        track([(0, b"\xf0\x03\x7e\x09\xf7"), (10, b"\x99\x24\x7f"), (470, b"\x89\x24\x00"),
               (0, b"\xc9\x05"), (480, b"\x99\x26\x40")]),
        track([(240, tempo(300000)), (0, b"\x91\x48\x30"), (1200, b"\x91\x48\x00")])],
        extra=b"XFIH\x00\x00\x00\x02\x01\x02")
    files["sixteen.mid"] = smf(0, 24, [track(
        [(0, tempo(250000))] + [(6, bytes([0x90 | c, 40 + c, 1 + 7 * c])) for c in range(16)])])
    files["format2.mid"] = smf(2, 120, [track([(0, tempo(500000)), (5, b"\x90\x01\x01")]),
                                        track([(0, b"\x9f\x7f\x7f"), (0, b"\x9f\x7f\x01")])])
    good = files["format0.mid"]
    files["cut-short.mid"] = good[:-7]
    files["no-status.mid"] = smf(0, 96, [track([(0, tempo(500000)), (0, b"\x3c\x40")])])
    body = b"\x00" + tempo(500000) + b"\x81\x80\x80\x80\x00\x90\x01\x01"
    files["long-delta.mid"] = smf(0, 96, [b"MTrk" + struct.pack(">I", len(body)) + body])
    files["smpte.mid"] = good[:12] + b"\xe7\x28" + good[14:]
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "corpus", "midi"))
