#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs the examples of the user guides, so that they cannot drift from the programs.

In each Markdown file given, in the order they stand:
- a fenced ```sh block is run by bash (`set -euo pipefail`) in a fresh folder
  of that file, with the built command-line tools on PATH; it must succeed;
- a fenced ```json block is a settings file: written under the name of an
  `<!-- file: NAME -->` line just above it (a later ```sh block uses it),
  and in every case read by `pelmora-cli --settings`, which must accept it;
- an `<!-- setup: COMMAND -->` line is run like a ```sh block but is not shown
  to the reader: it puts in place what the example takes for granted (a
  program to brand, a picture);
- every PHP file the examples made must pass `php -l`.
Blocks of any other kind (```text, ```console) are not run: they show
output, or set-up commands that the test suite runs anyway.

The programs come from the environment (PELMORA_CLI, OMBRISK_CLI, EXEBRAND,
PELMORA), as CTest hands them over.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
GUIDES = [ROOT / "README.md", *sorted((ROOT / "docs").glob("*.md"))]

FENCE = re.compile(r"^```(\w*)\s*$")
FILE_MARK = re.compile(r"^<!--\s*file:\s*(\S+)\s*-->\s*$")
SETUP_MARK = re.compile(r"^<!--\s*setup:\s*(.+?)\s*-->\s*$")


def blocks(text):
    """Yields (kind, body, name, line) for each fenced block and setup line."""
    lines = text.splitlines()
    i = 0
    pending_name = None
    while i < len(lines):
        line = lines[i]
        setup = SETUP_MARK.match(line)
        if setup:
            yield "setup", setup.group(1), None, i + 1
            i += 1
            continue
        mark = FILE_MARK.match(line)
        if mark:
            pending_name = mark.group(1)
            i += 1
            continue
        fence = FENCE.match(line)
        if fence:
            start = i + 1
            j = start
            while j < len(lines) and not lines[j].startswith("```"):
                j += 1
            yield fence.group(1), "\n".join(lines[start:j]) + "\n", pending_name, start
            pending_name = None
            i = j + 1
            continue
        if line.strip():
            pending_name = None
        i += 1


def tool_path():
    folders = []
    for variable in ("PELMORA_CLI", "OMBRISK_CLI", "EXEBRAND"):
        program = os.environ.get(variable)
        if program:
            folders.append(str(Path(program).parent))
    return os.pathsep.join(folders + [os.environ.get("PATH", "")])


class GuideExamples(unittest.TestCase):
    def run_shell(self, script, where, guide, line):
        env = dict(os.environ, PATH=tool_path())
        done = subprocess.run(
            ["bash", "-c", "set -euo pipefail\n" + script],
            cwd=where,
            env=env,
            capture_output=True,
            text=True,
            timeout=60,
        )
        self.assertEqual(
            done.returncode,
            0,
            f"{guide.name}:{line}: the example failed\n{script}\n"
            f"stdout:\n{done.stdout}\nstderr:\n{done.stderr}",
        )

    def check_settings(self, body, where, guide, line):
        settings = Path(where) / ".settings-under-test.json"
        settings.write_text(body)
        done = subprocess.run(
            [os.environ["PELMORA_CLI"], "--settings", str(settings), "--script", str(Path(where) / ".check.php")],
            capture_output=True,
            text=True,
            timeout=60,
        )
        self.assertEqual(done.returncode, 0, f"{guide.name}:{line}: pelmora-cli refuses the settings\n{body}\n{done.stderr}")

    def test_every_example_runs(self):
        ran = 0
        for guide in GUIDES:
            with self.subTest(guide=guide.name), tempfile.TemporaryDirectory() as where:
                for kind, body, name, line in blocks(guide.read_text()):
                    if kind == "json":
                        if name:
                            (Path(where) / name).write_text(body)
                        self.check_settings(body, where, guide, line)
                        ran += 1
                    elif kind in ("sh", "setup"):
                        self.run_shell(body, where, guide, line)
                        ran += kind == "sh"
                for php in Path(where).rglob("*.php"):
                    lint = subprocess.run(["php", "-l", str(php)], capture_output=True, text=True)
                    self.assertEqual(lint.returncode, 0, f"{guide.name}: {php.name} is not valid PHP\n{lint.stdout}")
        self.assertGreater(ran, 0, "no example found: the guides or this test lost their fences")


if __name__ == "__main__":
    missing = [v for v in ("PELMORA_CLI", "OMBRISK_CLI") if not os.environ.get(v)]
    if missing or not shutil.which("php"):
        sys.exit(f"needs {', '.join(missing) or 'php'}")
    unittest.main()
