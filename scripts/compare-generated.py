#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Compares what two builds generate, byte for byte, over a table of settings.

    scripts/compare-generated.py OLD_BUILD NEW_BUILD

Each build folder must hold contactform/cli/pelmora-cli and
snippets/cli/ombrisk-cli. Both write the form markup and the PHP script of
every row of SETTINGS below; pelmora-cli's --help and --version; the
refusals (exit status and messages) of every row of BAD_FILES and
BAD_OPTIONS, the work folder masked; and every snippet (plain and --today, to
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

# Settings files that are refused, by one field's bad values each (and a few
# with two bad values, for the order in which the reader finds them).
LONG = "x" * 32768
BAD_FILES = {
    "not-json": "{",
    "not-object": [],
    "out-of-range": '{"maxPerHour": 1e999}',
    "unknown-key": {"colour": "red"},
    "mode-type": {"mode": 1}, "mode-value": {"mode": "many"},
    "singleAddress-type": {"singleAddress": 1}, "singleAddress-long": {"singleAddress": LONG},
    "singleAddress-control": {"singleAddress": "a\nb@example.com"},
    "recipients-type": {"recipients": {}}, "recipients-entry": {"recipients": [1]},
    "recipients-key": {"recipients": [{"name": "A", "address": "a@example.com", "x": 1}]},
    "recipients-name-type": {"recipients": [{"name": 1, "address": "a@example.com"}]},
    "recipients-twice": {"recipients": [{"name": "A", "address": "a@x.com"}, {"name": "A", "address": "b@x.com"}]},
    "recipients-control": {"recipients": [{"name": "A\tB", "address": "a@x.com"}]},
    "recipients-address": {"recipients": [{"name": "A", "address": "a\u0001@x.com"}]},
    "validate-type": {"validate": []}, "validate-key": {"validate": {"phone": True}},
    "validate-flag": {"validate": {"email": 1}},
    "subjectPrefix-type": {"subjectPrefix": False}, "subjectPrefix-control": {"subjectPrefix": "[a]\r"},
    "senderAddress-type": {"senderAddress": 2}, "senderAddress-value": {"senderAddress": "not an address"},
    "honeypot-type": {"honeypot": "yes"},
    "maxPerHour-type": {"maxPerHour": "5"}, "maxPerHour-float": {"maxPerHour": 1.5},
    "maxPerHour-negative": {"maxPerHour": -1}, "maxPerHour-large": {"maxPerHour": 2147483648},
    "maxPerHour-huge": {"maxPerHour": 99999999999999999999},
    "maxPerHourAll-negative": {"maxPerHourAll": -3},
    "trustedProxies-type": {"trustedProxies": "10.0.0.1"}, "trustedProxies-entry": {"trustedProxies": [1]},
    "trustedProxies-value": {"trustedProxies": ["10.0.0.1", "proxy.example.com"]},
    "thankYouUrl-type": {"thankYouUrl": 1}, "thankYouUrl-value": {"thankYouUrl": "ftp://example.com"},
    "thankYouUrl-long": {"thankYouUrl": "https://example.com/" + "a" * 2000},
    "hideRecipient-type": {"hideRecipient": 0}, "hostLookup-type": {"hostLookup": None},
    "smtpHost-type": {"smtpHost": 1}, "smtpHost-value": {"smtpHost": "mail.example.com/x"},
    "smtpPort-type": {"smtpPort": "25"}, "smtpPort-value": {"smtpPort": 70000},
    "smtpSecurity-type": {"smtpSecurity": 1}, "smtpSecurity-value": {"smtpSecurity": "ssl"},
    "smtpUser-control": {"smtpUser": "a\nb"}, "smtpPassword-control": {"smtpPassword": "pw\nsecret"},
    "smtpPasswordFile-type": {"smtpPasswordFile": []}, "smtpCaFile-control": {"smtpCaFile": "/a\tb"},
    "smtpPassword-twice": {"smtpPassword": "pw", "smtpPasswordFile": "/srv/pw"},
    "keepCopies-control": {"keepCopies": "/srv\n"},
    "smtpTimeLimit-value": {"smtpTimeLimit": 0}, "smtpTimeLimit-type": {"smtpTimeLimit": True},
    "keepCopiesLimitMb-value": {"keepCopiesLimitMb": 1048577},
    "dkimDomain-value": {"dkimDomain": "ex ample.com"}, "dkimSelector-value": {"dkimSelector": "s_1"},
    "dkimKeyFile-control": {"dkimKeyFile": "/k\n"}, "dkim-incomplete": {"dkimDomain": "example.com"},
    "stateStore-value": {"stateStore": "memcached://x"}, "stateStore-type": {"stateStore": 1},
    "stateStorePasswordFile-folder": {"stateStorePasswordFile": "/srv/pw"},
    "stateStorePasswordFile-control": {"stateStore": "redis://h", "stateStorePasswordFile": "/a\nb"},
    "markupStyle-value": {"markupStyle": "modern"}, "markupStyle-type": {"markupStyle": 1},
    "pageLanguage-value": {"pageLanguage": "english!"}, "pageLanguage-type": {"pageLanguage": 1},
    "spamGuard-type": {"spamGuard": 1},
    "spamGuardSeconds-value": {"spamGuardSeconds": -1}, "spamGuardSeconds-type": {"spamGuardSeconds": "3"},
    "spamGuardWork-value": {"spamGuardWork": 33}, "maxLinks-value": {"maxLinks": -2},
    "maxLinks-huge": {"maxLinks": 18446744073709551615},
    "allowedOrigins-type": {"allowedOrigins": "https://example.com"},
    "allowedOrigins-entry": {"allowedOrigins": [False]},
    "allowedOrigins-value": {"allowedOrigins": ["https://example.com", "https://example.com/path"]},
    "order-sender-prefix": {"subjectPrefix": "a\nb", "senderAddress": "x"},
    "order-port-proxy": {"smtpPort": -1, "trustedProxies": ["x"]},
    "order-language-guard": {"spamGuardWork": 0, "pageLanguage": "!"},
    "order-store-dkim": {"stateStore": "x", "dkimSelector": "_"},
    "order-mode-key": {"mode": "x", "zzz": 1},
    "order-prefix-recipients": {"recipients": 1, "subjectPrefix": 1},
    "order-keep-time": {"keepCopies": 1, "smtpTimeLimit": 0},
    "order-origins-links": {"allowedOrigins": "x", "maxLinks": -2},
    "order-host-port": {"smtpHost": "a b", "smtpPort": "x"},
    "order-texts-host": {"singleAddress": "a\nb", "smtpHost": 1},
    "maxPerHour-unsigned": {"maxPerHour": 18446744073709551615},
    "smtpSecurity-long": {"smtpSecurity": LONG}, "markupStyle-long": {"markupStyle": LONG},
    "build-empty-list": {"mode": "list"},
    "build-no-field": {"validate": {"name": False, "email": False, "subject": False, "message": False}},
    "build-smtp-no-sender": {"smtpHost": "mail.example.com"},
}

# Command lines that are refused, by each option's bad values (and a few with
# two, for the order in which the checks find them).
BAD_OPTIONS = {
    "to-control": ["--to", "a\nb@example.com"],
    "to-recipient": ["--to", "a@example.com", "--recipient", "A", "a@example.com"],
    "recipient-twice": ["--recipient", "A", "a@x.com", "--recipient", "A", "b@x.com"],
    "recipient-name": ["--recipient", "A\nB", "a@x.com"],
    "recipient-address": ["--recipient", "A", "a\x01@x.com"],
    "recipient-one": ["--recipient", "A"],
    "require-value": ["--require", "name,phone"],
    "require-none": ["--require", ""],
    "prefix-control": ["--prefix", "a\tb"],
    "sender-value": ["--sender", "me"],
    "max-per-hour-text": ["--max-per-hour", "five"], "max-per-hour-negative": ["--max-per-hour", "-1"],
    "max-per-hour-huge": ["--max-per-hour", "99999999999999999999"],
    "max-per-hour-all-large": ["--max-per-hour-all", "2147483648"],
    "trusted-proxy-value": ["--trusted-proxy", "10.0.0.1", "--trusted-proxy", "x"],
    "thank-you-url-value": ["--thank-you-url", "example.com"],
    "honeypot-value": ["--honeypot=yes"],
    "smtp-host-value": ["--smtp-host", "a b", "--sender", "f@example.com"],
    "smtp-host-no-sender": ["--smtp-host", "mail.example.com"],
    "smtp-port-text": ["--smtp-port", "x"], "smtp-port-value": ["--smtp-port", "65536"],
    "smtp-security-value": ["--smtp-security", "ssl"],
    "smtp-user-control": ["--smtp-user", "a\nb"], "smtp-password-control": ["--smtp-password", "p\nw"],
    "smtp-password-both": ["--smtp-password", "p", "--smtp-password-file", "/pw"],
    "smtp-password-file-control": ["--smtp-password-file", "/p\tw"],
    "smtp-ca-file-control": ["--smtp-ca-file", "/c\n"], "keep-copies-control": ["--keep-copies", "/k\n"],
    "keep-copies-limit-value": ["--keep-copies-limit-mb", "0"],
    "smtp-time-limit-value": ["--smtp-time-limit", "601"], "smtp-time-limit-text": ["--smtp-time-limit", "1s"],
    "dkim-domain-value": ["--dkim-domain", "a_b"], "dkim-selector-value": ["--dkim-selector", "-"],
    "dkim-key-file-control": ["--dkim-key-file", "/k\n"], "dkim-incomplete": ["--dkim-domain", "example.com"],
    "state-store-value": ["--state-store", "redis://"],
    "state-store-password-file-folder": ["--state-store-password-file", "/pw"],
    "state-store-password-file-control": ["--state-store", "redis://h", "--state-store-password-file", "/a\nb"],
    "markup-style-value": ["--markup-style", "modern"], "page-language-value": ["--page-language", "x y"],
    "spam-guard-seconds-value": ["--spam-guard-seconds", "3601"],
    "spam-guard-work-text": ["--spam-guard-work", ""], "max-links-value": ["--max-links", "-1"],
    "allowed-origin-value": ["--allowed-origin", "https://example.com/"],
    "unknown-option": ["--colour", "red"], "no-script": None,
    "same-file": ["--markup", "SCRIPT"],
    "order-two-numbers": ["--max-links", "x", "--max-per-hour", "y"],
    "order-sender-prefix": ["--sender", "x", "--prefix", "\n"],
    "order-origin-language": ["--allowed-origin", "x", "--page-language", "!"],
    "order-store-dkim": ["--state-store", "x", "--dkim-selector", "_"],
    "order-address-prefix": ["--recipient", "A", "a\x01", "--prefix", "\n"],
    "order-host-user": ["--smtp-host", "a b", "--smtp-user", "a\nb"],
    "order-origin-links": ["--allowed-origin", "x", "--max-links", "-1"],
    "order-time-links": ["--smtp-time-limit", "0", "--max-links", "-1"],
    "order-file-option": ["--settings", "BAD", "--max-links", "x"],
    "file-then-option": ["--settings", "DKIM", "--dkim-selector", "_"],
    "file-password-option": ["--settings", "PASSWORD", "--smtp-password-file", "/pw"],
    "missing-file": ["--settings", "/nonexistent/settings.json"],
}

SNIPPET_KINDS = ["break-frames", "bookmark-us", "email-this-page", "set-homepage", "logo-branding",
                 "frameless-popup", "browser-entry", "language", "metasearch", "popup-page"]

SECRET = re.compile(rb"[0-9a-f]{64}")


def run(args):
    done = subprocess.run(args, capture_output=True)
    return done.returncode, done.stdout, done.stderr


def masked(result, work):
    """The run's result with the work folder, which differs per build, as WORK."""
    code, out, err = result
    folder = work.encode()
    return code, out.replace(folder, b"WORK"), err.replace(folder, b"WORK")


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
    got["pelmora-cli --help"] = run([pelmora, "--help"])
    got["pelmora-cli --version"] = run([pelmora, "--version"])
    refused = os.path.join(work, "refused.json")
    script = os.path.join(work, "refused.php")
    for name, content in BAD_FILES.items():
        with open(refused, "w", encoding="utf-8") as f:
            f.write(content if isinstance(content, str) else json.dumps(content, ensure_ascii=False))
        got["bad file " + name] = masked(run([pelmora, "--settings", refused, "--script", script]), work)
        if os.path.exists(script):
            os.remove(script)
    helpers = {"BAD": {"maxLinks": -5}, "DKIM": {"dkimDomain": "example.com", "dkimKeyFile": "/k"},
               "PASSWORD": {"smtpPassword": "pw"}}
    for label, content in helpers.items():
        with open(os.path.join(work, label + ".json"), "w", encoding="utf-8") as f:
            json.dump(content, f)
    for name, options in BAD_OPTIONS.items():
        args = [pelmora] if options is None else [pelmora, "--script", script]
        for option in options or []:
            args.append(script if option == "SCRIPT"
                        else os.path.join(work, option + ".json") if option in helpers else option)
        got["bad options " + name] = masked(run(args), work)
        if os.path.exists(script):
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
          f"{len(BAD_FILES)} refused settings files, {len(BAD_OPTIONS)} refused command lines, "
          f"{len(SNIPPET_KINDS)} snippet kinds)")
    sys.exit(1 if differ else 0)


if __name__ == "__main__":
    main()
