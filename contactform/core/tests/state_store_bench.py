#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The mail-handler script's time per post with its limits kept in the folder
and in Redis, side by side.

pelmora-cli builds the same form twice, with a limit per visitor and one for
all visitors: once with the folder store, once with a Redis store. Each script
is served by its own `php -S` on 127.0.0.1 (mail to a sendmail stand-in that
reads and drops it), the Redis one talking to a redis-server of the
benchmark's own that keeps nothing on disk. Posts go to the two in turn, one
visitor, each post timed from its request to the end of its answer; a round
is `--posts` posts to each, and each round gives one figure per store (the
mean of its posts). The limits are high enough never to refuse: every post
sends. It measures; it asserts nothing about speed. A post that is not sent
fails the benchmark.

Needs PELMORA_CLI in the environment.
usage: state_store_bench.py [--runs N] [--posts N]
"""

import argparse
import http.client
import os
import socket
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testing"))
from medians import Medians, print_context  # noqa: E402


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(port, process, what):
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        if process.poll() is not None:
            sys.exit(f"{what} ended at start")
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                return
        except OSError:
            time.sleep(0.02)
    sys.exit(f"{what} did not start")


def start(argv, port, what, log):
    process = subprocess.Popen(argv, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    wait_for(port, process, what)
    return process


def post(port):
    body = urllib.parse.urlencode({"name": "Ann", "email": "ann@example.org", "subject": "Hello", "message": "Hi"})
    started = time.perf_counter()
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    connection.request("POST", "/contact.php", body, {"Content-Type": "application/x-www-form-urlencoded"})
    page = connection.getresponse().read()
    connection.close()
    elapsed = time.perf_counter() - started
    if b"Email was sucesfully sent" not in page:
        sys.exit("a post was not sent:\n" + page.decode(errors="replace")[-2000:])
    return elapsed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--posts", type=int, default=40)
    args = parser.parse_args()

    processes = []
    with tempfile.TemporaryDirectory(prefix="state-store-bench") as root:
        log = open(os.path.join(root, "servers.log"), "w")
        try:
            redis_port = free_port()
            processes.append(start(["redis-server", "--port", str(redis_port), "--bind", "127.0.0.1", "--save", "",
                                    "--appendonly", "no", "--dir", root, "--logfile", ""],
                                   redis_port, "redis-server", log))
            sendmail = os.path.join(root, "sendmail")
            with open(sendmail, "w") as f:
                f.write("#!/bin/sh\ncat > /dev/null\n")
            os.chmod(sendmail, 0o755)
            ports = {}
            for store in ("folder", f"redis://127.0.0.1:{redis_port}"):
                name = "folder" if store == "folder" else "redis"
                site = os.path.join(root, name)
                os.makedirs(os.path.join(site, "tmp"))
                subprocess.run([os.environ["PELMORA_CLI"], "--script", os.path.join(site, "contact.php"),
                                "--markup", os.path.join(root, name + ".html"), "--max-per-hour", "1000000",
                                "--max-per-hour-all", "1000000", "--state-store", store], check=True)
                port = free_port()
                processes.append(start(["php", "-d", "sendmail_path=" + sendmail,
                                        "-d", "sys_temp_dir=" + os.path.join(site, "tmp"),
                                        "-d", "error_log=" + os.path.join(site, "php.log"),
                                        "-S", f"127.0.0.1:{port}", "-t", site], port, "php -S", log))
                ports[name] = port

            figures = Medians()
            for _ in range(args.runs):
                times = {"folder": [], "redis": []}
                for _ in range(args.posts):
                    for name in ("folder", "redis"):
                        times[name].append(post(ports[name]))
                for name in ("folder", "redis"):
                    figures.add(f"post, limits in the {name}" if name == "folder" else "post, limits in Redis",
                                sum(times[name]) / len(times[name]) * 1000, "ms")
            php = subprocess.run(["php", "-r", "echo PHP_VERSION, ' redis ', phpversion('redis');"],
                                 capture_output=True, text=True).stdout
            redis = subprocess.run(["redis-server", "--version"], capture_output=True, text=True).stdout.split()[2]
            print_context(php=php, redis=redis, posts=f"{args.posts} per store and round", runs=args.runs)
            figures.print()
            figures.print_ratio("post, limits in Redis", "post, limits in the folder")
        finally:
            for process in processes:
                process.kill()
                process.wait()
            log.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
