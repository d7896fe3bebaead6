#!/usr/bin/env python3
"""Checks that the include lines of src/ point down the layers.

Layers, low to high: platform < core, geo < link, formats, edit < app < map < print.
A file may include its own folder and lower layers. Within one layer a folder may include
another only when that one does not include it back. Files directly in src/ (main.cpp) are
the top and may include everything; tests/ are not checked.

Exits 1 and lists the offending lines when a rule is broken.
"""
import os
import re
import sys
from collections import defaultdict

LAYERS = [["platform"], ["core", "geo"], ["link", "formats", "edit"], ["app"], ["map"], ["print"]]
RANK = {folder: i for i, layer in enumerate(LAYERS) for folder in layer}

# Known crossings still to be turned into hooks or interfaces, as (file, included header). Each
# one is reported as a note; a line that is no longer there must be taken off this list.
KNOWN = {
    ("src/edit/waypoint.cpp", "app/entries.h"),
    ("src/edit/waypoint.cpp", "app/symbcombo.h"),
    ("src/edit/routen.cpp", "app/entries.h"),
    ("src/edit/routen.cpp", "app/form1.h"),
    ("src/edit/routen.cpp", "app/shell.h"),
    ("src/edit/routen.cpp", "app/vbcombo.h"),
    ("src/edit/routen.cpp", "app/zorder.h"),
    ("src/edit/choosers.cpp", "app/entries.h"),
    ("src/edit/choosers.cpp", "app/form1.h"),
    ("src/edit/such.cpp", "app/form1.h"),
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z0-9_]+)/([^"]+)"')


def folder_of(path):
    parts = path.split("/")
    return parts[1] if len(parts) > 2 else None


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    os.chdir(root)
    edges = defaultdict(list)   # (from folder, to folder) -> [(file, line number, header)]
    errors = []
    seen_known = set()
    for dirpath, _, names in os.walk("src"):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(dirpath, name).replace(os.sep, "/")
            own = folder_of(path)
            with open(path, encoding="latin-1") as f:
                for n, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m or own is None:
                        continue
                    target = m.group(1)
                    header = m.group(1) + "/" + m.group(2)
                    if target == own or target not in RANK:
                        continue
                    if own not in RANK:
                        errors.append(f"{path}:{n}: folder {own} is in no layer")
                        continue
                    if (path, header) in KNOWN:
                        seen_known.add((path, header))
                        continue
                    if RANK[target] > RANK[own]:
                        errors.append(f"{path}:{n}: {own} includes {header} of the higher layer {target}")
                    elif RANK[target] == RANK[own]:
                        edges[(own, target)].append((path, n, header))
    for (a, b), uses in sorted(edges.items()):
        if (b, a) in edges and a < b:
            for path, n, header in uses + edges[(b, a)]:
                errors.append(f"{path}:{n}: {header}: {a} and {b} include each other")
    for path, header in sorted(KNOWN - seen_known):
        errors.append(f"tools/layercheck.py: {path} no longer includes {header}: take it off KNOWN")
    for path, header in sorted(seen_known):
        print(f"layercheck: still to be turned into a hook: {path} includes {header}")
    for e in errors:
        print(e)
    if errors:
        print(f"layercheck: {len(errors)} include(s) against the layers")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
