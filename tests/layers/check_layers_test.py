#!/usr/bin/env python3
"""The layering check on small trees: it passes a sound one and names each fault."""
import os
import subprocess
import sys
import tempfile

CHECK = sys.argv[1]

FLOORS = """0 low
1 mid
2 high side
"""
ALLOWING = FLOORS + """allow mid/known.cpp high/h.h
allow high/old.cpp low/low_state.h  # reads low's tables until low offers a call
"""
# A room apart from the program, with the build's link settings beside it.
APART = FLOORS + """room side outside
room side links a_library
room side packages a_module
"""

KNOWN = {"mid/known.cpp": '#include "high/h.h"\n', "high/h.h": "",
         "high/old.cpp": '#include "low/low_state.h"\n'}

CASES = [
    # (name, files {path: text}, expected exit status, texts the report must hold[,
    # floors text])
    ("sound tree", {"low/a.h": "", "mid/b.cpp": '#include "low/a.h"\n#include "mid/b.h"\n',
                    "mid/b.h": "", "main.cpp": '#include "high/h.h"\n'}, 0, []),
    ("back-include", {"low/a.cpp": '#include "mid/b.h"\n', "mid/b.h": ""}, 1,
     ["low/a.cpp:1: low (floor 0) includes mid/b.h of mid (floor 1)"]),
    ("same floor", {"high/h.cpp": '#include "side/s.h"\n', "side/s.h": ""}, 1,
     ["high/h.cpp:1: high (floor 2) includes side/s.h"]),
    ("unknown room included", {"mid/b.cpp": '#include "attic/x.h"\n'}, 1,
     ["attic/x.h is in no room"]),
    ("file in unknown room", {"attic/x.cpp": ""}, 1, ["folder src/attic is no room"]),
    ("data area takes only state", {"program_data.cpp": '#include "mid/b.h"\n'}, 1,
     ["the data area includes only state headers"]),
    ("allowed includes", KNOWN, 0, [], ALLOWING),
    ("another room's tables", {"high/h.cpp": '#include "low/low.h"\n#include "low/low_state.h"\n'},
     1, ["high/h.cpp:2: high includes low/low_state.h, the tables of low"]),
    ("own tables and the data area", {"low/a.cpp": '#include "low/low_state.h"\n',
                                      "program_data.h": '#include "low/low_state.h"\n'}, 0, []),
    ("allow line needed no more", {"mid/known.cpp": '#include "high/h.h"\n'}, 1,
     ["allow high/old.cpp low/low_state.h is needed no more"], ALLOWING),
    ("room lines are no floor", {"side/s.cpp": '#include "low/a.h"\n#include "side/s.h"\n',
                                 "side/s.h": "", "low/a.h": ""}, 0, [], APART),
    ("room outside the program included",
     {"high/h.cpp": '#include "side/s.h"\n', "main.cpp": '#include "side/s.h"\n',
      "side/s.h": ""}, 1,
     ["high/h.cpp:1: side/s.h is of side, a room outside the program",
      "main.cpp:1: side/s.h is of side, a room outside the program"], APART),
]


def run(files, floors_text):
    with tempfile.TemporaryDirectory() as root:
        floors = os.path.join(root, "floors.txt")
        with open(floors, "w") as f:
            f.write(floors_text)
        src = os.path.join(root, "src")
        for path, text in files.items():
            full = os.path.join(src, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        r = subprocess.run([sys.executable, CHECK, floors, src], capture_output=True, text=True)
        return r.returncode, r.stdout


failed = 0
for name, files, status, texts, *floors in CASES:
    got, out = run(files, floors[0] if floors else FLOORS)
    missing = [t for t in texts if t not in out]
    if got != status or missing:
        failed += 1
        print(f"FAIL {name}: status {got} (want {status}); missing {missing}; output:\n{out}")
sys.exit(1 if failed else 0)
