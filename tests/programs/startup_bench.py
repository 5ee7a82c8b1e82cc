#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Whole-process start-up and peak memory of the programs against a yardstick.

The yardstick is a Qt window of the program's size with one label and one
button, built the same way. Each program and its yardstick are started RUNS
times, alternating, with SITEKIT_EXIT_AFTER_SHOW=1 so that each ends once
its window's first frame is drawn. Printed are the medians, with their
ratios, of the start (from just before the process is started to the
monotonic time at which it drew its first frame, which it prints), of the
whole process (to its end, after it has torn its window down) and of the
peak resident set size (the kernel's maxrss of the ended process). It
measures; it asserts nothing about speed. A program that fails to start,
exits non-zero or does not report its first frame fails the run.

Every measured process runs on one CPU, the last this benchmark may use, and
the benchmark itself on the first. Left to the scheduler, a start landed on
either CPU of a two-core virtual machine, and the same yardstick took about
43 ms or about 53 ms in alternate runs, so that its median followed whichever
CPU it happened to get. Pinned, its runs agree within a few per cent, and the
programs and the yardstick run under the same conditions. --no-pin measures
as the scheduler places them.

usage: startup_bench.py [--runs N] --yardstick YARDSTICK NAME=PROGRAM=WIDTHxHEIGHT...
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing"))
from medians import Medians, print_context  # noqa: E402


def measuring_cpus(pin):
    """The CPU the benchmark runs on and the CPU the measured processes run
    on, or None for both when they are not pinned."""
    if not pin:
        return None, None
    cpus = sorted(os.sched_getaffinity(0))
    return cpus[0], cpus[-1]


def start_once(command, env, cwd, cpu):
    """Seconds from the start of the process to its first drawn frame and to
    its end, and its peak RSS in KiB."""
    pin = None if cpu is None else (lambda: os.sched_setaffinity(0, {cpu}))
    started = time.monotonic_ns()  # the clock the process prints its frame time in
    process = subprocess.Popen(command, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=pin)
    _, status, usage = os.wait4(process.pid, 0)
    ended = time.monotonic_ns()
    process.returncode = os.waitstatus_to_exitcode(status)
    output = process.stdout.read().decode(errors="replace")
    errors = process.stderr.read().decode(errors="replace")
    process.stdout.close()
    process.stderr.close()
    if process.returncode != 0:
        sys.exit(f"{' '.join(command)} exited with {process.returncode}: {errors}")
    frame = re.search(r"^first frame (\d+)$", output, re.M)
    if not frame:
        sys.exit(f"{' '.join(command)} did not report its first frame: {output}{errors}")
    return (int(frame.group(1)) - started) / 1e9, (ended - started) / 1e9, usage.ru_maxrss


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=21)
    parser.add_argument("--yardstick", required=True)
    parser.add_argument("--no-pin", dest="pin", action="store_false",
                        help="leave the processes to the scheduler instead of one CPU")
    parser.add_argument("programs", nargs="+", metavar="NAME=PROGRAM=WIDTHxHEIGHT")
    args = parser.parse_args()
    own_cpu, measured_cpu = measuring_cpus(args.pin)
    if own_cpu is not None:
        os.sched_setaffinity(0, {own_cpu})

    with tempfile.TemporaryDirectory() as cwd:
        env = dict(os.environ, SITEKIT_EXIT_AFTER_SHOW="1", SITEKIT_USER_ROOT=os.path.join(cwd, "user"))
        env.setdefault("QT_QPA_PLATFORM", "offscreen")
        env.pop("SITEKIT_REPORT", None)
        commands = {}
        for entry in args.programs:
            name, program, size = entry.split("=")
            commands[name] = [os.path.abspath(program)]
            commands[f"yardstick {size}"] = [os.path.abspath(args.yardstick), size]
        figures = Medians()
        for command in commands.values():  # warm the page cache once
            start_once(command, env, cwd, measured_cpu)
        for _ in range(args.runs):
            for name, command in commands.items():
                frame, whole, peak = start_once(command, env, cwd, measured_cpu)
                figures.add(f"{name} start", frame * 1000, "ms")
                figures.add(f"{name} whole process", whole * 1000, "ms")
                figures.add(f"{name} peak RSS", peak / 1024, "MiB")

    print_context(platform=env["QT_QPA_PLATFORM"],
                  cpu="not pinned" if measured_cpu is None else f"{measured_cpu} (benchmark on {own_cpu})",
                  runs=args.runs)
    figures.print()
    for entry in args.programs:
        name, _, size = entry.split("=")
        for measure in ("start", "whole process", "peak RSS"):
            figures.print_ratio(f"{name} {measure}", f"yardstick {size} {measure}")

if __name__ == "__main__":
    main()
