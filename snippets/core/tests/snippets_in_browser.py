# SPDX-License-Identifier: MIT
"""The snippets in a real headless browser, Chromium or Firefox
(SITEKIT_BROWSER, see testing/browser.py).

Every page is made by ombrisk-cli (the generators the window calls) and served
from 127.0.0.1; the snippets keep their placeholder addresses, which the
browser is made to reach on the local server. Where a snippet relies on
something current browsers no longer have, the test asserts what does happen
instead.

    OMBRISK_CLI=/path/to/ombrisk-cli SITEKIT_BROWSER=firefox python3 snippets_in_browser.py
"""

import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testing"))
from browser import Browser, LocalSite, engine  # noqa: E402

CLI = os.environ.get("OMBRISK_CLI", "ombrisk-cli")
SITE = "www.example.com"          # the user's own site in the panels' initial contents
MAIL_SERVICE = "mail.example.org"
SEARCH_SERVICE = "search.example.org"
OTHER_SITE = "www.example.net"    # someone else's site that frames ours
HOSTS = [SITE, MAIL_SERVICE, SEARCH_SERVICE, OTHER_SITE]

# Watches window.open from before the page's own scripts run: when it was
# called, what it gave back, and when the page's load event came.
WATCH_WINDOW_OPEN = """
window.__open = {calls: 0};
addEventListener('load', () => { window.__open.loadedAt = performance.now(); });
const realOpen = window.open;
window.open = function () {
  // The time of the call: making the window may take a loaded machine seconds.
  window.__open.at = performance.now();
  const opened = realOpen.apply(this, arguments);
  window.__open.calls += 1;
  window.__open.blocked = opened === null;
  return opened;
};
"""


def snippet(kind, *options):
    """The snippet as ombrisk-cli writes it (CR LF line ends), as text."""
    return subprocess.run([CLI, kind, *options], check=True, capture_output=True).stdout.decode("utf-8")


def make_site():
    return LocalSite({
        SITE + "/frames.html": '<iframe src="/break-frames.html"></iframe>',
        OTHER_SITE + "/frames.html":
            '<iframe onload="window.frameLoaded = true" src="http://www.example.com/break-frames.html"></iframe>',
        SITE + "/break-frames.html": snippet("break-frames"),
        SITE + "/entry.html": snippet("browser-entry"),
        SITE + "/ie.html": "<p>explorer page</p>",
        SITE + "/netscape.html": "<p>netscape page</p>",
        SITE + "/language.html": snippet("language"),
        **{SITE + "/" + page: "<p>%s</p>" % page for page in [
            "English.html", "dutch.html", "french.html", "german.html", "japanese.html", "italian.html",
            "portuguese.html", "Spanish.html", "swedish.html", "chinese.html"]},
        SITE + "/popup-page.html": snippet("popup-page", "--delay-seconds=1", "--width=400", "--height=300"),
        SITE + "/popup-page-2.5.html": snippet("popup-page", "--delay-seconds=2.5"),
        SITE + "/popup.html": "<p>the pop-up page</p>",
        SITE + "/frameless.html": snippet("frameless-popup"),
        SITE + "/frameless-stays.html": snippet("frameless-popup", "--auto-close=false"),
        SITE + "/": "<p>home</p>",
        SITE + "/elsewhere.html": "<p>another page</p>",
        SITE + "/email.html": snippet("email-this-page"),
        MAIL_SERVICE + "/mail.pl": "<p>sent</p>",
        SITE + "/bookmark.html": snippet("bookmark-us"),
        SITE + "/homepage.html": snippet("set-homepage", "--url=http://www.example.com/start.html"),
        SITE + "/logo.html": snippet("logo-branding"),
        SITE + "/metasearch.html": snippet("metasearch"),
        SEARCH_SERVICE + "/includes/search.js":
            ("text/javascript", "document.write('<form id=\"stand-in-search\"><input name=q></form>');"),
    })


ENGINE = engine()


class SnippetsInBrowser(unittest.TestCase):
    """An English browser (en-US) with its usual pop-up blocker."""

    @classmethod
    def setUpClass(cls):
        cls.site = make_site()
        cls.browser = Browser(site=cls.site, map_hosts=HOSTS, lang="en-US")

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.site.close()

    def open(self, path, init_script=None):
        return self.browser.open("http://" + SITE + path if path.startswith("/") else path, init_script=init_script)

    def popup_of(self, page, timeout=10):
        """The window a page opened, once it has an address."""
        return self.browser.wait_for_page(
            lambda t: t["opener"] == page.id and t["url"] not in ("", "about:blank"), timeout)

    # -- redirects -----------------------------------------------------------

    def test_break_frames_leaves_a_frame_of_its_own_site(self):
        page = self.open("/frames.html")
        self.assertEqual(page.wait_for("location.pathname === '/break-frames.html' && location.href"),
                         "http://www.example.com/break-frames.html")
        self.assertEqual(page.evaluate("window === top"), True)

    def test_break_frames_in_a_frame_of_another_site_is_stopped(self):
        # Current browsers refuse a cross-site frame that navigates the top
        # window without a user's click, which is the case the snippet is for.
        page = self.open("http://" + OTHER_SITE + "/frames.html")
        # The framed page's script has run once the frame has loaded; a
        # navigation it started would be under way by then.
        self.assertTrue(page.wait_for("window.frameLoaded"))
        time.sleep(1)
        self.assertEqual(page.url(), "http://www.example.net/frames.html")
        self.assertTrue(page.evaluate("window.frameLoaded"))

    def test_browser_entry_sends_the_browser_to_the_netscape_address(self):
        page = self.open("/entry.html")
        self.assertEqual(page.wait_for("location.pathname !== '/entry.html' && location.href"),
                         "http://www.example.com/netscape.html")
        self.assertEqual(page.evaluate("navigator.appName"), "Netscape")

    def test_language_sends_each_browser_to_its_page(self):
        page = self.open("/language.html")
        self.assertEqual(page.evaluate("navigator.language"), "en-US")
        self.assertEqual(page.wait_for("location.pathname !== '/language.html' && location.pathname"),
                         "/English.html")
        self.assertEqual(self.site.wait_for_request(
            lambda r: r["path"] == "/language.html")["headers"].get("Accept-Language", "")[:5], "en-US")

        for language, target in [("es-ES", "/Spanish.html"), ("de-DE", "/german.html"),
                                 ("pt-BR", "/portuguese.html"), ("ru-RU", "/English.html")]:
            with self.subTest(language=language):
                page = self.browser.open("http://" + SITE + "/language.html", lang=language)
                self.assertEqual(page.wait_for("location.pathname !== '/language.html' && location.pathname"),
                                 target)

    # -- windows -------------------------------------------------------------

    def test_popup_page_is_stopped_by_the_popup_blocker(self):
        # A window opened by a timer, with no click of the visitor's, is what
        # pop-up blockers stop; every browser's is on by default.
        page = self.open("/popup-page.html", WATCH_WINDOW_OPEN)
        self.assertTrue(page.wait_for("window.__open.calls > 0"))
        self.assertTrue(page.evaluate("window.__open.blocked"))
        self.assertIsNone(self.popup_of(page, timeout=1))

    def test_frameless_popup_link_opens_a_window_on_its_address(self):
        page = self.open("/frameless.html")
        # document.all is there but falsy in current browsers, so the snippet
        # takes its ordinary-window branch.
        self.assertEqual(page.evaluate("beIE"), False)
        page.evaluate("document.querySelector('a').click()", user_gesture=True)
        popup = self.popup_of(page)
        self.assertIsNotNone(popup)
        self.assertEqual(popup["url"], "http://www.example.com/")
        window = self.browser.page(popup["id"])
        self.assertEqual(window.evaluate("[outerWidth, outerHeight, screenX]"), [500, 600, 260])

        # autoclose true: leaving the launching page closes the pop-up.
        page.navigate("http://" + SITE + "/elsewhere.html")
        self.assertTrue(self.wait_until(lambda: popup["id"] not in self.page_ids()))

    def test_frameless_popup_without_autoclose_stays_open(self):
        page = self.open("/frameless-stays.html")
        page.evaluate("document.querySelector('a').click()", user_gesture=True)
        popup = self.popup_of(page)
        self.assertIsNotNone(popup)
        page.navigate("http://" + SITE + "/elsewhere.html")
        time.sleep(1)
        self.assertIn(popup["id"], self.page_ids())

    # -- visitor actions -----------------------------------------------------

    def test_email_this_page_fills_the_message_before_posting(self):
        page = self.open("/email.html")
        page.evaluate("""(() => { const f = document.forms.emailform;
            f.sendto.value = 'Ann'; f.to.value = 'ann@example.com';
            f.sendername.value = 'Bob'; f.senderemail.value = 'bob@example.com'; })()""")
        page.evaluate("document.querySelector('input[type=submit]').click()", user_gesture=True)
        post = self.site.wait_for_request(lambda r: r["method"] == "POST")
        self.assertIsNotNone(post)
        self.assertEqual((post["host"], post["path"]), (MAIL_SERVICE, "/mail.pl"))
        # A form post sends every line break as CR LF.
        self.assertEqual(post["form"], {
            "subject": ["** Check Out This Site! **"],
            "message": ["Hi Ann (ann@example.com):\r\n\r\nCheck out this page:  http://www.example.com/email.html"
                        "\r\n\r\nYour Friend,\r\nBob(bob@example.com)"],
            "sendto": ["Ann"],
            "to": ["ann@example.com"],
            "sendername": ["Bob"],
            "senderemail": ["bob@example.com"],
        })
        # The service's answer opens in the window named "_new".
        answer = self.popup_of(page)
        self.assertEqual(answer and answer["url"], "http://mail.example.org/mail.pl")
        self.assertEqual(page.url(), "http://www.example.com/email.html")

    def test_email_this_page_without_friends_address_posts_nothing(self):
        page = self.open("/email.html#empty")
        page.evaluate("document.forms.emailform.sendto.value = 'Ann'")
        before = len(self.site.requests)
        page.evaluate("document.querySelector('input[type=submit]').click()", user_gesture=True)
        time.sleep(1)
        self.assertFalse([r for r in self.site.requests[before:] if r["method"] == "POST"])
        self.assertIsNone(self.popup_of(page, timeout=0.5))
        # initMail still ran: the message was filled before the form was held back.
        self.assertTrue(page.evaluate("document.forms.emailform.message.value.startsWith('Hi Ann ():')"))

    def test_bookmark_us_shows_the_reminder_other_browsers_get(self):
        # No current browser has window.external.AddFavorite, and none reports
        # the application name "Microsoft Internet Explorer".
        page = self.open("/bookmark.html")
        self.assertIn("Don't forget to bookmark us!  (CTRL-D)", page.evaluate("document.body.textContent"))
        self.assertEqual(page.evaluate("document.links.length"), 0)
        self.assertEqual(page.evaluate("typeof (window.external && window.external.AddFavorite)"), "undefined")

    def test_set_homepage_writes_the_drag_link(self):
        # Not the automatic link: document.all is falsy and setHomePage gone.
        page = self.open("/homepage.html")
        self.assertEqual(page.evaluate("[...document.links].map(a => [a.href, a.textContent])"),
                         [["http://www.example.com/start.html",
                           "Drag this link onto your Home button to make this your Home Page."]])
        self.assertEqual(page.evaluate("!!document.all"), False)

    # -- decorations ---------------------------------------------------------

    def test_logo_branding_stays_out_of_sight_in_current_browsers(self):
        # Browsers report the application name "Netscape", so the script moves
        # document.branding, which does not exist outside the old Netscape
        # layers: the move fails and the logo stays where it starts, 50 pixels
        # above the top edge.
        page = self.open("/logo.html")
        self.assertTrue(page.wait_for("document.readyState === 'complete'"))
        errors = [e for e in page.errors() if e.startswith("TypeError")]
        self.assertTrue(errors, page.errors())
        box = page.evaluate("(() => { const r = document.getElementById('branding').getBoundingClientRect();"
                            " return [r.left, r.top, r.bottom]; })()")
        self.assertEqual(box[:2], [235, -50])
        self.assertLessEqual(box[2], 0)

    def test_metasearch_loads_the_services_script(self):
        page = self.open("/metasearch.html")
        self.assertIsNotNone(self.site.wait_for_request(
            lambda r: (r["host"], r["path"]) == (SEARCH_SERVICE, "/includes/search.js")))
        self.assertTrue(page.wait_for("document.getElementById('stand-in-search') !== null"))

    # -- helpers -------------------------------------------------------------

    def page_ids(self):
        return {t["id"] for t in self.browser.pages()}

    @staticmethod
    def wait_until(condition, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if condition():
                return True
            time.sleep(0.05)
        return False


class PopupPageWithPopupsAllowed(unittest.TestCase):
    """A visitor who allows pop-ups."""

    @classmethod
    def setUpClass(cls):
        cls.site = make_site()
        cls.browser = Browser(site=cls.site, map_hosts=HOSTS, allow_popups=True)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.site.close()

    def open_watched(self, path):
        return self.browser.open("http://" + SITE + path, init_script=WATCH_WINDOW_OPEN)

    def test_opens_its_page_after_the_delay(self):
        page = self.open_watched("/popup-page.html")
        popup = self.browser.wait_for_page(lambda t: t["opener"] == page.id and t["url"] not in ("", "about:blank"))
        self.assertIsNotNone(popup)
        self.assertEqual(popup["url"], "http://www.example.com/popup.html")
        watched = page.evaluate("window.__open")
        self.assertEqual(watched["calls"], 1)
        self.assertFalse(watched["blocked"])
        # Timers never fire early, so this holds however busy the machine is.
        self.assertGreaterEqual(watched["at"] - watched["loadedAt"], 1000)
        window = self.browser.page(popup["id"])
        # height=300,width=400: the height comes first in the snippet's features.
        width, height = window.evaluate("[innerWidth, innerHeight]")
        self.assertEqual(width, 400)
        self.assertAlmostEqual(height, 300, delta=1)  # headless Chromium may round off a pixel

    def test_two_and_a_half_seconds_become_milliseconds(self):
        # "000" appended to "2.5" gives 2.5000: the pop-up comes after 2.5 ms,
        # not 2.5 s. The snippet is written as typed; this shows what it does.
        page = self.open_watched("/popup-page-2.5.html")
        self.assertTrue(page.wait_for("window.__open.calls > 0"))
        watched = page.evaluate("window.__open")
        self.assertLess(watched["at"] - watched["loadedAt"], 2500)


if __name__ == "__main__":
    unittest.main(verbosity=2)
