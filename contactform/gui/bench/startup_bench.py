#!/usr/bin/env python3
"""Whole-process start-up and peak memory of the programs against a yardstick.

The yardstick is a Qt window of the program's size with one label and one
button, built the same way. Each program and its yardstick are started RUNS
times, alternating, with SITEKIT_EXIT_AFTER_SHOW=1 so that each ends right
after its first window is shown; the medians of the wall-clock time and of
the peak resident set size (the kernel's maxrss of the ended process) are
printed, with their ratios. It measures; it asserts nothing about speed. A
program that fails to start or exits non-zero fails the run.

usage: startup_bench.py [--runs N] --yardstick YARDSTICK NAME=PROGRAM=WIDTHxHEIGHT...
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def start_once(command, env, cwd):
    """Seconds from start to end of the process, and its peak RSS in KiB."""
    started = time.perf_counter()
    process = subprocess.Popen(command, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - started
    process.returncode = os.waitstatus_to_exitcode(status)
    errors = process.stderr.read().decode(errors="replace")
    process.stderr.close()
    if process.returncode != 0:
        sys.exit(f"{' '.join(command)} exited with {process.returncode}: {errors}")
    return elapsed, usage.ru_maxrss


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=21)
    parser.add_argument("--yardstick", required=True)
    parser.add_argument("programs", nargs="+", metavar="NAME=PROGRAM=WIDTHxHEIGHT")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as cwd:
        env = dict(os.environ, SITEKIT_EXIT_AFTER_SHOW="1", SITEKIT_USER_ROOT=os.path.join(cwd, "user"))
        env.setdefault("QT_QPA_PLATFORM", "offscreen")
        env.pop("SITEKIT_REPORT", None)
        commands = {}
        for entry in args.programs:
            name, program, size = entry.split("=")
            commands[name] = [os.path.abspath(program)]
            commands[f"yardstick {size}"] = [os.path.abspath(args.yardstick), size]
        times = {name: [] for name in commands}
        peaks = {name: [] for name in commands}
        for command in commands.values():  # warm the page cache once
            start_once(command, env, cwd)
        for _ in range(args.runs):
            for name, command in commands.items():
                elapsed, peak = start_once(command, env, cwd)
                times[name].append(elapsed)
                peaks[name].append(peak)

    print(f"platform: {env['QT_QPA_PLATFORM']}, runs: {args.runs} each")
    for name in commands:
        print(f"{name:18s} start median {statistics.median(times[name]) * 1000:7.1f} ms "
              f"(min {min(times[name]) * 1000:.1f}, max {max(times[name]) * 1000:.1f}), "
              f"peak RSS median {statistics.median(peaks[name]) / 1024:5.1f} MiB")
    for entry in args.programs:
        name, _, size = entry.split("=")
        yardstick = f"yardstick {size}"
        start = statistics.median(times[name]) / statistics.median(times[yardstick])
        memory = statistics.median(peaks[name]) / statistics.median(peaks[yardstick])
        print(f"{name} / yardstick: start {start:.2f}, peak RSS {memory:.2f}")


if __name__ == "__main__":
    main()
