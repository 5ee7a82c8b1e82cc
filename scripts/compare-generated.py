#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Compares what two builds generate, byte for byte, over a table of settings.

    scripts/compare-generated.py OLD_BUILD NEW_BUILD

Each build folder must hold contactform/cli/pelmora-cli and
snippets/cli/ombrisk-cli. Both write the form markup and the PHP script of
every row of SETTINGS below, and every snippet (plain and --today, to
standard output and to a file); the spam guard's secret, new at every build,
is masked. Prints one line per difference and exits 1 if there is any.
"""
import json
import os
import re
import subprocess
import sys
import tempfile

SMTP = {"smtpHost": "mail.example.com", "smtpUser": "forms", "smtpPassword": "s3cret'\\pw",
        "senderAddress": "forms@example.com"}
SETTINGS = {
    "defaults": {},
    "list": {"mode": "list", "recipients": [{"name": "Sales", "address": "sales@example.com"},
                                             {"name": "Sérvice <x>", "address": "help@example.com"}],
             "hideRecipient": True, "thankYouUrl": "https://example.com/thanks.html?a=1&b='2'"},
    "fields": {"validate": {"name": False, "email": True, "subject": False, "message": True},
               "subjectPrefix": "[form] ü'\"", "senderAddress": "forms@example.com", "honeypot": True},
    "none-required": {"validate": {"name": False, "email": False, "subject": False, "message": False}},
    "limits": {"maxPerHour": 5, "maxPerHourAll": 50, "trustedProxies": ["203.0.113.7", "2001:db8::1"],
               "hostLookup": False},
    "limit-one": {"maxPerHour": 1},
    "smtp-starttls": dict(SMTP),
    "smtp-tls-file": {"smtpHost": "mail.example.com", "senderAddress": "forms@example.com", "smtpPort": 465, "smtpSecurity": "tls",
                      "smtpUser": "forms", "smtpPasswordFile": "/srv/pw", "smtpCaFile": "/srv/ca.pem"},
    "smtp-none": {"smtpHost": "127.0.0.1", "senderAddress": "forms@example.com", "smtpPort": 2525, "smtpSecurity": "none"},
    "keep-copies": {"keepCopies": "/srv/mails", "keepCopiesLimitMb": 7, "smtpTimeLimit": 20},
    "keep-copies-smtp": dict(SMTP, keepCopies="/srv/mails"),
    "dkim": {"dkimDomain": "example.com", "dkimSelector": "s1", "dkimKeyFile": "/srv/dkim.pem"},
    "dkim-smtp": dict(SMTP, dkimDomain="example.com", dkimSelector="s1", dkimKeyFile="/srv/dkim.pem"),
    "redis": {"maxPerHour": 3, "stateStore": "rediss://user@redis.example.com:6380/2",
              "stateStorePasswordFile": "/srv/redis-pw"},
    "accessible": {"markupStyle": "accessible", "pageLanguage": "de"},
    "accessible-list": {"markupStyle": "accessible", "mode": "list", "honeypot": True,
                        "recipients": [{"name": "A", "address": "a@example.com"}]},
    "guard": {"spamGuard": True, "spamGuardSeconds": 5, "spamGuardWork": 12,
              "allowedOrigins": ["https://example.com", "http://www.example.com:8080"], "maxLinks": 2},
    "links-only": {"maxLinks": 0},
    "guard-redis-accessible": {"spamGuard": True, "markupStyle": "accessible", "stateStore": "redis://127.0.0.1",
                               "maxPerHourAll": 9},
    "guard-limits": {"spamGuard": True, "maxPerHour": 2},
    "everything": dict(SMTP, mode="list", recipients=[{"name": "X", "address": "x@example.com"}], honeypot=True,
                       maxPerHour=4, maxPerHourAll=40, trustedProxies=["10.0.0.1"], keepCopies="/srv/m",
                       dkimDomain="example.com", dkimSelector="d", dkimKeyFile="/k", spamGuard=True,
                       maxLinks=3, markupStyle="accessible", senderAddress="f@example.com", hostLookup=False),
}

SNIPPET_KINDS = ["break-frames", "bookmark-us", "email-this-page", "set-homepage", "logo-branding",
                 "frameless-popup", "browser-entry", "language", "metasearch", "popup-page"]

SECRET = re.compile(rb"[0-9a-f]{64}")


def run(args):
    done = subprocess.run(args, capture_output=True)
    return done.returncode, done.stdout, done.stderr


def outputs(build, work):
    pelmora = os.path.join(build, "contactform", "cli", "pelmora-cli")
    ombrisk = os.path.join(build, "snippets", "cli", "ombrisk-cli")
    got = {}
    for name, settings in SETTINGS.items():
        settings_file = os.path.join(work, name + ".json")
        with open(settings_file, "w", encoding="utf-8") as f:
            json.dump(settings, f, ensure_ascii=False)
        script = os.path.join(work, name + ".php")
        code, markup, err = run([pelmora, "--settings", settings_file, "--script", script])
        got[name + " (exit, messages)"] = (code, err)
        got[name + " markup"] = markup
        if os.path.exists(script):
            with open(script, "rb") as f:
                got[name + " script"] = SECRET.sub(b"SECRET", f.read())
            os.remove(script)
    for kind in SNIPPET_KINDS:
        for today in ([], ["--today"]):
            label = kind + (" --today" if today else "")
            got[label] = run([ombrisk, *today, kind])
            target = os.path.join(work, "snippet.html")
            run([ombrisk, *today, "-o", target, kind])
            with open(target, "rb") as f:
                got[label + " file"] = f.read()
    got["browser facts"] = run([ombrisk, "--browser-facts"])
    return got


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory() as old_work, tempfile.TemporaryDirectory() as new_work:
        old = outputs(sys.argv[1], old_work)
        new = outputs(sys.argv[2], new_work)
    differ = [label for label in old if old[label] != new.get(label)]
    for label in differ:
        print("differs:", label)
    print(f"{len(old) - len(differ)} of {len(old)} outputs the same ({len(SETTINGS)} settings, "
          f"{len(SNIPPET_KINDS)} snippet kinds)")
    sys.exit(1 if differ else 0)


if __name__ == "__main__":
    main()
