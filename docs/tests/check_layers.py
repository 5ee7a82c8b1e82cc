#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The map of the libraries in docs/maintainers.md ("Which library uses
which") is true of the code: every #include of a program's source (tests,
benchmarks, fuzzers and test helpers aside) reaches only its own library's
folder or those of the libraries the map says it uses, directly or through
them, and only the Qt modules the map gives those libraries. A library whose
row names no Qt module includes no Qt header."""
import glob
import os
import re
import sys
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
QT_MODULES = ["Qt Core", "Qt Gui", "Qt Widgets"]  # each includes the ones before it
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def read_map():
    with open(os.path.join(ROOT, "docs", "maintainers.md"), encoding="utf-8") as f:
        text = f.read()
    section = text.split("## Which library uses which", 1)[1].split("\n## ", 1)[0]
    rows = [line for line in section.splitlines() if line.startswith("| `")]
    libraries = {}
    for row in rows:
        cells = [cell.strip() for cell in row.strip("|").split("|")]
        names, folders = re.findall(r"`([^`]+)`", cells[0]), re.findall(r"`([^`]+)`", cells[1])
        uses = cells[2]
        for i, name in enumerate(names):
            libraries[name] = {"folder": folders[i] if len(folders) == len(names) else folders[0],
                               "uses": set(re.findall(r"`([^`]+)`", uses)),
                               "qt": max([QT_MODULES.index(m) for m in QT_MODULES if m in uses], default=-1)}
    return libraries


def qt_module_of(header):
    """The index in QT_MODULES of the module that has this header, or None."""
    for i, module in enumerate(["QtCore", "QtGui", "QtWidgets"]):
        if glob.glob("/usr/include/*/qt6/%s/%s" % (module, header)) + glob.glob(
                "/usr/include/qt6/%s/%s" % (module, header)):
            return i
    return None


class LayerMap(unittest.TestCase):
    def test_the_map_is_true_of_the_includes(self):
        libraries = read_map()
        self.assertGreaterEqual(len(libraries), 10, "the map's table was not found")
        folder_of = {lib["folder"]: name for name, lib in libraries.items()}

        def reach(name, seen):
            for used in libraries[name]["uses"]:
                if used in libraries and used not in seen:
                    seen.add(used)
                    reach(used, seen)
            return seen

        faults = []
        for name, lib in libraries.items():
            reachable = reach(name, {name})
            qt = max(libraries[r]["qt"] for r in reachable)
            folder = os.path.join(ROOT, lib["folder"])
            self.assertTrue(os.path.isdir(folder), "%s: no folder %s" % (name, lib["folder"]))
            for path in sorted(glob.glob(os.path.join(folder, "*.h")) + glob.glob(os.path.join(folder, "*.cpp"))):
                shown = os.path.relpath(path, ROOT)
                with open(path, encoding="utf-8") as f:
                    source = f.read()
                for kind, header in INCLUDE.findall(source):
                    if kind == '"' and "/" in header:
                        target = folder_of.get(os.path.dirname(header))
                        if target not in reachable:
                            faults.append("%s (%s) includes %s, of %s" % (shown, name, header, target or "no library"))
                    elif kind == "<" and header.startswith("Q"):
                        module = qt_module_of(header)
                        if module is not None and module > qt:
                            faults.append("%s (%s) includes <%s> of %s" % (shown, name, header, QT_MODULES[module]))
        self.assertEqual(faults, [])


if __name__ == "__main__":
    sys.exit(unittest.main())
