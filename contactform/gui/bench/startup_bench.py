#!/usr/bin/env python3
"""Whole-process start-up of pelmora against a bare Qt Widgets window.

Starts each program RUNS times, alternating, with SITEKIT_EXIT_AFTER_SHOW=1 so
that it ends right after its first window is shown, and prints the median
wall-clock time of each and their ratio. It measures; it asserts nothing about
speed. A program that fails to start or exits non-zero fails the run.

usage: startup_bench.py [--runs N] PELMORA BARE_WINDOW
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def time_start(program, env, cwd):
    started = time.perf_counter()
    result = subprocess.run([program], env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=60)
    elapsed = time.perf_counter() - started
    if result.returncode != 0:
        sys.exit(f"{program} exited with {result.returncode}: {result.stderr.decode(errors='replace')}")
    return elapsed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=21)
    parser.add_argument("pelmora")
    parser.add_argument("bare")
    args = parser.parse_args()

    env = dict(os.environ, SITEKIT_EXIT_AFTER_SHOW="1")
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    programs = {"pelmora": args.pelmora, "bare-window": args.bare}
    times = {name: [] for name in programs}
    with tempfile.TemporaryDirectory() as cwd:
        for name, program in programs.items():  # warm the page cache once
            time_start(program, env, cwd)
        for _ in range(args.runs):
            for name, program in programs.items():
                times[name].append(time_start(program, env, cwd))

    medians = {name: statistics.median(t) for name, t in times.items()}
    print(f"platform: {env['QT_QPA_PLATFORM']}, runs: {args.runs} each")
    for name, median in medians.items():
        print(f"{name:12s} median {median * 1000:8.1f} ms  (min {min(times[name]) * 1000:.1f}, "
              f"max {max(times[name]) * 1000:.1f})")
    print(f"ratio pelmora / bare-window: {medians['pelmora'] / medians['bare-window']:.2f}")


if __name__ == "__main__":
    main()
