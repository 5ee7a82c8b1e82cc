#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The spam guard's costs: how long the form's proof of work takes in each
browser engine, and the script's time per post (real php-cgi) with the guard
on and off, with 100,000 used tokens of the last day in its state.

The proof: the page holding the form (default work) is loaded from php -S
and Send pressed at once; the time from the page's script to the post,
which waits for the proof, is the proof's time as a visitor meets it (the
challenge's fetch included). The post: the same message through php-cgi,
the guard's post with a token that holds. It measures; it asserts nothing
about speed.

Needs PELMORA_CLI in the environment.
usage: spam_guard_bench.py [--runs N]
"""
import argparse
import hashlib
import hmac
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testing"))
from browser import Browser, ENGINES  # noqa: E402
from medians import Medians, print_context  # noqa: E402

USED_TOKENS = 100_000
POSTS = 20  # posts per round and script
FIELDS = {"name": "Ann", "email": "ann@example.org", "subject": "Hello", "message": "A message of some length. " * 8}


def build(folder, *options):
    os.makedirs(folder)
    subprocess.run([os.environ["PELMORA_CLI"], "--script", os.path.join(folder, "contact.php"),
                    "--markup", os.path.join(folder, "form.html"), *options], check=True)
    with open(os.path.join(folder, "form.html"), encoding="utf-8") as f:
        form = f.read()
    with open(os.path.join(folder, "index.html"), "w", encoding="utf-8") as f:
        f.write('<!DOCTYPE html>\n<html lang="en"><head><meta charset="utf-8"><title>Contact</title></head>'
                f"<body>{form}</body></html>\n")
    return os.path.join(folder, "contact.php")


def secret_of(script):
    with open(script, encoding="utf-8") as f:
        return bytes.fromhex(re.search(r"hex2bin\('([0-9a-f]{64})'\)", f.read()).group(1))


def token(secret, issued, number):
    text = f"c.{issued}.{number:016x}"
    return text + "." + hmac.new(secret, text.encode(), hashlib.sha256).hexdigest()


def fill_used_tokens(temp, script):
    """USED_TOKENS used tokens, spread over the last 24 hours, as the script keeps them."""
    md5 = hashlib.md5(script.encode()).hexdigest()
    state = os.path.join(temp, f"contactform-{os.geteuid()}-{md5}")
    tokens = os.path.join(state, "tokens")
    os.makedirs(tokens, mode=0o700)
    os.chmod(state, 0o700)
    hour = int(time.time()) // 3600
    for number in range(USED_TOKENS):
        name = f"{(number * 2654435761) % 2**64:016x}"
        branch = os.path.join(tokens, str(hour - number % 24), name[:2])
        if not os.path.isdir(branch):
            os.makedirs(branch, mode=0o700)
        open(os.path.join(branch, name[2:]), "x").close()


def post(script, ini, fields):
    body = urllib.parse.urlencode(fields).encode()
    env = {"GATEWAY_INTERFACE": "CGI/1.1", "REQUEST_METHOD": "POST", "REDIRECT_STATUS": "200",
           "SCRIPT_FILENAME": script, "SCRIPT_NAME": "/contact.php", "REQUEST_URI": "/contact.php",
           "SERVER_PROTOCOL": "HTTP/1.1", "REMOTE_ADDR": "192.0.2.1", "HTTP_HOST": "www.example.com",
           "CONTENT_TYPE": "application/x-www-form-urlencoded", "CONTENT_LENGTH": str(len(body)),
           "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
    args = ["php-cgi"]
    for setting in ini:
        args += ["-d", setting]
    started = time.perf_counter()
    run = subprocess.run(args, input=body, env=env, capture_output=True, check=True)
    elapsed = time.perf_counter() - started
    if b"Email was sucesfully sent" not in run.stdout:
        sys.exit(f"a post was not sent: {run.stdout[-400:]!r} {run.stderr[-400:]!r}")
    return elapsed


def serve(folder, *ini):
    """php -S on a free port of 127.0.0.1 serving the folder, with workers of
    its own (alone it answers one connection at a time, and a connection a
    browser opens ahead and leaves idle holds up the page); (process, port)."""
    env = dict(os.environ, PHP_CLI_SERVER_WORKERS="4")
    temp = tempfile.mkdtemp(dir=folder)
    args = ["php", "-d", f"sys_temp_dir={temp}"]
    for setting in ini:
        args += ["-d", setting]
    server = subprocess.Popen(args + ["-S", "127.0.0.1:0", "-t", folder],
                              env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    while True:
        line = server.stderr.readline()
        if not line:
            server.wait()
            raise RuntimeError("php -S did not start")
        found = re.search(r"http://127\.0\.0\.1:(\d+)", line)
        if found:
            return server, int(found.group(1))


def proof_times(folder, engine, runs, figures):
    server, port = serve(folder)
    try:
        url = f"http://127.0.0.1:{port}/index.html"
        with Browser(engine=engine) as browser:
            page = browser.open(url)
            for _ in range(runs):
                page.run("goto", url)
                page.evaluate("sessionStorage.start = performance.timeOrigin"
                              " + performance.getEntriesByType('navigation')[0].domInteractive;"
                              " document.querySelector('[type=submit]').click(); 'pressed'")
                page.run("wait_load")
                figures.add(f"proof of work, {engine}", float(page.evaluate(
                    "performance.timeOrigin - Number(sessionStorage.start)")), "ms")
    finally:
        server.terminate()
        server.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=15)
    runs = parser.parse_args().runs
    figures = Medians()
    folder = tempfile.mkdtemp(prefix="spam-guard-bench-")
    try:
        guarded = build(os.path.join(folder, "on"), "--spam-guard", "--spam-guard-seconds", "0")
        plain = build(os.path.join(folder, "off"))
        for engine in ENGINES:
            proof_times(os.path.join(folder, "on"), engine, runs * 2, figures)

        temp = os.path.join(folder, "tmp")
        os.makedirs(temp)
        fill_used_tokens(temp, guarded)
        ini = ["sendmail_path=cat >/dev/null", f"sys_temp_dir={temp}", "error_log=/dev/null"]
        secret = secret_of(guarded)
        number = 0
        for _ in range(runs):
            for name, script in (("post, guard off", plain), ("post, guard on", guarded)):
                times = []
                for _ in range(POSTS):
                    fields = dict(FIELDS)
                    if script == guarded:
                        number += 1
                        fields["form_token"] = token(secret, int(time.time()), 2**63 + number)
                    times.append(post(script, ini, fields))
                figures.add(name, sorted(times)[POSTS // 2] * 1000, "ms")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print_context(used_tokens=USED_TOKENS, work="16 bits (default)", runs=runs)
    figures.print()
    figures.print_ratio("post, guard on", "post, guard off")


if __name__ == "__main__":
    main()
