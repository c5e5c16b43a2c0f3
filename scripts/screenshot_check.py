#!/usr/bin/env python3
"""Checks a screenshot of the main window showing the first preset.

usage: screenshot_check.py playing|stopped SHOT.png PRESETS.json X Y WIDTH HEIGHT

X, Y, WIDTH, HEIGHT: the main window's client area on the screen. The view lies at the bottom
of it, under the menu bar, and is as wide as the window. Exit status 0 when the picture shows
what the state must show, 1 (with the reasons on standard error) when not.
"""
import json
import subprocess
import sys

GREY = (128, 128, 128)


def read_image(path):
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                          stdout=subprocess.PIPE).stdout
    # P6 header: magic, width, height, maximum, each separated by whitespace.
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    pos += 1
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos:pos + width * height * 3]

    def pixel(x, y):
        i = (y * width + x) * 3
        return tuple(pixels[i:i + 3])

    return width, height, pixel


def cell_boxes(preset, left, top):
    cw, ch, pad = preset["cellWidth"], preset["cellHeight"], preset["padding"]
    boxes = []
    for pattern in preset["patterns"]:
        for column, row in pattern["pattern"]["cells"]:
            x0 = left + 1 + column * cw
            y0 = top + 1 + row * ch
            boxes.append((x0 + pad, y0 + pad, x0 + cw - pad, y0 + ch - pad))
    return boxes


def main(argv):
    state, shot, presets_json = argv[1], argv[2], argv[3]
    x, y, width, height = (int(v) for v in argv[4:8])
    with open(presets_json, encoding="utf-8") as f:
        preset = json.load(f)["presets"][0]

    problems = []
    view_w = preset["columns"] * preset["cellWidth"] + 2
    view_h = preset["rows"] * preset["cellHeight"] + 2
    if width != view_w or height <= view_h:
        problems.append(f"window is {width} x {height}; the view needs {view_w} x {view_h} under the menu bar")
    top = y + height - view_h

    _, _, pixel = read_image(shot)
    boxes = cell_boxes(preset, x, top)
    if state == "stopped":
        for (l, t, r, b) in boxes:
            wrong = [(px, py) for py in range(t, b) for px in range(l, r) if pixel(px, py) != GREY]
            if wrong:
                px, py = wrong[0]
                problems.append(f"cell box {(l, t, r, b)}: {len(wrong)} pixels not grey 128, "
                                f"e.g. {pixel(px, py)} at {(px, py)}")
    elif state == "playing":
        coloured = 0
        for (l, t, r, b) in boxes:
            centre = pixel((l + r) // 2, (t + b) // 2)
            if centre == GREY:
                problems.append(f"cell box {(l, t, r, b)} is still stopped grey")
            if len(set(centre)) > 1:
                coloured += 1
        if coloured == 0:
            problems.append("no cell shows a colour")
    else:
        problems.append(f"unknown state {state}")

    for p in problems[:10]:
        print(f"{state}: {p}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
