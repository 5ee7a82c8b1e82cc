# SPDX-License-Identifier: MIT
"""The README's table of snippet verdicts, made from what the browser tests saw.

snippet_verdicts_in_browser.py writes snippet-verdicts-ENGINE.json for each
engine it runs in; this script turns the two files into the table, one
column per engine for the originals and one per engine for the versions for
today, and either checks that the README holds exactly that table (CTest runs
it after both engines' verdict tests) or writes it there.

    python3 snippet_table.py --check README.md   # fails, showing the table, on any difference
    python3 snippet_table.py --write README.md

SNIPPET_VERDICTS_DIR is the folder of the JSON files (the build folder under
CTest), OMBRISK_CLI the program whose help names each kind.
"""

import argparse
import json
import os
import re
import subprocess
import sys

ENGINES = [("chromium", "Chromium"), ("firefox", "Firefox")]
BEGIN = "<!-- snippet verdicts: made from the browser tests by snippets/core/tests/snippet_table.py -->"
END = "<!-- end of snippet verdicts -->"
CELLS = {"works": "works", "broken": "broken", "none": "the original"}


def titles(cli):
    """Each kind's title as the program's help gives it ("Break Frames")."""
    help_text = subprocess.run([cli, "--help"], check=True, capture_output=True, text=True).stdout
    kinds = help_text.split("\nKinds:\n", 1)[1].split("\n\n", 1)[0]
    return dict(re.findall(r"^\s+(\S+)\s+([^:\n]+):", kinds, re.M))


def load(folder):
    reports = {}
    for engine, _ in ENGINES:
        path = os.path.join(folder, "snippet-verdicts-%s.json" % engine)
        try:
            with open(path, encoding="utf-8") as f:
                reports[engine] = json.load(f)
        except FileNotFoundError:
            raise SystemExit("no %s: the verdict tests have not run in %s" % (path, engine))
    return reports


def table(reports, names):
    """The Markdown table, and the cells no test proved."""
    unproved = []
    header = ["snippet"] + ["original in %s" % name for _, name in ENGINES] \
        + ["for today in %s" % name for _, name in ENGINES]
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    kinds = [row["kind"] for row in reports[ENGINES[0][0]]["snippets"]]
    for engine, _ in ENGINES[1:]:
        if [row["kind"] for row in reports[engine]["snippets"]] != kinds:
            raise SystemExit("the engines' verdict files list different snippets")
    for index, kind in enumerate(kinds):
        cells = [names.get(kind, kind)]
        for version in ("original", "today"):
            for engine, name in ENGINES:
                verdict = reports[engine]["snippets"][index][version]["verdict"]
                if verdict not in CELLS:
                    unproved.append("%s, %s, %s: %s" % (kind, version, name, verdict))
                cells.append(CELLS.get(verdict, verdict))
        lines.append("| " + " | ".join(cells) + " |")
    return "\n".join(lines) + "\n", unproved


def block(text):
    """The table between the markers in the README text, and where it is."""
    start = text.find(BEGIN)
    end = text.find(END, start)
    if start < 0 or end < 0:
        raise SystemExit("the README has no snippet verdict markers")
    start += len(BEGIN) + 1
    return text[start:end], start, end


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    mode = parser.add_mutually_exclusive_group(required=True)
    mode.add_argument("--check", metavar="README")
    mode.add_argument("--write", metavar="README")
    options = parser.parse_args()

    folder = os.environ.get("SNIPPET_VERDICTS_DIR", os.getcwd())
    made, unproved = table(load(folder), titles(os.environ.get("OMBRISK_CLI", "ombrisk-cli")))
    readme = options.check or options.write
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    found, start, end = block(text)

    if options.write:
        if unproved:
            raise SystemExit("not written: no test proved\n  " + "\n  ".join(unproved))
        with open(readme, "w", encoding="utf-8") as f:
            f.write(text[:start] + made + text[end:])
        return 0
    if unproved:
        print("No test proved these verdicts (their tests failed):\n  " + "\n  ".join(unproved))
        return 1
    if found != made:
        print("The README's snippet table differs from what the browser tests saw. The table they saw"
              " (snippet_table.py --write README.md puts it there):\n\n" + made)
        return 1
    print("The README's snippet table is what the browser tests saw in both engines.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
