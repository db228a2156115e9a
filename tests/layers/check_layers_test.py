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
allow mid/known.cpp high/h.h
"""

CASES = [
    # (name, files {path: text}, expected exit status, texts the report must hold)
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
    ("allowed back-include", {"mid/known.cpp": '#include "high/h.h"\n', "high/h.h": ""}, 0, []),
]


def run(files):
    with tempfile.TemporaryDirectory() as root:
        floors = os.path.join(root, "floors.txt")
        with open(floors, "w") as f:
            f.write(FLOORS)
        src = os.path.join(root, "src")
        for path, text in files.items():
            full = os.path.join(src, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        r = subprocess.run([sys.executable, CHECK, floors, src], capture_output=True, text=True)
        return r.returncode, r.stdout


failed = 0
for name, files, status, texts in CASES:
    got, out = run(files)
    missing = [t for t in texts if t not in out]
    if got != status or missing:
        failed += 1
        print(f"FAIL {name}: status {got} (want {status}); missing {missing}; output:\n{out}")
sys.exit(1 if failed else 0)
