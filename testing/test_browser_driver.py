# SPDX-License-Identifier: MIT
"""The browser driver's own promises, in the engine SITEKIT_BROWSER names:
the steps other tests build on behave the same in Chromium and Firefox.

    SITEKIT_BROWSER=firefox python3 test_browser_driver.py
"""

import json
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import DRIVER, NODE, Browser, DriverError, LocalSite, engine  # noqa: E402

SITE = "www.example.com"

PAGES = {
    SITE + "/opener.html": "<p>opens</p><script>function openIt() { return window.open('/opened.html') !== null; }"
                           "</script>",
    SITE + "/opened.html": "<p>opened</p>",
    SITE + "/fails.html": "<script>console.log('before'); null.x;</script>",
    SITE + "/form.html": "<form action='/sent.html'><input id=a name=a><input id=b name=b>"
                         "<input type=submit></form>",
    SITE + "/sent.html": "<p>sent</p>",
    SITE + "/headers.html": ("text/html", "<p>headed</p>", {"X-Frame-Options": "DENY"}),
}


class BrowserSession(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = LocalSite(PAGES)
        cls.browser = Browser(site=cls.site, map_hosts=[SITE])

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.site.close()

    def test_placeholder_hosts_reach_the_local_site(self):
        page = self.browser.open("http://" + SITE + "/headers.html")
        self.assertEqual(page.evaluate("document.body.textContent"), "headed")
        request = self.site.wait_for_request(lambda r: r["path"] == "/headers.html")
        self.assertEqual((request["host"], request["method"]), (SITE, "GET"))

    def test_only_a_gesture_opens_a_window_past_the_blocker(self):
        page = self.browser.open("http://" + SITE + "/opener.html")
        self.assertIs(page.evaluate("openIt()"), False)
        self.assertIsNone(page.wait_popup(timeout=0.5))
        self.assertIs(page.evaluate("openIt()", user_gesture=True), True)
        popup = page.wait_popup()
        self.assertIsNotNone(popup)
        self.assertIn({"id": popup.id, "url": "http://www.example.com/opened.html", "opener": page.id},
                      self.browser.pages())
        self.assertEqual(popup.evaluate("document.body.textContent"), "opened")

    def test_script_errors_and_console_messages_are_collected(self):
        page = self.browser.open("http://" + SITE + "/fails.html")
        self.assertEqual(len(page.errors()), 1, page.errors())
        self.assertTrue(page.errors()[0].startswith("TypeError: "), page.errors())
        self.assertIn({"type": "log", "text": "before"}, page.console())
        with self.assertRaisesRegex(DriverError, "script error"):
            page.evaluate("undefinedName + 1")

    def test_keys_typing_and_window_size(self):
        page = self.browser.open("http://" + SITE + "/form.html")
        page.run("type", "Grüße 東京", selector="#a")
        page.run("key", "Tab")
        self.assertEqual(page.evaluate("document.activeElement.id"), "b")
        # The page has the focus, as a visitor's has: the focused field is :focus.
        self.assertEqual(page.evaluate("[document.hasFocus(), document.querySelector('#b:focus') !== null]"),
                         [True, True])
        page.run("key", "Shift+Tab")
        self.assertEqual(page.evaluate("[document.activeElement.id, document.activeElement.value]"),
                         ["a", "Grüße 東京"])
        page.run("key", "Enter")
        page.run("wait_load")
        self.assertEqual(page.evaluate("location.pathname"), "/sent.html")
        page.run("viewport", "500x400")
        self.assertEqual(page.evaluate("[innerWidth, innerHeight, devicePixelRatio]"), [500, 400, 1])
        page.run("viewport", "640x400@2")  # 1280 x 800 zoomed to 200 %
        self.assertEqual(page.evaluate("[innerWidth, innerHeight, devicePixelRatio]"), [640, 400, 2])

    def test_a_language_of_its_own(self):
        page = self.browser.open("http://" + SITE + "/opened.html", lang="de-DE")
        self.assertEqual(page.evaluate("navigator.language"), "de-DE")
        request = self.site.wait_for_request(lambda r: r["path"] == "/opened.html"
                                             and r["headers"].get("Accept-Language", "").startswith("de-DE"))
        self.assertIsNotNone(request)


class OneRun(unittest.TestCase):
    """The program as the C++ harness runs it: steps in, one report out."""

    def run_driver(self, url, steps):
        """The driver's report on steps written in pieces to a non-blocking
        pipe while it reads: a reader that does not wait for the writer fails
        half-way through a large step."""
        data = json.dumps(steps).encode()
        read_end, write_end = os.pipe()
        os.set_blocking(read_end, False)
        with subprocess.Popen([NODE, DRIVER, "--engine", engine(), "--url", url],
                              stdin=read_end, stdout=subprocess.PIPE, stderr=subprocess.PIPE) as driver:
            os.close(read_end)
            try:
                with os.fdopen(write_end, "wb") as steps_in:
                    for at in range(0, len(data), 1 << 16):
                        steps_in.write(data[at:at + (1 << 16)])
                        steps_in.flush()
            except BrokenPipeError:
                pass  # the driver stopped reading; what it says is checked below
            out, err = driver.communicate(timeout=300)
        self.assertEqual(driver.returncode, 0, err.decode())
        return json.loads(out)

    def test_report_up_to_the_failing_step(self):
        site = LocalSite({"/fails.html": PAGES[SITE + "/fails.html"]})
        self.addCleanup(site.close)
        large = "x" * (10 * 1024 * 1024)
        report = self.run_driver(site.url("/fails.html"), [
            {"action": "eval", "value": "'%s'.length" % large},
            {"action": "eval", "value": "document.title = 'x'"},
            {"action": "pages"},
            {"action": "eval", "value": "document.hasFocus()"},  # the run's one page has the focus
            {"action": "click", "selector": "#missing"},
            {"action": "eval", "value": "'never'"}])
        self.assertFalse(report["ok"])
        self.assertEqual(report["error"], "step 4 (click): no element matches #missing")
        self.assertEqual(report["values"],
                         [len(large), "x", [{"id": "p1", "url": site.url("/fails.html"), "opener": None}], True])
        self.assertEqual(len(report["errors"]), 1)
        self.assertIn({"type": "log", "text": "before"}, report["console"])

if __name__ == "__main__":
    unittest.main(verbosity=2)
