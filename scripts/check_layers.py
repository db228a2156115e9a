#!/usr/bin/env python3
"""Checks that no file under src/ includes a header of a higher room, nor the
tables of another room.

Usage: check_layers.py FLOORS_FILE SRC_DIR [ALLOW_FILE]

The floors file lists, per line, a floor number and the rooms on it. A file in room R
may include headers of R and of rooms on lower floors only. Files directly in src/
are the entry point (main.cpp, any room) and the data area (program_data.*, which
may include only the rooms' *_state.h headers). A file in a folder that is no room,
or an include of a folder that is no room, is an error too.

A room's tables (its *_state.h headers) are its own: a file of another room that
includes one is at fault, even from a higher floor. A line "allow FILE HEADER  # why"
of the floors file or of the allow file lets one known include through; an allow line
that no include needs any more is a fault too, so that the list only shrinks. A room
marked "room R outside" stands apart from the program: no other file includes it.
Lines "room R ..." are otherwise the build's link settings and not read here. Exit
status 1 on any fault, each printed as FILE:LINE: reason.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def read_floors(path, allowed, outside=None):
    floors = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            words = line.split("#", 1)[0].split()
            if not words:
                continue
            if words[0] == "allow" and len(words) == 3:
                allowed.setdefault((words[1], words[2]), f"{path}:{number}")
                continue
            if words[0] == "room":  # a room's link settings, for the build
                if len(words) == 3 and words[2] == "outside" and outside is not None:
                    outside.add(words[1])
                continue
            for room in words[1:]:
                floors[room] = int(words[0])
    return floors


def is_state_header(header):
    return os.path.basename(header).endswith("_state.h")


def faults_in(path, relative, floors, allowed, used, outside=frozenset()):
    parts = relative.split("/")
    top_level = len(parts) == 1
    room = None if top_level else parts[0]
    if room is not None and room not in floors:
        yield f"{relative}:1: folder src/{room} is no room of the floors file"
        return
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            header = m.group(1)
            target = header.split("/")[0] if "/" in header else None
            if target is None:
                if not (top_level and header == "program_data.h"):
                    yield f"{relative}:{number}: {header} is in no room"
                continue
            if target not in floors:
                yield f"{relative}:{number}: {header} is in no room of the floors file"
                continue
            if target in outside and target != room:
                yield (f"{relative}:{number}: {header} is of {target}, a room outside the "
                       f"program that nothing of the program links")
                continue
            if top_level:
                if relative.startswith("program_data") and not header.endswith("_state.h"):
                    yield f"{relative}:{number}: the data area includes only state headers"
                continue
            if target == room:
                continue
            if (relative, header) in allowed:
                used.add((relative, header))
                continue
            if is_state_header(header):
                yield (f"{relative}:{number}: {room} includes {header}, the tables of "
                       f"{target}; call {target}'s interface instead")
            elif floors[target] >= floors[room]:
                yield (f"{relative}:{number}: {room} (floor {floors[room]}) includes {header} "
                       f"of {target} (floor {floors[target]})")


def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    allowed, used, outside = {}, set(), set()
    floors = read_floors(argv[1], allowed, outside)
    if len(argv) == 4:
        read_floors(argv[3], allowed)
    src = argv[2]
    faults = []
    for directory, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(directory, name)
            relative = os.path.relpath(path, src).replace(os.sep, "/")
            faults.extend(faults_in(path, relative, floors, allowed, used, outside))
    for entry, where in sorted(allowed.items(), key=lambda item: item[1]):
        if entry not in used:
            faults.append(f"{where}: allow {entry[0]} {entry[1]} is needed no more; remove it")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
