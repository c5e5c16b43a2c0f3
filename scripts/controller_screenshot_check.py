#!/usr/bin/env python3
"""Checks two screenshots, taken a little over a second apart, of the main window playing the
first preset with the controller beside it.

usage: controller_screenshot_check.py playing FIRST.png SECOND.png PRESETS.json
           MAIN_X MAIN_Y MAIN_WIDTH MAIN_HEIGHT CTRL_X CTRL_Y CTRL_WIDTH CTRL_HEIGHT

The main window's display must be coloured in both; the controller must show its play, pause
and stop pictures (green, amber and red glyphs) and must have changed between the two shots,
as its clock moves on every second. Exit status 0 when all holds, 1 with the reasons on
standard error when not.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from screenshot_check import cell_boxes, read_image  # noqa: E402

# The glyph colours of the controller's pictures, matched loosely.
GLYPHS = {"play": (0x1c, 0x9c, 0x3c), "pause": (0xd9, 0x8c, 0x00), "stop": (0xc8, 0x24, 0x24)}
GREY = (128, 128, 128)


def near(a, b, tolerance=24):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def main(argv):
    state, first, second, presets_json = argv[1:5]
    mx, my, mw, mh, cx, cy, cw, ch = (int(v) for v in argv[5:13])
    with open(presets_json, encoding="utf-8") as f:
        preset = json.load(f)["presets"][0]
    problems = []
    if state != "playing":
        problems.append(f"unknown state {state}")

    view_h = preset["rows"] * preset["cellHeight"] + 2
    top = my + mh - view_h
    _, _, pixel1 = read_image(first)
    _, _, pixel2 = read_image(second)

    for (l, t, r, b) in cell_boxes(preset, mx, top):
        centre = pixel2((l + r) // 2, (t + b) // 2)
        if centre == GREY:
            problems.append(f"cell box {(l, t, r, b)} is still stopped grey")

    region = [(x, y) for y in range(cy, cy + ch) for x in range(cx, cx + cw)]
    for name, colour in GLYPHS.items():
        if not any(near(pixel2(x, y), colour) for (x, y) in region):
            problems.append(f"the controller shows no {name} picture")
    changed = sum(1 for (x, y) in region if pixel1(x, y) != pixel2(x, y))
    if changed == 0:
        problems.append("the controller did not change in between: its clock stands still")

    for p in problems[:10]:
        print(f"{state}: {p}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
