#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Whole-process timing of Pelmora's banner chain against one plain start.

The chain: P1 started with a JPEG file, until P3 (started with deltemp by the
swap copy) has shown its window with the new banner. The plain start: pelmora
without arguments, until its window is shown. Both are timed from the start
of the first process to the moment its report line appears (SITEKIT_REPORT),
alternating, each run on a fresh copy of the built program; the median of
each and their ratio are printed, and the chain's ratio once more without
the banner timer's 200 ms interval. It measures; it asserts nothing about
speed. A run that does not reach its window fails the benchmark.

Needs PELMORA, OMBRISK, EXEBRAND and BANNER_JPEG in the environment.
usage: chain_bench.py [--runs N]
"""
import argparse
import os
import shutil
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing"))
from medians import Medians, print_context  # noqa: E402
from programs import Place, become_subreaper, kill_all, reap_all  # noqa: E402


# The interval of the banner timer: the window stores the picture that long
# after it was made, by design; the rest of the chain is the programs' work.
BANNER_TIMER_MS = 200
LESS_TIMER = "banner chain less its timer"


def timed(place, args, is_shown):
    place.install("pelmora")
    if os.path.exists(place.path("temp0a0.exe")):
        os.remove(place.path("temp0a0.exe"))
    place.lines()
    started = time.perf_counter()
    # P3 lingers a little so that the report is read while it runs; the chain
    # is ended by signal as soon as its window was reported.
    process = place.start("pelmora", args, SITEKIT_EXIT_AFTER_MS=2000)
    line = place.wait_for_line(is_shown, timeout=60)
    elapsed = time.perf_counter() - started
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    kill_all()
    reap_all(process.pid, time.monotonic() + 60)
    if line is None:
        sys.exit(f"pelmora {' '.join(args)}: no window reported")
    return elapsed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=15)
    args = parser.parse_args()

    become_subreaper()
    place = Place(os.environ["PELMORA"], os.environ["OMBRISK"])
    try:
        shutil.copyfile(os.environ["BANNER_JPEG"], place.path("banner.jpg"))
        kinds = {
            "plain start": ([], lambda line: line["event"] == "shown"),
            "banner chain": (["banner.jpg"],
                             lambda line: line["event"] == "shown" and line["arguments"] == ["deltemp"]
                             and line["banner"] != "0x0"),
        }
        figures = Medians()
        for name, (arguments, is_shown) in kinds.items():  # warm the page cache once
            timed(place, arguments, is_shown)
        for _ in range(args.runs):
            for name, (arguments, is_shown) in kinds.items():
                figures.add(name, timed(place, arguments, is_shown) * 1000, "ms")
            figures.add(LESS_TIMER, figures.last("banner chain") - BANNER_TIMER_MS, "ms")
    finally:
        place.remove()

    print_context(platform=os.environ.get("QT_QPA_PLATFORM", "offscreen"), runs=args.runs)
    figures.print()
    figures.print_ratio("banner chain", "plain start")
    figures.print_ratio(LESS_TIMER, "plain start")

if __name__ == "__main__":
    main()
