#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The spam guard on a site served over plain http:// (here a host name
mapped onto php -S), where browsers give the page no Web Crypto: the form's
script cannot do its proof, the first Send gives the message back in the
guard's page, and the second, after the wait, sends it. No script error.

Needs PELMORA_CLI in the environment; SITEKIT_BROWSER names the engine.
"""
import glob
import os
import shutil
import sys
import tempfile
import types
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testing"))
from browser import Browser  # noqa: E402
from spam_guard_bench import build, serve  # noqa: E402

CHECK_AGAIN = "To keep robots out, please check your message and press Send again."


class PlainHttpSite(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="spam-guard-http-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.inbox = os.path.join(self.folder, "inbox")
        os.makedirs(self.inbox)
        build(os.path.join(self.folder, "site"), "--spam-guard", "--spam-guard-seconds", "1")
        sendmail = os.path.join(self.folder, "sendmail")
        with open(sendmail, "w", encoding="utf-8") as script:
            script.write(f"#!/bin/sh\ncat > \"$(mktemp '{self.inbox}/mail.XXXXXX')\"\n")
        os.chmod(sendmail, 0o755)
        self.server, self.port = serve(os.path.join(self.folder, "site"), f"sendmail_path={sendmail}")
        self.addCleanup(self.server.wait)
        self.addCleanup(self.server.terminate)

    def test_without_web_crypto_the_second_press_sends(self):
        with Browser(site=types.SimpleNamespace(port=self.port), map_hosts=["www.example.com"]) as browser:
            page = browser.open("http://www.example.com/index.html")
            self.assertEqual(page.evaluate("String(window.isSecureContext) + ' ' + typeof crypto.subtle"),
                             "false undefined")
            for field, text in (("name", "Ann"), ("email", "ann@example.org"), ("subject", "Hi"),
                                ("message", "Hello over http")):
                page.run("type", text, selector=f"[name={field}]")
            page.run("pause", "1500")
            page.run("click", selector="[type=submit]")
            page.run("wait_load")
            self.assertIn(CHECK_AGAIN, page.evaluate("document.body.innerText"))
            self.assertEqual(glob.glob(os.path.join(self.inbox, "mail.*")), [])
            page.run("pause", "1500")
            page.run("click", selector="[type=submit]")
            page.run("wait_load")
            self.assertIn("Email was sucesfully sent", page.evaluate("document.body.innerText"))
            self.assertEqual(page.run("errors"), [])
        mails = glob.glob(os.path.join(self.inbox, "mail.*"))
        self.assertEqual(len(mails), 1)
        with open(mails[0], encoding="utf-8") as mail:
            self.assertIn("Hello over http", mail.read())


if __name__ == "__main__":
    unittest.main(verbosity=2)
