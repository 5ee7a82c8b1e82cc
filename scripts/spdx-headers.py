#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Gives every tracked source file that lacks one the licence line
`SPDX-License-Identifier: MIT` as its first comment (after a #! line).
Safe to run again; prints the files it changed."""
import os
import subprocess

COMMENTS = {
    (".cpp", ".h"): "// ",
    (".py", ".sh", ".cmake", "CMakeLists.txt"): "# ",
}
TAG = "SPDX-License-Identifier: MIT"

root = subprocess.run(["git", "rev-parse", "--show-toplevel"], capture_output=True, text=True,
                      check=True).stdout.strip()
files = subprocess.run(["git", "ls-files"], cwd=root, capture_output=True, text=True, check=True).stdout.split()
for name in files:
    prefix = next((p for ends, p in COMMENTS.items() if name.endswith(ends)), None)
    if prefix is None:
        continue
    path = os.path.join(root, name)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    if TAG in text[:500]:
        continue
    line = prefix + TAG + "\n"
    if text.startswith("#!"):
        first, _, rest = text.partition("\n")
        text = first + "\n" + line + rest
    else:
        text = line + text
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    print(name)
