# SPDX-License-Identifier: MIT
"""Medians of repeated measurements, printed the same way by every benchmark.

    figures = Medians()
    for _ in range(runs):
        figures.add("plain start", seconds * 1000, "ms")
    print_context(platform="offscreen", runs=runs)
    figures.print()
    figures.print_ratio("banner chain", "plain start")

prints

    platform: offscreen, runs: 15 each
    plain start                    median    204.5 ms   (min 198.2, max 230.1, 15 runs)
    ratio banner chain / plain start: 4.22

Run as a program, it runs a Google Benchmark program with repetitions and
prints the medians of its benchmarks the same way:

    python3 medians.py [--repetitions N] BENCHMARK_PROGRAM [benchmark options...]
"""

import argparse
import json
import statistics
import subprocess
import sys

NAME_WIDTH = 32


def print_context(**facts):
    """One line naming what the figures depend on: "platform: offscreen, runs: 15 each"."""
    print(", ".join(f"{name}: {value} each" if name == "runs" else f"{name}: {value}" for name, value in facts.items()))


class Medians:
    """Samples by name, each name with its unit; names print in the order first added."""

    def __init__(self):
        self._samples = {}
        self._units = {}

    def add(self, name, value, unit):
        self._samples.setdefault(name, []).append(value)
        self._units.setdefault(name, unit)

    def last(self, name):
        return self._samples[name][-1]

    def median(self, name):
        return statistics.median(self._samples[name])

    def line(self, name):
        samples = self._samples[name]
        return (f"{name:{NAME_WIDTH}s} median {self.median(name):10.1f} {self._units[name]:4s} "
                f"(min {min(samples):.1f}, max {max(samples):.1f}, {len(samples)} runs)")

    def print(self):
        for name in self._samples:
            print(self.line(name))

    def ratio(self, numerator, denominator):
        return self.median(numerator) / self.median(denominator)

    def print_ratio(self, numerator, denominator):
        print(f"ratio {numerator} / {denominator}: {self.ratio(numerator, denominator):.2f}")


def google_benchmark(command, repetitions):
    """Runs a Google Benchmark program repetitions times over; the real time
    of each repetition, by benchmark."""
    done = subprocess.run([*command, f"--benchmark_repetitions={repetitions}", "--benchmark_format=json"],
                          stdout=subprocess.PIPE, check=True)
    figures = Medians()
    for run in json.loads(done.stdout)["benchmarks"]:
        if run.get("run_type", "iteration") == "iteration":
            figures.add(run["run_name"], run["real_time"], run["time_unit"])
    return figures


def main():
    parser = argparse.ArgumentParser(description="Medians of a Google Benchmark program's repetitions.")
    parser.add_argument("--repetitions", type=int, default=9)
    parser.add_argument("command", nargs=argparse.REMAINDER, metavar="PROGRAM [OPTIONS...]")
    args = parser.parse_args()
    if not args.command:
        parser.error("no benchmark program given")
    figures = google_benchmark(args.command, args.repetitions)
    print_context(runs=args.repetitions)
    figures.print()


if __name__ == "__main__":
    sys.exit(main())
