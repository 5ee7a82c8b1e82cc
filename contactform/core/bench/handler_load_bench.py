#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The mail-handler script under load, served as a site serves it.

nginx in front of php-fpm (16 workers each in two pools, opcache on: one
pool's mail program takes no time, the other's 50 ms), loaded by ab. Each
figure is measured beside its yardstick in the same round, the rounds
alternate, and the medians of the rounds and their ratios are printed:

  (a) a bare script that calls mail() once, against the script pelmora-cli
      writes by default, and with the honeypot and both limits (the fast and
      the 50 ms mail program), at 1, 8 and 32 posts at once;
  (c) a bare script that runs one plain SMTP session, against the script
      that sends through SMTP, both to testing/smtp_server.py on 127.0.0.1;
  the ms per post with the limits when the hour has seen 10 ... 1,000,000
      visitors (their state written beforehand as the script writes it).

Every post must get its success page (ab's failed and non-2xx counts are
checked, and a sample post's page is read). It measures; it asserts nothing
about speed.

Needs PELMORA_CLI in the environment, and nginx, php-fpm8.2 and ab.
usage: handler_load_bench.py [--runs N] [--seconds S] [--visitors N,N,...]
"""
import argparse
import hashlib
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testing"))
from medians import Medians, print_context  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
WORKERS = 16
CONCURRENCY = (1, 8, 32)
POST = {"name": "Ann", "email": "ann@example.org", "subject": "Hello", "message": "Hi there"}
# Mails per visitor and hour, and so high for all that no post is refused.
PER_VISITOR = 5
LIMIT = 100000000

BARE_MAIL = """<?php
$sent = mail("you@example.com", "[webform] " . ($_POST['subject'] ?? ""), $_POST['message'] ?? "",
    "From: " . ($_POST['email'] ?? ""));
echo $sent ? "Email was sucesfully sent" : "not sent";
"""

# One plain SMTP session: each command, then its reply; the message and its
# dot in one write.
BARE_SMTP = """<?php
$conn = stream_socket_client("tcp://localhost:%(port)d", $number, $text, 10);
function reply($conn)
{
    while (($line = fgets($conn, 1024)) !== false && isset($line[3]) && $line[3] == "-")
        ;
    return (int)$line;
}
$ok = reply($conn) == 220;
foreach (array("EHLO localhost" => 250, "MAIL FROM:<forms@example.org>" => 250, "RCPT TO:<you@example.com>" => 250,
    "DATA" => 354) as $command => $code) {
    fwrite($conn, "$command\\r\\n");
    $ok = $ok && reply($conn) == $code;
}
fwrite($conn, "Subject: Hello\\r\\n\\r\\n" . ($_POST['message'] ?? "") . "\\r\\n.\\r\\n");
$ok = $ok && reply($conn) == 250;
fwrite($conn, "QUIT\\r\\n");
reply($conn);
fclose($conn);
echo $ok ? "Email was sucesfully sent" : "not sent";
"""

NGINX = """worker_processes 4;
daemon off;
master_process on;
user root;
pid %(dir)s/nginx.pid;
error_log %(dir)s/nginx-error.log;
events { worker_connections 1024; }
http {
    access_log off;
    # Every post from a visitor of its own, as in a flood from many IPv6
    # networks, forwarded by 127.0.0.1 as a trusted proxy: so the host name
    # the scripts look up stays that of 127.0.0.1, which takes no resolver.
    map $request_id $visitor {
        "~^(?<a>[0-9a-f]{4})(?<b>[0-9a-f]{4})" "2001:db8:$a:$b::1";
    }
    client_body_temp_path %(dir)s/body;
    fastcgi_temp_path %(dir)s/fastcgi;
    proxy_temp_path %(dir)s/proxy;
    uwsgi_temp_path %(dir)s/uwsgi;
    scgi_temp_path %(dir)s/scgi;
    server {
        listen 127.0.0.1:%(port)d backlog=1024;
        root %(site)s;
        location ~ ^/(fast|slow)/.*\\.php$ {
            include /etc/nginx/fastcgi_params;
            fastcgi_param SCRIPT_FILENAME $document_root$fastcgi_script_name;
            fastcgi_param HTTP_X_FORWARDED_FOR $visitor;
            fastcgi_pass unix:%(dir)s/$1.sock;
        }
    }
}
"""

POOL = """[%(name)s]
listen = %(dir)s/%(name)s.sock
listen.backlog = 1024
pm = static
pm.max_children = %(workers)d
php_admin_value[sendmail_path] = %(sendmail)s
php_admin_value[sys_temp_dir] = %(dir)s/phptmp
php_admin_value[error_log] = %(dir)s/php-error.log
php_admin_flag[log_errors] = on
php_admin_value[opcache.enable] = 1
php_admin_value[opcache.validate_timestamps] = 0
"""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(what, ready, timeout=30):
    deadline = time.monotonic() + timeout
    while not ready():
        if time.monotonic() > deadline:
            sys.exit(f"{what} did not start")
        time.sleep(0.05)


class Site:
    """nginx and php-fpm serving `site`, /fast/ and /slow/ by their own pools."""

    def __init__(self, folder):
        self.dir = folder
        self.site = os.path.join(folder, "site")
        self.port = free_port()
        for sub in ("site/fast", "site/slow", "phptmp"):
            os.makedirs(os.path.join(folder, sub))
        programs = {"fast": "cat >/dev/null", "slow": "cat >/dev/null; sleep 0.05"}
        pools = ["[global]\npid = %s/fpm.pid\nerror_log = %s/fpm.log\ndaemonize = no\n" % (folder, folder)]
        for name, body in programs.items():
            program = os.path.join(folder, f"sendmail-{name}")
            with open(program, "w") as f:
                f.write(f"#!/bin/sh\n{body}\n")
            os.chmod(program, 0o755)
            pools.append(POOL % {"name": name, "dir": folder, "workers": WORKERS, "sendmail": program})
        with open(os.path.join(folder, "fpm.conf"), "w") as f:
            f.write("\n".join(pools))
        with open(os.path.join(folder, "nginx.conf"), "w") as f:
            f.write(NGINX % {"dir": folder, "site": self.site, "port": self.port})
        self.processes = []

    def start(self):
        # php-fpm refuses root without -R; the benchmark runs as whoever runs the tests.
        self.processes.append(subprocess.Popen(["php-fpm8.2", "-F", "-R", "-y", os.path.join(self.dir, "fpm.conf")],
                                               start_new_session=True))
        for name in ("fast", "slow"):
            wait_for("php-fpm", lambda: os.path.exists(os.path.join(self.dir, f"{name}.sock")))
        self.processes.append(subprocess.Popen(["nginx", "-p", self.dir, "-c", os.path.join(self.dir, "nginx.conf"),
                                                "-e", os.path.join(self.dir, "nginx-error.log")],
                                               start_new_session=True))
        wait_for("nginx", lambda: self.answers())

    def answers(self):
        try:
            with socket.create_connection(("127.0.0.1", self.port), timeout=1):
                return True
        except OSError:
            return False

    def stop(self):
        for process in self.processes:
            try:
                os.killpg(process.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        for process in self.processes:
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()

    def url(self, path):
        return f"http://127.0.0.1:{self.port}/{path}"

    def write(self, path, text):
        with open(os.path.join(self.site, path), "w") as f:
            f.write(text)
        return path

    def check(self, path):
        """A post's page is the success page, or the benchmark stops."""
        data = urllib.parse.urlencode(POST).encode()
        with urllib.request.urlopen(self.url(path), data=data, timeout=30) as response:
            page = response.read().decode("utf-8", "replace")
        if "Email was sucesfully sent" not in page:
            sys.exit(f"{path}: no success page:\n{page[:2000]}")


def generate(site, path, *options):
    script = os.path.join(site.site, path)
    subprocess.run([os.environ["PELMORA_CLI"], "--script", script, *options], check=True, stdout=subprocess.DEVNULL)
    return path


def ab_command(site, path, concurrency, seconds, posts, body_file, csv):
    post = ["-p", body_file, "-T", "application/x-www-form-urlencoded"] if body_file else []
    # ab takes whole seconds.
    return ["ab", "-q", "-r", "-c", str(concurrency), "-t", str(max(1, round(seconds))), "-n", str(posts), *post,
            "-e", csv, site.url(path)]


def ab(site, path, concurrency, seconds, posts, body_file, csv):
    """Posts (or with no body, gets) per second and the median time of one (ms)."""
    done = subprocess.run(ab_command(site, path, concurrency, seconds, posts, body_file, csv),
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return ab_figures(path, done.returncode, done.stdout, csv)


def ab_figures(path, returncode, out, csv):
    if returncode != 0:
        sys.exit(f"ab {path}:\n{out}")
    complete = int(re.search(r"Complete requests:\s+(\d+)", out).group(1))
    failed = int(re.search(r"Failed requests:\s+(\d+)", out).group(1))
    non2xx = re.search(r"Non-2xx responses:\s+(\d+)", out)
    if complete == 0 or failed or non2xx:
        sys.exit(f"ab {path}: failed posts:\n{out}")
    rate = float(re.search(r"Requests per second:\s+([\d.]+)", out).group(1))
    with open(csv) as f:
        p50 = next(float(line.split(",")[1]) for line in f if line.startswith("50,"))
    return rate, p50


def page_during_flood(site, flood, page, seconds, posts, body_file, folder):
    """The median time (ms) of a trivial page of the same pool while 32 posts at once flood `flood`."""
    flood_csv, page_csv = os.path.join(folder, "flood.csv"), os.path.join(folder, "page.csv")
    flooding = subprocess.Popen(ab_command(site, flood, 32, seconds, posts, body_file, flood_csv),
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    time.sleep(min(0.3, seconds / 4))
    _, p50 = ab(site, page, 1, seconds / 2, posts, None, page_csv)
    out, _ = flooding.communicate()
    ab_figures(flood, flooding.returncode, out, flood_csv)
    return p50


def fill_visitors(state, count, now):
    """The state the script would have after `count` visitors sent one mail each."""
    shards = {}
    for i in range(count):
        key = f"10.{i >> 16 & 255}.{i >> 8 & 255}.{i & 255}" if i < 1 << 24 else f"2001:db8:{i:x}::/64"
        digest = hashlib.md5(key.encode()).hexdigest()
        # Oldest first, all within the last hour, as the script leaves them.
        shards.setdefault((digest[:2], digest[2]), []).append(f"{key} {now - 3000 + i * 3000 // count}:1\n")
    visitors = os.path.join(state, "visitors")
    shutil.rmtree(visitors, ignore_errors=True)
    os.makedirs(visitors, mode=0o700)
    for (folder, name), lines in shards.items():
        path = os.path.join(visitors, folder)
        os.makedirs(path, mode=0o700, exist_ok=True)
        descriptor = os.open(os.path.join(path, name), os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
        with os.fdopen(descriptor, "w") as f:
            f.write("".join(lines))


def state_folder(site, path):
    """The limits' folder of the script at `path` (PHP runs as the benchmark's account)."""
    script = os.path.join(site.site, path)
    digest = hashlib.md5(script.encode()).hexdigest()
    return os.path.join(site.dir, "phptmp", f"contactform-{os.geteuid()}-{digest}", "limits")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=2, help="how long ab posts for each figure")
    parser.add_argument("--visitors", default="10,1000,10000,100000,1000000")
    args = parser.parse_args()
    # The smoke run posts a few times only, so that it stays short.
    posts = 50000 if args.runs > 1 else 40
    visitor_counts = [int(n) for n in args.visitors.split(",")]

    folder = tempfile.mkdtemp(prefix="handler-bench-")
    smtp_inbox = os.path.join(folder, "smtp-inbox")
    os.makedirs(smtp_inbox)
    smtp_port_file = os.path.join(folder, "smtp-port")
    # Debian's Python, which has aiosmtpd.
    smtp = subprocess.Popen(["/usr/bin/python3", os.path.join(ROOT, "testing", "smtp_server.py"), "--port-file",
                             smtp_port_file, "--inbox", smtp_inbox, "--security", "none"], start_new_session=True)
    site = Site(folder)
    try:
        wait_for("the mail server", lambda: os.path.exists(smtp_port_file) or smtp.poll() is not None)
        if smtp.poll() is not None:
            sys.exit("the mail server did not start")
        with open(smtp_port_file) as f:
            smtp_port = int(f.read())
        limits = ["--honeypot", "--max-per-hour", str(PER_VISITOR), "--max-per-hour-all", str(LIMIT),
                  "--trusted-proxy", "127.0.0.1"]
        smtp_options = ["--sender", "forms@example.org", "--smtp-host", "localhost", "--smtp-port", str(smtp_port),
                        "--smtp-security", "none"]
        scripts = {
            "bare mail()": site.write("fast/bare.php", BARE_MAIL),
            "page": site.write("fast/page.php", "<?php echo 'Email was sucesfully sent';\n"),
            "default": generate(site, "fast/default.php"),
            "limits": generate(site, "fast/limits.php", *limits),
            "bare mail(), 50 ms": site.write("slow/bare.php", BARE_MAIL),
            "limits, 50 ms": generate(site, "slow/limits.php", *limits),
            "bare SMTP": site.write("fast/bare-smtp.php", BARE_SMTP % {"port": smtp_port}),
            "SMTP": generate(site, "fast/smtp.php", *smtp_options),
        }
        # A script, and so a state, of its own for each number of visitors.
        for count in visitor_counts:
            scripts[f"{count} visitors"] = generate(site, f"fast/visitors-{count}.php", *limits[1:])
        site.start()
        for path in scripts.values():
            site.check(path)
        body_file = os.path.join(folder, "post")
        with open(body_file, "w") as f:
            f.write(urllib.parse.urlencode(POST))
        csv = os.path.join(folder, "ab.csv")
        pairs = [("default", "bare mail()"), ("limits", "bare mail()"), ("limits, 50 ms", "bare mail(), 50 ms"),
                 ("SMTP", "bare SMTP")]
        figures = Medians()
        for turn in range(args.runs):
            for concurrency in CONCURRENCY:
                for ours, yardstick in pairs:
                    # Alternating: the yardstick first in every other round.
                    for name in (ours, yardstick) if turn % 2 else (yardstick, ours):
                        rate, p50 = ab(site, scripts[name], concurrency, args.seconds, posts, body_file, csv)
                        figures.add(f"{name} @{concurrency}", rate, "/s")
                        if concurrency == 1:
                            figures.add(f"{name} p50", p50, "ms")
            for name in ("limits", "bare mail()") if turn % 2 else ("bare mail()", "limits"):
                figures.add(f"page during a flood of {name}",
                            page_during_flood(site, scripts[name], scripts["page"], args.seconds, posts, body_file,
                                              folder), "ms")
            figures.add("page, idle", ab(site, scripts["page"], 1, args.seconds / 2, posts, None, csv)[1], "ms")
            for count in visitor_counts:
                fill_visitors(state_folder(site, scripts[f"{count} visitors"]), count, int(time.time()))
            # Each number beside the fewest, in turn.
            fewest = visitor_counts[0]
            for i, count in enumerate(visitor_counts[1:]):
                for n in (count, fewest) if i % 2 else (fewest, count):
                    rate, _ = ab(site, scripts[f"{n} visitors"], 1, args.seconds, min(posts, 4000), body_file, csv)
                    figures.add(f"limits, {n} visitors", 1000 / rate, "ms")
            for path in os.listdir(smtp_inbox):
                os.remove(os.path.join(smtp_inbox, path))

        print_context(server=f"nginx + php-fpm ({WORKERS} workers a pool, opcache)", load="ab",
                      seconds=args.seconds, runs=args.runs)
        figures.print()
        print()
        print("| what | ours | yardstick | ratio |")
        print("|---|---|---|---|")
        for ours, yardstick in pairs:
            cells = [" / ".join(f"{figures.median(f'{n} @{c}'):.0f}" for c in CONCURRENCY) for n in (ours, yardstick)]
            ratios = " / ".join(f"{figures.ratio(f'{ours} @{c}', f'{yardstick} @{c}'):.2f}" for c in CONCURRENCY)
            print(f"| {ours}, posts/s at 1 / 8 / 32 at once | {cells[0]} (p50 {figures.median(f'{ours} p50'):.1f} ms)"
                  f" | ({yardstick}) {cells[1]} (p50 {figures.median(f'{yardstick} p50'):.1f} ms) | {ratios} |")
        print(f"| a trivial page of the pool, p50 ms, while 32 posts at once flood the limits | "
              f"{figures.median('page during a flood of limits'):.1f} | (bare mail()) "
              f"{figures.median('page during a flood of bare mail()'):.1f} (idle {figures.median('page, idle'):.1f}) | "
              f"{figures.ratio('page during a flood of limits', 'page during a flood of bare mail()'):.2f} |")
        first = f"limits, {visitor_counts[0]} visitors"
        costs = " / ".join(f"{figures.median(f'limits, {n} visitors'):.2f}" for n in visitor_counts)
        ratios = " / ".join(f"{figures.ratio(f'limits, {n} visitors', first):.2f}" for n in visitor_counts)
        counts = " / ".join(f"{n:,}" for n in visitor_counts)
        print(f"| limits, ms per post by visitors in the hour: {counts} | {costs} | (to {visitor_counts[0]}) | "
              f"{ratios} |")
        for ours, yardstick in pairs:
            for c in CONCURRENCY:
                figures.print_ratio(f"{ours} @{c}", f"{yardstick} @{c}")
        figures.print_ratio("SMTP p50", "bare SMTP p50")
        figures.print_ratio("page during a flood of limits", "page during a flood of bare mail()")
        for n in visitor_counts[1:]:
            figures.print_ratio(f"limits, {n} visitors", first)
    finally:
        site.stop()
        os.killpg(smtp.pid, signal.SIGTERM)
        smtp.wait()
        log = os.path.join(folder, "php-error.log")
        if os.path.exists(log) and os.path.getsize(log):
            with open(log) as f:
                print("PHP's error log:\n" + f.read()[-4000:], file=sys.stderr)
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
