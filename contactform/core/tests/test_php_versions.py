#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The generated scripts on every PHP a shared host may run.

Each script (both markup styles, the mail() path and the mail server path,
DKIM signing on) gets the same posts (a good one, an empty one, fields as
arrays, NUL bytes) under PHP 7.4 and 8.0 to 8.5 (the npm registry's
@php-wasm builds, pinned in package-lock.json, run by
contactform/testing/php_wasm_run.mjs) and under Debian's own php-cgi, with
every error shown. No PHP message may appear; every version answers with
the page Debian's PHP gives, sends the same mail (its Date, Message-ID and
time of sending aside) and signs it so that python3-dkim verifies it.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.parse
from pathlib import Path

ROOT = Path(__file__).resolve().parents[3]
RUNNER = ROOT / "contactform/testing/php_wasm_run.mjs"
VERSIONS = ["7.4", "8.0", "8.1", "8.2", "8.3", "8.4", "8.5"]
# The @php-wasm release pinned in package-lock.json needs this Node.js.
NODE_NEEDED = (20, 10)
PHP_MESSAGES = re.compile(r"Warning:|Notice:|Deprecated:|Fatal error|Parse error|Uncaught")

GOOD = {"name": "Zoë Visitor", "email": "zoe@bücher.example", "subject": "Grüße, a question",
        "message": "Line one\n.dot line\nLine three"}
POSTS = {
    "good": urllib.parse.urlencode(GOOD),
    "empty": urllib.parse.urlencode({"name": "", "email": "", "subject": "", "message": ""}),
    "arrays": "name[]=x&email[a][b]=y&subject[]=z&message[]=w",
    "nul": urllib.parse.urlencode({**GOOD, "name": "Zo\0ë", "message": "a\0b"}),
}


def node_version():
    try:
        out = subprocess.run(["node", "--version"], capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return None
    return tuple(int(part) for part in out.strip().lstrip("v").split(".")[:2])


def untimed(mail):
    """The mail without what differs from one send to the next."""
    mail = re.sub(r"(?m)^(Date|Message-ID): .*\r\n", "", mail)
    mail = re.sub(r"(?ms)^DKIM-Signature: .*?\r\n(?=\S)", "", mail)
    mail = re.sub(r"Host: .*", "Host:", mail)
    return re.sub(r"Time: .*", "Time:", mail)


class PhpVersionsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = Path(tempfile.mkdtemp(prefix="php-versions"))
        cls.key = cls.folder / "dkim.pem"
        subprocess.run(["openssl", "genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048",
                        "-out", str(cls.key)], check=True, capture_output=True)
        der = subprocess.run(["openssl", "pkey", "-in", str(cls.key), "-pubout", "-outform", "DER"],
                             check=True, capture_output=True).stdout
        import base64
        cls.public = cls.folder / "dkim.b64"
        cls.public.write_bytes(base64.b64encode(der))
        cls.sendmail = cls.folder / "sendmail"
        cls.sendmail.write_text("#!/bin/sh\ncat > \"$MAIL_OUT\"\n")
        cls.sendmail.chmod(0o700)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def build(self, name, *options):
        script = self.folder / (name + ".php")
        subprocess.run([os.environ["PELMORA_CLI"], "--script", str(script), "--markup", str(self.folder / "f.html"),
                        "--to", "me@example.com", "--sender", "me@example.com", "--dkim-domain", "example.com",
                        "--dkim-selector", "contact", "--dkim-key-file", str(self.key), *options],
                       check=True, capture_output=True)
        return script

    def debian(self, script, body):
        mail = self.folder / "mail.eml"
        if mail.exists():
            mail.unlink()
        env = {"GATEWAY_INTERFACE": "CGI/1.1", "REQUEST_METHOD": "POST", "REDIRECT_STATUS": "200",
               "SCRIPT_FILENAME": str(script), "SERVER_NAME": "www.example.com", "REMOTE_ADDR": "127.0.0.1",
               "CONTENT_TYPE": "application/x-www-form-urlencoded", "CONTENT_LENGTH": str(len(body.encode())),
               "PATH": os.environ.get("PATH", "/usr/bin:/bin"), "MAIL_OUT": str(mail)}
        run = subprocess.run(["php-cgi", "-d", "error_reporting=E_ALL", "-d", "display_errors=1", "-d",
                              "html_errors=0", "-d", "sendmail_path=" + str(self.sendmail)],
                             input=body.encode(), env=env, capture_output=True, check=True)
        page = run.stdout.decode().split("\r\n\r\n", 1)[-1]
        return {"page": page, "log": run.stderr.decode(), "mails": [mail.read_bytes().decode()] if mail.exists() else []}

    def wasm(self, version, script):
        run = subprocess.run(["node", str(RUNNER)], cwd=ROOT, capture_output=True, text=True, timeout=300,
                             input=json.dumps({"version": version, "script": str(script),
                                               "posts": list(POSTS.values()), "files": [str(self.key)]}))
        self.assertEqual(run.returncode, 0, run.stderr)
        return dict(zip(POSTS, json.loads(run.stdout)))

    def verifies(self, mail):
        """python3-dkim's verdict, through Debian's own Python that has it."""
        path = self.folder / "signed.eml"
        path.write_bytes(mail.encode())
        run = subprocess.run(["/usr/bin/python3", str(ROOT / "contactform/testing/dkim_verify.py"), str(self.public),
                              str(path)], capture_output=True, text=True)
        self.assertIn(run.stdout, ("pass\n", "fail\n"), run.stderr)
        return run.stdout == "pass\n"

    def test_every_version_answers_as_debians_php(self):
        have = node_version()
        if have is None or have < NODE_NEEDED:
            self.skipTest("the pinned @php-wasm builds need Node.js %d.%d or later; this machine has %s"
                          % (*NODE_NEEDED, "none" if have is None else "%d.%d" % have))
        scripts = {
            "classic, mail()": self.build("classic"),
            "accessible, mail()": self.build("accessible", "--markup-style", "accessible"),
            # A mail server nobody listens on: the same refusal on every version.
            "classic, mail server": self.build("smtp", "--smtp-host", "127.0.0.1", "--smtp-port", "9",
                                               "--smtp-security", "none"),
        }
        for what, script in scripts.items():
            expected = {post: self.debian(script, body) for post, body in POSTS.items()}
            for version in VERSIONS:
                answers = self.wasm(version, script)
                for post, answer in answers.items():
                    # PHP 7 ends the To and Subject lines in LF alone; the mail program makes every line end CR LF.
                    answer["mails"] = [re.sub(r"(?<!\r)\n", "\r\n", mail) for mail in answer["mails"]]
                    with self.subTest(script=what, php=version, post=post):
                        for text in (answer["page"], answer["log"]):
                            self.assertIsNone(PHP_MESSAGES.search(text), text)
                        self.assertEqual(answer["page"], expected[post]["page"])
                        self.assertEqual([untimed(m) for m in answer["mails"]],
                                         [untimed(m) for m in expected[post]["mails"]])
                        for mail in answer["mails"]:
                            self.assertTrue(self.verifies(mail), mail)
                        if "mail server" in what and post == "good":
                            # Without a socket proxy, PHP in WebAssembly connects to nothing that answers.
                            self.assertIn("contact form: the mail was not sent through 127.0.0.1 at step ",
                                          answer["log"])
        for post, answer in expected.items():
            self.assertIsNone(PHP_MESSAGES.search(answer["page"] + answer["log"]), answer)


if __name__ == "__main__":
    unittest.main()
