#!/usr/bin/env python3
"""The library graph that docs/architecture.md shows, made from the build's own CMake targets.

usage: library-graph.py BUILD_DIR           write docs/libraries.dot and docs/libraries.svg
       library-graph.py BUILD_DIR --check   fail when the committed graph is not the build's

Runs `cmake --graphviz` on the configured tree BUILD_DIR (CMakeGraphVizOptions.cmake leaves out
the tests, benchmarks, fuzz targets and outside libraries), names each node by its target and
sorts nodes and links, so that the file changes only when a target or a link does. The picture
is drawn by Graphviz's `dot` (package graphviz) and carries the digest of the graph it was drawn
from, which the check compares too.
"""
import hashlib
import pathlib
import re
import subprocess
import sys
import tempfile

SOURCE = pathlib.Path(__file__).resolve().parent.parent
DOT_FILE = SOURCE / "docs" / "libraries.dot"
SVG_FILE = SOURCE / "docs" / "libraries.svg"
# Targets that only exist for tests or for Qt's resource compiler, whatever the tree's options.
LEFT_OUT = re.compile(r"(_testfiles|_resources_\d+)$")
# How CMake draws a link: solid is public, dashed interface only, dotted private.
LINK_KINDS = {"": "public", "dashed": "interface", "dotted": "private"}
# Node shapes CMake uses for each kind of target, kept so the picture tells them apart.
SHAPES = {"egg": "executable", "octagon": "static", "pentagon": "interface", "hexagon": "object",
          "doubleoctagon": "shared", "tripleoctagon": "module"}


def cmake_graph(build_dir):
    with tempfile.TemporaryDirectory() as work:
        out = pathlib.Path(work) / "graph.dot"
        subprocess.run(["cmake", f"--graphviz={out}", str(build_dir)], check=True,
                       stdout=subprocess.DEVNULL)
        return out.read_text()


def reduce(text):
    nodes, links = {}, set()
    for m in re.finditer(r'^\s*"(node\d+)" \[ label = "([^"]+)", shape = (\w+) \];', text, re.M):
        nodes[m.group(1)] = (m.group(2), SHAPES.get(m.group(3), m.group(3)))
    for m in re.finditer(r'^\s*"(node\d+)" -> "(node\d+)"(?: \[ style = (\w+) \])?', text, re.M):
        links.add((m.group(1), m.group(2), m.group(3) or ""))
    kept = {n: v for n, v in nodes.items() if not LEFT_OUT.search(v[0])}
    lines = ["// Made by scripts/library-graph.py from the build's CMake targets; do not edit.",
             "// An arrow points from a target to a library it links: public (solid), private",
             "// (dotted) or interface only (dashed).",
             'digraph "Glimra" {',
             "  rankdir = TB;",
             '  node [ fontname = "sans-serif", fontsize = 11 ];']
    shape_of = {"executable": "box3d", "interface": "note"}
    for name, kind in sorted(kept.values()):
        lines.append(f'  "{name}" [ shape = {shape_of.get(kind, "box")} ];  // {kind}')
    style_of = {"public": "solid", "interface": "dashed", "private": "dotted"}
    named = sorted((kept[a][0], kept[b][0], LINK_KINDS.get(s, s))
                   for a, b, s in links if a in kept and b in kept)
    for a, b, kind in named:
        lines.append(f'  "{a}" -> "{b}" [ style = {style_of.get(kind, "solid")} ];')
    lines.append("}")
    return "\n".join(lines) + "\n"


def digest(text):
    return hashlib.sha256(text.encode()).hexdigest()


def main(argv):
    if len(argv) not in (2, 3) or (len(argv) == 3 and argv[2] != "--check"):
        print("\n".join(__doc__.strip().splitlines()[2:4]), file=sys.stderr)
        return 2
    graph = reduce(cmake_graph(argv[1]))
    mark = f"<!-- drawn from libraries.dot {digest(graph)} -->"
    if len(argv) == 3:
        redo = f"run scripts/library-graph.py {argv[1]} and commit docs/libraries.dot and .svg"
        if not DOT_FILE.exists() or DOT_FILE.read_text() != graph:
            old = DOT_FILE.read_text().splitlines() if DOT_FILE.exists() else []
            new = graph.splitlines()
            print("FAIL: docs/libraries.dot is not the build's library graph; " + redo,
                  file=sys.stderr)
            for line in sorted(set(old) - set(new)):
                print(f"  only committed: {line.strip()}", file=sys.stderr)
            for line in sorted(set(new) - set(old)):
                print(f"  only in build:  {line.strip()}", file=sys.stderr)
            return 1
        if not SVG_FILE.exists() or mark not in SVG_FILE.read_text():
            print("FAIL: docs/libraries.svg was not drawn from docs/libraries.dot; " + redo,
                  file=sys.stderr)
            return 1
        print("ok: docs/libraries.dot is the build's library graph")
        return 0
    DOT_FILE.write_text(graph)
    try:
        svg = subprocess.run(["dot", "-Tsvg"], input=graph, capture_output=True, text=True,
                             check=True).stdout
    except FileNotFoundError:
        print("docs/libraries.dot written; install graphviz to draw docs/libraries.svg",
              file=sys.stderr)
        return 1
    # The mark goes after the XML declaration, which must stay first.
    head, _, rest = svg.partition("\n")
    SVG_FILE.write_text(f"{head}\n{mark}\n{rest}" if head.startswith("<?xml") else f"{mark}\n{svg}")
    print("wrote docs/libraries.dot and docs/libraries.svg")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
