# SPDX-License-Identifier: MIT
"""Pelmora's "Try the form" as a real process: the window starts PHP's
built-in server, a headless browser (SITEKIT_BROWSER: Chromium or Firefox)
fills in and sends the page, the mail shows
in "Mails sent by the form"; closing that window, or killing Pelmora with
SIGKILL, ends the server and removes its folder.

Pelmora is driven through the trial hooks of its twin with the test hooks
(testing/hooks/ProcessTestHooks.cpp).
Needs PELMORA and OMBRISK (the built programs) in the environment; CTest sets
them.
"""
import json
import os
import signal
import socket
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing"))
from browser import Browser, wait_until  # noqa: E402
from programs import Place  # noqa: E402

PELMORA = os.environ["PELMORA"]
OMBRISK = os.environ["OMBRISK"]


def gone(pid):
    """True when the process has ended (a zombie no one reaps counts as ended)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except FileNotFoundError:
        return True


def children(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(p) for p in f.read().split()]
    except FileNotFoundError:
        return []


def port_open(port):
    with socket.socket() as s:
        return s.connect_ex(("127.0.0.1", port)) == 0


class TryTheForm(unittest.TestCase):
    def setUp(self):
        self.place = Place(PELMORA, OMBRISK)
        self.addCleanup(self.place.remove)
        self.place.install("pelmora")
        self.report = os.path.join(self.place.root, "trial.jsonl")
        self.temp = os.path.join(self.place.root, "tmp")
        os.mkdir(self.temp)

    def start(self, **env):
        process = self.place.start("pelmora", TMPDIR=self.temp, SITEKIT_TRY_FORM="1",
                                   SITEKIT_TRIAL_REPORT=self.report, **env)
        self.addCleanup(lambda: process.poll() is None and (process.kill(), process.wait()))
        return process

    def events(self, kind):
        try:
            with open(self.report) as f:
                return [e for e in map(json.loads, f) if e["event"] == kind]
        except FileNotFoundError:
            return []

    def started(self):
        event = wait_until(lambda: self.events("started") or self.events("failed"), 30, "the server")[0]
        self.assertEqual(event["event"], "started", event)
        # The guardian runs the server as its one child.
        event["php"] = wait_until(lambda: children(event["server"]), 10, "the PHP process")[0]
        event["port"] = int(event["address"].split(":")[2].split("/")[0])
        return event

    def send(self, page, subject):
        page.evaluate("""(subject => {
            const set = (name, value) => document.querySelector(`[name=${name}]`).value = value;
            set('name', 'Anne Example'); set('email', 'anne@example.com');
            set('subject', subject); set('message', 'Are you open on Sunday?');
            document.querySelector('input[type=submit]').click();
        })(%s)""" % json.dumps(subject), user_gesture=True)

    def test_mails_sent_from_the_browser_are_listed_and_closing_the_window_ends_the_server(self):
        # The mails window closes once it lists the second mail, which stops
        # the server maybe mid-answer; the first answer page comes while the
        # server is sure to run.
        pelmora = self.start(SITEKIT_TRIAL_CLOSE_AFTER="2")
        trial = self.started()
        self.assertTrue(trial["address"].startswith("http://127.0.0.1:"))
        self.assertEqual(os.stat(trial["folder"]).st_mode & 0o777, 0o700)
        self.assertEqual(os.path.dirname(trial["folder"]), self.temp)
        # The browser is started beside the report, so its log may come a moment later.
        browser_log = self.place.browser_log
        wait_until(lambda: os.path.exists(browser_log) and os.path.getsize(browser_log), 10, "the browser")
        with open(browser_log) as f:
            self.assertEqual(f.read().split(), [trial["address"]])

        with Browser() as browser:
            page = browser.open(trial["address"])
            self.send(page, "Opening hours")
            answer = page.wait_for("""location.pathname === '/contact.php' && document.readyState === 'complete'
                                      && document.body.innerText""", 20)
            self.assertIn("Email was sucesfully sent to: you@example.com", answer or "", "the answer page")
            self.assertIn("Subject: Opening hours", answer)
            mail = wait_until(lambda: self.events("mail"), 20, "the mail in the list")
            self.assertEqual([(m["to"], m["subject"]) for m in mail], [("you@example.com", "[webform] Opening hours")])
            self.assertFalse(self.events("stopped"), "the server runs on until the second mail")

            self.assertTrue(page.navigate(trial["address"]))
            self.send(page, "Parking")
            wait_until(lambda: len(self.events("mail")) == 2, 20, "the second mail in the list")

        self.assertEqual(self.events("mail")[1]["subject"], "[webform] Parking")
        wait_until(lambda: self.events("stopped"), 20, "the server to stop")
        self.assertTrue(gone(trial["server"]) and gone(trial["php"]))
        self.assertFalse(os.path.exists(trial["folder"]))
        self.assertFalse(port_open(trial["port"]))
        self.assertIsNone(pelmora.poll(), "Pelmora goes on after the mails window closed")

    def test_killing_pelmora_ends_the_server_and_removes_its_folder(self):
        pelmora = self.start()
        trial = self.started()
        self.assertTrue(port_open(trial["port"]))
        pelmora.send_signal(signal.SIGKILL)
        pelmora.wait()
        wait_until(lambda: gone(trial["server"]) and gone(trial["php"]), 20, "the server to end")
        wait_until(lambda: not os.path.exists(trial["folder"]), 20, "the folder to go")
        self.assertFalse(port_open(trial["port"]))


if __name__ == "__main__":
    unittest.main()
