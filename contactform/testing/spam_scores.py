#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Scores the mails of the generated script with SpamAssassin, offline.

spam_scores.py [PELMORA_CLI]  builds the mail-handler script for each set of
delivery options below with pelmora-cli (default: $PELMORA_CLI, else
build/contactform/cli/pelmora-cli), posts a plain and an international form
to it with php-cgi, catches the mail mail() hands to the mail program, and
prints one table row per mail: the options, the post, SpamAssassin's score
and the rules that fired. SpamAssassin runs with -L (no network tests: no
DNS, no blocklists) and -t, and learns nothing (Bayes off), so the figures
depend on the message alone and are the same on every machine.
"""

import os
import re
import subprocess
import sys
import tempfile
import urllib.parse
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]

OPTION_SETS = [
    ("no sender (From: the visitor)", []),
    ("sender = recipient", ["--sender", "me@example.com"]),
    ("sender of the recipient's domain", ["--sender", "forms@example.com"]),
    ("sender of another domain", ["--sender", "forms@example.net"]),
    ("sender = recipient, DKIM", ["--sender", "me@example.com", "--dkim-domain", "example.com",
                                  "--dkim-selector", "contact", "--dkim-key-file", "{key}"]),
]

POSTS = [
    ("plain", {"name": "Ann Visitor", "email": "ann@example.org", "subject": "Question about your opening hours",
               "message": "Hello,\nare you open on Saturdays?\n\nThanks, Ann"}),
    ("international", {"name": "Jürgen Müller", "email": "juergen@bücher.example",
                       "subject": "Grüße aus München: eine Frage zu Ihren Öffnungszeiten",
                       "message": "Guten Tag,\nhaben Sie samstags geöffnet?\n\nDanke, Jürgen"}),
]


def post(script, fields, sendmail):
    body = urllib.parse.urlencode(fields).encode()
    env = {"GATEWAY_INTERFACE": "CGI/1.1", "REQUEST_METHOD": "POST", "REDIRECT_STATUS": "200",
           "SCRIPT_FILENAME": str(script), "SERVER_NAME": "www.example.com", "REMOTE_ADDR": "192.0.2.7",
           "CONTENT_TYPE": "application/x-www-form-urlencoded", "CONTENT_LENGTH": str(len(body)),
           "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
    subprocess.run(["php-cgi", "-d", "sendmail_path=" + str(sendmail)], input=body, env=env,
                   stdout=subprocess.DEVNULL, check=True)


def score(mail):
    run = subprocess.run(["spamassassin", "-L", "-t", "--cf=use_bayes 0", "--cf=bayes_auto_learn 0"],
                         input=mail, capture_output=True, check=True)
    status = re.search(rb"^X-Spam-Status: \w+, score=(-?[\d.]+) required=[\d.]+ tests=(.*?)\s+autolearn=",
                       run.stdout, re.M | re.S)
    if not status:
        raise RuntimeError("no X-Spam-Status in SpamAssassin's answer")
    return status.group(1).decode(), re.sub(rb"\s+", b"", status.group(2)).decode().replace(",", ", ")


def without_date_and_id(mail):
    """The mail as the script sent it through mail() before it added them."""
    head, _, body = mail.partition(b"\r\n\r\n")
    lines = [line for line in head.split(b"\r\n") if not re.match(rb"(?i)(date|message-id):", line)]
    return b"\r\n".join(lines) + b"\r\n\r\n" + body


def main():
    cli = sys.argv[1] if len(sys.argv) > 1 else os.environ.get(
        "PELMORA_CLI", str(ROOT / "build/contactform/cli/pelmora-cli"))
    with tempfile.TemporaryDirectory(prefix="spam-scores") as folder:
        folder = Path(folder)
        key = folder / "dkim.pem"
        subprocess.run(["openssl", "genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048",
                        "-out", str(key)], check=True, capture_output=True)
        caught = folder / "mail.eml"
        sendmail = folder / "sendmail"
        sendmail.write_text("#!/bin/sh\ncat > '%s'\n" % caught)
        sendmail.chmod(0o700)
        rows = []
        for options, arguments in OPTION_SETS:
            script = folder / "contact.php"
            subprocess.run([cli, "--script", str(script), "--markup", str(folder / "form.html"),
                            "--to", "me@example.com"] + [a.replace("{key}", str(key)) for a in arguments],
                           check=True)
            for name, fields in POSTS:
                post(script, fields, sendmail)
                points, tests = score(caught.read_bytes())
                rows.append((options, name, points, tests))
                if not arguments:
                    points, tests = score(without_date_and_id(caught.read_bytes()))
                    rows.append((options + ", no Date, no Message-ID", name, points, tests))
    widths = [max(len(row[i]) for row in rows + [("options", "post", "score", "")]) for i in range(3)]
    print("%-*s  %-*s  %*s  rules" % (widths[0], "options", widths[1], "post", widths[2], "score"))
    for row in rows:
        print("%-*s  %-*s  %*s  %s" % (widths[0], row[0], widths[1], row[1], widths[2], row[2], row[3]))


if __name__ == "__main__":
    main()
