# SPDX-License-Identifier: MIT
"""Every snippet, the original and the version for today's browsers, in a real
headless browser (SITEKIT_BROWSER: chromium or firefox, see testing/browser.py):
each test shows the behaviour that `ombrisk-cli --browser-facts` claims, a
snippet it calls working doing its job, one it calls broken failing at it, and
no script error beyond the failure the facts name. Where an original relies on
something current browsers no longer have, the test asserts what does happen
instead; a second browser, with pop-ups allowed, shows what the pop-up page
does for a visitor who allows them.

What each test saw is written, per engine, to snippet-verdicts-ENGINE.json and
.md in SNIPPET_VERDICTS_DIR (else the current folder): one row per snippet,
with the verdict of the original and of the version for today, each with what
showed it. A verdict is written only by a test that passed.

    OMBRISK_CLI=/path/to/ombrisk-cli SITEKIT_BROWSER=firefox python3 snippet_verdicts_in_browser.py
"""

import functools
import json
import os
import re
import struct
import subprocess
import sys
import time
import unittest
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testing"))
from browser import WATCH_WINDOW_OPEN, Browser, LocalSite, engine, wait_until  # noqa: E402

CLI = os.environ.get("OMBRISK_CLI", "ombrisk-cli")
ENGINE = engine()
SITE = "www.example.com"          # the user's own site in the panels' initial contents
LOGO_SITE = "www.example.net"     # the logo's and its link's host in the initial contents
OTHER_SITE = "www.example.org"    # someone else's site that frames ours
MAIL_SERVICE = "mail.example.org"
SEARCH_SERVICE = "search.example.org"
HOSTS = [SITE, LOGO_SITE, OTHER_SITE, MAIL_SERVICE, SEARCH_SERVICE]
FRAME_GUARD = {"Content-Security-Policy": "frame-ancestors 'self'"}

FACTS = {entry["kind"]: entry for entry in json.loads(
    subprocess.run([CLI, "--browser-facts"], check=True, capture_output=True).stdout)}
FOUND = {}  # (kind, "original" | "today") -> (verdict, what showed it)


def snippet(kind, *options):
    """The snippet as ombrisk-cli writes it (CR LF line ends), as text."""
    return subprocess.run([CLI, kind, *options], check=True, capture_output=True).stdout.decode("utf-8")


def png(width, height):
    """A plain white picture, so that the logo has a real image to show."""
    row = b"\0" + b"\xff\xff\xff" * width
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data
                                + struct.pack(">I", zlib.crc32(kind + data)))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


# A page of another site that frames one of ours and keeps what the framed
# page tells it (the framed pages below report their state and script errors).
def framing_page(src):
    return ('<script>window.told = []; addEventListener("message", e => told.push(e.data));</script>'
            '<iframe width=400 height=200 onload="window.frameLoaded = true" src="%s"></iframe>' % src)


# Put around a snippet that is shown in a frame: its script errors go to the
# page around it, which the browser driver cannot see into.
REPORT_ERRORS = '<script>addEventListener("error", e => parent.postMessage("error: " + e.message, "*"));</script>'
REPORT_LINK = ('<script>parent.postMessage(document.getElementById("break-frames").hidden'
               ' ? "no link" : "link " + document.querySelector("#break-frames a").href, "*");</script>')

# Stand-ins for visitors on other systems and browsers, made before the page's scripts run.
def navigator_is(**values):
    return "".join("Object.defineProperty(Navigator.prototype, %s, {get: () => %s});"
                   % (json.dumps(name), json.dumps(value)) for name, value in values.items())


# Internet Explorer 11: it calls itself "Netscape" too, and has document.documentMode.
EXPLORER_11 = "document.documentMode = 11;"

TALL = '<div style="height: 3000px">page content</div>'
PAGE_NAMES = ["English.html", "dutch.html", "french.html", "german.html", "japanese.html", "italian.html",
              "portuguese.html", "Spanish.html", "swedish.html", "chinese.html"]


@functools.cache
def site_pages():
    """Every page of the tests, made once for both browsers."""
    today = lambda kind, *options: snippet(kind, "--today", *options)
    return {
        # break-frames
        SITE + "/framed.html": REPORT_ERRORS + snippet("break-frames"),
        SITE + "/own-frames-original.html": framing_page("/framed.html"),
        SITE + "/framed-today.html": ("text/html", REPORT_ERRORS + today("break-frames"), FRAME_GUARD),
        SITE + "/framed-today-no-header.html": REPORT_ERRORS + today("break-frames") + REPORT_LINK,
        OTHER_SITE + "/frames-original.html": framing_page("http://www.example.com/framed.html"),
        OTHER_SITE + "/frames-today.html": framing_page("http://www.example.com/framed-today.html"),
        OTHER_SITE + "/frames-today-no-header.html": framing_page("http://www.example.com/framed-today-no-header.html"),
        SITE + "/own-frames-today.html": framing_page("/framed-today.html"),
        # bookmark-us, set-homepage
        SITE + "/bookmark.html": snippet("bookmark-us"),
        SITE + "/bookmark-today.html": today("bookmark-us"),
        SITE + "/homepage.html": snippet("set-homepage", "--url=http://www.example.com/start.html"),
        SITE + "/homepage-today.html": today("set-homepage", "--url=http://www.example.com/start.html"),
        # email-this-page
        SITE + "/email.html": snippet("email-this-page"),
        MAIL_SERVICE + "/mail.pl": "<p>sent</p>",
        # logo-branding
        SITE + "/logo.html": snippet("logo-branding") + TALL,
        SITE + "/logo-today.html": today("logo-branding") + TALL,
        LOGO_SITE + "/logo.jpg": ("image/png", png(235, 19)),
        # frameless-popup, popup-page
        SITE + "/frameless.html": snippet("frameless-popup"),
        SITE + "/frameless-stays.html": snippet("frameless-popup", "--auto-close=false"),
        SITE + "/frameless-today.html": today("frameless-popup"),
        SITE + "/frameless-today-stays.html": today("frameless-popup", "--auto-close=false"),
        SITE + "/": "<p>home</p>",
        SITE + "/elsewhere.html": "<p>another page</p>",
        SITE + "/popup-page.html": snippet("popup-page", "--delay-seconds=1", "--width=400", "--height=300"),
        SITE + "/popup-page-2.5.html": snippet("popup-page", "--delay-seconds=2.5"),
        SITE + "/popup-page-today.html": today("popup-page", "--delay-seconds=1", "--width=400", "--height=300"),
        SITE + "/popup-page-today-2.5.html": today("popup-page", "--delay-seconds=2.5"),
        SITE + "/popup.html": "<p>the pop-up page</p>",
        # browser-entry, language, metasearch
        SITE + "/entry.html": snippet("browser-entry"),
        SITE + "/entry-today.html": today("browser-entry"),
        SITE + "/ie.html": "<p>explorer page</p>",
        SITE + "/netscape.html": "<p>netscape page</p>",
        SITE + "/language.html": snippet("language"),
        **{SITE + "/" + name: "<p>%s</p>" % name for name in PAGE_NAMES},
        SITE + "/metasearch.html": snippet("metasearch"),
        SEARCH_SERVICE + "/includes/search.js":
            ("text/javascript", "document.write('<form id=\"stand-in-search\"><input name=q></form>');"),
    }


class Verdicts(unittest.TestCase):
    """An English visitor (en-US) whose browser has its usual pop-up blocker."""

    @classmethod
    def setUpClass(cls):
        cls.site = LocalSite(site_pages())
        cls.browser = Browser(site=cls.site, map_hosts=HOSTS, lang="en-US")
        FOUND["browser"] = cls.browser.version

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.site.close()

    # -- helpers -------------------------------------------------------------

    def open(self, path, init_script=None, lang=None):
        return self.browser.open(path if "://" in path else "http://" + SITE + path, init_script=init_script,
                                 lang=lang)

    def found(self, kind, version, verdict, shown):
        """The verdict this test proved; it must be the one the facts claim."""
        claimed = FACTS[kind]["original"][ENGINE] if version == "original" else "works"
        if version == "today":
            self.assertTrue(FACTS[kind]["today"], "%s has no version for today" % kind)
        self.assertEqual(verdict, claimed, "%s (%s) in %s: %s" % (kind, version, ENGINE, shown))
        FOUND[(kind, version)] = (verdict, shown)

    def no_script_errors(self, page, refusal=None):
        """None but, where given, the browser's own report of a refusal that
        the snippet asks for (Firefox lists it with the script errors)."""
        self.assertEqual([e for e in page.errors() if not (refusal and e.startswith(refusal))], [])

    def told_after_frame_loaded(self, page):
        """What the framed page told the page around it, once the frame has
        loaded and a navigation it started would be under way."""
        self.assertTrue(page.wait_for("window.frameLoaded"))
        time.sleep(1)
        return page.evaluate("location.href"), page.evaluate("window.told")

    def leaves_own_sites_frame(self, frames, framed):
        """The page framed by a page of its own site replaces it at once."""
        page = self.open(frames)
        self.assertEqual(page.wait_for("location.pathname === '%s' && location.href" % framed),
                         "http://" + SITE + framed)
        self.assertTrue(page.evaluate("window === top"))
        self.no_script_errors(page)

    # -- break-frames --------------------------------------------------------

    def test_break_frames_original_stays_in_another_sites_frame(self):
        page = self.open("http://" + OTHER_SITE + "/frames-original.html")
        url, told = self.told_after_frame_loaded(page)
        self.assertEqual(url, "http://www.example.org/frames-original.html")
        # The refusal reaches the framed page's script as an uncaught error.
        self.assertTrue(told and all(t.startswith("error: ") for t in told), told)
        thrown = re.search(r"\w+Error", told[0])

        self.leaves_own_sites_frame("/own-frames-original.html", "/framed.html")
        self.found("break-frames", "original", "broken",
                   "in a frame of another site the move throws %s and the page stays framed"
                   % (thrown.group(0) if thrown else "an error"))

    def test_break_frames_today_is_refused_in_a_frame_of_another_site(self):
        page = self.open("http://" + OTHER_SITE + "/frames-today.html")
        url, told = self.told_after_frame_loaded(page)
        self.assertIsNotNone(self.site.wait_for_request(lambda r: r["path"] == "/framed-today.html"))
        # The browser asked for the page but, seeing the header, never ran it.
        self.assertEqual((url, told), ("http://www.example.org/frames-today.html", []))
        self.no_script_errors(page, refusal="Content-Security-Policy: ")

        # Served without the header, it offers the visitor a link out.
        page = self.open("http://" + OTHER_SITE + "/frames-today-no-header.html")
        url, told = self.told_after_frame_loaded(page)
        self.assertEqual(told, ["link http://www.example.com/framed-today-no-header.html"])
        self.no_script_errors(page)

        self.leaves_own_sites_frame("/own-frames-today.html", "/framed-today.html")
        self.found("break-frames", "today", "works",
                   "another site's frame refused by the header (without it, a link out); "
                   "a frame of the own site left")

    # -- bookmark-us ---------------------------------------------------------

    def test_bookmark_us_original_offers_no_bookmark_link(self):
        for system, init in [("Linux", None), ("Mac", navigator_is(platform="MacIntel"))]:
            with self.subTest(system=system):
                page = self.open("/bookmark.html", init)
                self.assertEqual(page.evaluate("document.body.textContent.trim()"),
                                 "Don't forget to bookmark us!  (CTRL-D)")
                self.assertEqual(page.evaluate("document.links.length"), 0)
                # No current browser has it, and none reports the application
                # name "Microsoft Internet Explorer".
                self.assertEqual(page.evaluate("typeof (window.external && window.external.AddFavorite)"),
                                 "undefined")
                self.no_script_errors(page)
        self.found("bookmark-us", "original", "broken",
                   "no link adds a bookmark; the reminder says CTRL-D, on a Mac too")

    def test_bookmark_us_today_names_the_keys_of_the_visitors_system(self):
        for system, init, how in [
                ("Linux", None, "Press Ctrl+D."),
                ("Mac", navigator_is(platform="MacIntel", maxTouchPoints=0), "Press Cmd+D (\u2318D)."),
                ("iPad", navigator_is(platform="MacIntel", maxTouchPoints=5),
                 "Use your browser's menu: Add bookmark, or Share and then Add Bookmark."),
                ("Android phone", navigator_is(platform="Linux armv8l", userAgent="Mozilla/5.0 (Linux; Android 14)"),
                 "Use your browser's menu: Add bookmark, or Share and then Add Bookmark.")]:
            with self.subTest(system=system):
                page = self.open("/bookmark-today.html", init)
                self.assertEqual(page.evaluate("document.getElementById('bookmark-us').textContent"),
                                 "Don't forget to bookmark My cool site! " + how)
                self.assertEqual(page.evaluate("[...document.links].map(a => a.href)"), ["http://www.example.com/"])
                self.no_script_errors(page)
        self.found("bookmark-us", "today", "works", "Ctrl+D here, Cmd+D on a Mac, the menu on an iPad or a phone")

    # -- email-this-page -----------------------------------------------------

    def test_email_this_page_original_posts_the_message(self):
        page = self.open("/email.html")
        page.evaluate("""(() => { const f = document.forms.emailform;
            f.sendto.value = 'Ann'; f.to.value = 'ann@example.com';
            f.sendername.value = 'Bob'; f.senderemail.value = 'bob@example.com'; })()""")
        page.run("click", selector="input[type=submit]")
        post = self.site.wait_for_request(lambda r: r["method"] == "POST")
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
        answer = page.wait_popup()
        self.assertEqual(answer and answer.url(), "http://mail.example.org/mail.pl")
        self.assertEqual(page.url(), "http://www.example.com/email.html")
        self.no_script_errors(page)

        # Without the friend's address nothing is posted, though the message
        # was filled in before the form was held back.
        page = self.open("/email.html#no-address")
        page.evaluate("document.forms.emailform.sendto.value = 'Ann'")
        before = len(self.site.requests)
        page.run("click", selector="input[type=submit]")
        time.sleep(1)
        self.assertFalse([r for r in self.site.requests[before:] if r["method"] == "POST"])
        self.assertIsNone(page.wait_popup(timeout=0.5))
        self.assertTrue(page.evaluate("document.forms.emailform.message.value.startsWith('Hi Ann ():')"))
        self.found("email-this-page", "original", "works", "the filled-in message posted to the service")

    # -- set-homepage --------------------------------------------------------

    def test_set_homepage_original_has_no_one_click_link(self):
        page = self.open("/homepage.html")
        # Not the one-click link: document.all is falsy and setHomePage gone.
        self.assertEqual(page.evaluate("[...document.links].map(a => [a.href, a.textContent])"),
                         [["http://www.example.com/start.html",
                           "Drag this link onto your Home button to make this your Home Page."]])
        self.assertFalse(page.evaluate("'setHomePage' in document.body"))
        self.assertFalse(page.evaluate("!!document.all"))
        self.no_script_errors(page)
        self.found("set-homepage", "original", "broken", "only the link to drag onto a Home button")

    def test_set_homepage_today_says_where_this_browser_sets_it(self):
        page = self.open("/homepage-today.html")
        where = {"chromium": "in Chrome under Settings, On start-up, Open a specific page or set of pages.",
                 "firefox": "in Firefox under Settings, Home, Homepage and new windows, Custom URLs."}[ENGINE]
        self.assertEqual(page.evaluate("document.getElementById('set-homepage-where').textContent"), where)
        self.assertEqual(page.evaluate("[...document.links].map(a => [a.href, a.textContent])"),
                         [["http://www.example.com/start.html", "http://www.example.com/start.html"]])
        self.no_script_errors(page)
        self.found("set-homepage", "today", "works", "the address, and where this browser sets it")

    # -- logo-branding -------------------------------------------------------

    LOGO_BOX = """(() => { const r = document.getElementById('branding').getBoundingClientRect();
        // The visual viewport: the window's inside without its scroll bars.
        const v = visualViewport;
        return {right: v.width - r.right, bottom: v.height - r.bottom, top: r.top, left: r.left, height: r.height,
                width: r.width, image: document.querySelector('#branding img').naturalWidth}; })()"""

    def test_logo_branding_original_throws_and_stays_out_of_sight(self):
        page = self.open("/logo.html")
        self.assertTrue(page.wait_for("document.readyState === 'complete'"))
        time.sleep(0.3)
        errors = page.errors()
        self.assertTrue(errors and all(e.startswith("TypeError") for e in errors), errors)
        # Browsers report the application name "Netscape", so the script
        # moves document.branding, which only the old Netscape layers had:
        # the logo stays where it starts, wholly above the top edge.
        box = page.evaluate(self.LOGO_BOX)
        self.assertEqual((box["left"], box["top"]), (235, -50))
        self.assertLessEqual(box["top"] + box["height"], 0)
        self.found("logo-branding", "original", "broken", "%s; the logo stays 50 pixels above the window" % errors[0])

    def test_logo_branding_today_stays_in_the_corner(self):
        page = self.open("/logo-today.html")
        self.assertTrue(page.wait_for("document.querySelector('#branding img').complete"))
        for size in ["800x600", "500x400"]:
            page.run("viewport", size)
            for scroll in [0, 1000]:
                with self.subTest(size=size, scroll=scroll):
                    page.evaluate("window.scrollTo(0, %d)" % scroll)
                    self.assertTrue(page.wait_for("window.scrollY === %d" % scroll, timeout=5))
                    box = page.evaluate(self.LOGO_BOX)
                    self.assertEqual((box["right"], box["bottom"], box["image"]), (30, 20, 235), box)
        self.no_script_errors(page)
        self.found("logo-branding", "today", "works",
                   "30 pixels from the right and 20 from the bottom at 800 x 600 and 500 x 400, scrolled or not")

    # -- frameless-popup -----------------------------------------------------

    def frameless_check(self, path, today):
        """The window a click opens, and that leaving the page closes it."""
        page = self.open(path)
        page.run("click", selector="a")
        popup = page.wait_popup()
        self.assertIsNotNone(popup)
        self.assertEqual(popup.url(), "http://www.example.com/")
        # The original sizes the window's outside (resizeTo); the version for
        # today asks for its inside, as pop-up features do. Workaround:
        # headless Chromium gives the asked-for inside size to the outside.
        inner, outer, left = popup.evaluate("[[innerWidth, innerHeight], [outerWidth, outerHeight], screenX]")
        self.assertIn([500, 600], [outer] if not today else [inner, outer])
        if not today:
            self.assertEqual(left, 260)  # moveTo(260, ...)
        self.assertEqual(page.evaluate("location.href"), "http://www.example.com" + path)
        self.no_script_errors(page)
        # autoclose true: leaving the launching page closes the pop-up.
        page.navigate("http://" + SITE + "/elsewhere.html")
        wait_until(lambda: not popup.is_open(), what="the pop-up to close")

    def frameless_stays(self, path):
        """With auto-close false the window outlives the page that opened it."""
        page = self.open(path)
        page.run("click", selector="a")
        popup = page.wait_popup()
        self.assertIsNotNone(popup)
        page.navigate("http://" + SITE + "/elsewhere.html")
        time.sleep(1)
        self.assertTrue(popup.is_open())

    def test_frameless_popup_original_opens_and_closes_its_window(self):
        # document.all is there but falsy in current browsers, so the snippet
        # takes its ordinary-window branch.
        self.assertFalse(self.open("/frameless.html").evaluate("beIE"))
        self.frameless_check("/frameless.html", today=False)
        self.frameless_stays("/frameless-stays.html")
        self.found("frameless-popup", "original", "works",
                   "a click opens a 500 x 600 window, leaving the page closes it (on unload)")

    def test_frameless_popup_today_opens_and_closes_its_window(self):
        self.frameless_check("/frameless-today.html", today=True)
        self.frameless_stays("/frameless-today-stays.html")
        self.found("frameless-popup", "today", "works",
                   "a click opens a 500 x 600 window; leaving the page closes it (on pagehide), "
                   "or not with auto-close false")

    # -- browser-entry -------------------------------------------------------

    def entered(self, path, init_script=None):
        page = self.open(path, init_script)
        return page.wait_for("location.pathname !== '%s' && location.pathname" % path)

    def test_browser_entry_original_sends_even_explorer_to_the_other_page(self):
        self.assertEqual(self.open("/").evaluate("navigator.appName"), "Netscape")
        self.assertEqual(self.entered("/entry.html"), "/netscape.html")
        self.assertEqual(self.entered("/entry.html", EXPLORER_11), "/netscape.html")
        self.found("browser-entry", "original", "broken",
                   "this browser and an Internet Explorer 11 stand-in both reach the second page")

    def test_browser_entry_today_tells_explorer_apart(self):
        self.assertEqual(self.entered("/entry-today.html"), "/netscape.html")
        self.assertEqual(self.entered("/entry-today.html", EXPLORER_11), "/ie.html")
        self.found("browser-entry", "today", "works",
                   "this browser reaches the second page, an Internet Explorer 11 stand-in the first")

    # -- language, metasearch ------------------------------------------------

    def test_language_original_sends_each_language_to_its_page(self):
        # The browser's own language (en-US), then languages of single pages.
        for lang, target in [(None, "/English.html"), ("es-ES", "/Spanish.html"), ("de-DE", "/german.html"),
                             ("pt-BR", "/portuguese.html"), ("ru-RU", "/English.html")]:
            with self.subTest(lang=lang):
                page = self.open("/language.html", lang=lang)
                self.assertEqual(page.wait_for("location.pathname !== '/language.html' && location.pathname"),
                                 target)
                self.assertEqual(page.evaluate("navigator.language"), lang or "en-US")
                self.assertIsNotNone(self.site.wait_for_request(
                    lambda r: r["path"] == "/language.html"
                    and r["headers"].get("Accept-Language", "").startswith(lang or "en-US")))
                self.no_script_errors(page)
        self.found("language", "original", "works", "en-US reaches English.html, de-DE german.html")

    def test_metasearch_original_runs_the_services_script(self):
        page = self.open("/metasearch.html")
        self.assertIsNotNone(self.site.wait_for_request(
            lambda r: (r["host"], r["path"]) == (SEARCH_SERVICE, "/includes/search.js")))
        self.assertTrue(page.wait_for("document.getElementById('stand-in-search') !== null"))
        self.no_script_errors(page)
        self.found("metasearch", "original", "works", "the service's script (a stand-in) loaded and ran")

    # -- popup-page ----------------------------------------------------------

    def test_popup_page_original_is_blocked(self):
        page = self.open("/popup-page.html", WATCH_WINDOW_OPEN)
        self.assertTrue(page.wait_for("window.__open.calls > 0"))
        self.assertTrue(page.evaluate("window.__open.blocked"))
        self.assertIsNone(page.wait_popup(timeout=1))
        self.no_script_errors(page)
        self.found("popup-page", "original", "broken", "the timer's window is stopped by the pop-up blocker")

    def test_popup_page_today_shows_a_dialog_after_the_delay(self):
        page = self.open("/popup-page-today.html", WATCH_WINDOW_OPEN)
        self.assertTrue(page.wait_for("document.getElementById('popup-page').open", timeout=15))
        shown_after = page.evaluate("performance.now() - window.__open.loadedAt")
        # Timers never fire early, so this holds however busy the machine is.
        self.assertGreaterEqual(shown_after, 1000)
        self.assertIsNotNone(self.site.wait_for_request(lambda r: r["path"] == "/popup.html"))
        self.assertEqual(page.evaluate("(f => [f.src, f.width, f.height])(document.querySelector('#popup-page iframe'))"),
                         ["http://www.example.com/popup.html", "400", "300"])
        self.assertEqual(page.evaluate("window.__open.calls"), 0)

        # The visitor's press of the button may open the window. Workaround:
        # pressed with the keyboard, as puppeteer's click on an element of a
        # modal dialog fails in Firefox ("Node is either not clickable or not
        # an Element").
        page.evaluate("document.querySelector('#popup-page button[type=button]').focus()")
        page.run("key", "Enter")
        popup = page.wait_popup()
        self.assertIsNotNone(popup)
        self.assertEqual(popup.url(), "http://www.example.com/popup.html")
        width, height = popup.evaluate("[innerWidth, innerHeight]")
        self.assertEqual(width, 400)
        self.assertAlmostEqual(height, 300, delta=1)
        self.assertFalse(page.evaluate("document.getElementById('popup-page').open"))
        self.no_script_errors(page)

        # Seconds with decimals are seconds.
        page = self.open("/popup-page-today-2.5.html", WATCH_WINDOW_OPEN)
        self.assertTrue(page.wait_for("document.getElementById('popup-page').open", timeout=15))
        self.assertGreaterEqual(page.evaluate("performance.now() - window.__open.loadedAt"), 2500)
        self.found("popup-page", "today", "works",
                   "after the delay a dialog shows the page; its button opens a 400 x 300 window")


class PopupPageWithPopupsAllowed(unittest.TestCase):
    """A visitor who allows pop-ups: what the original pop-up page then does."""

    @classmethod
    def setUpClass(cls):
        cls.site = LocalSite(site_pages())
        cls.browser = Browser(site=cls.site, map_hosts=HOSTS, allow_popups=True)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.site.close()

    def open_watched(self, path):
        return self.browser.open("http://" + SITE + path, init_script=WATCH_WINDOW_OPEN)

    def test_opens_its_page_after_the_delay(self):
        page = self.open_watched("/popup-page.html")
        popup = page.wait_popup()
        self.assertIsNotNone(popup)
        self.assertEqual(popup.url(), "http://www.example.com/popup.html")
        watched = page.evaluate("window.__open")
        self.assertEqual(watched["calls"], 1)
        self.assertFalse(watched["blocked"])
        # Timers never fire early, so this holds however busy the machine is.
        self.assertGreaterEqual(watched["at"] - watched["loadedAt"], 1000)
        # height=300,width=400: the height comes first in the snippet's features.
        width, height = popup.evaluate("[innerWidth, innerHeight]")
        self.assertEqual(width, 400)
        self.assertAlmostEqual(height, 300, delta=1)  # headless Chromium may round off a pixel

    def test_two_and_a_half_seconds_become_milliseconds(self):
        # "000" appended to "2.5" gives 2.5000: the pop-up comes after 2.5 ms,
        # not 2.5 s. The snippet is written as typed; this shows what it does.
        page = self.open_watched("/popup-page-2.5.html")
        self.assertTrue(page.wait_for("window.__open.calls > 0"))
        watched = page.evaluate("window.__open")
        self.assertLess(watched["at"] - watched["loadedAt"], 2500)


def write_verdicts():
    """The findings of this engine's run, for the README's table."""
    folder = os.environ.get("SNIPPET_VERDICTS_DIR", os.getcwd())
    rows = []
    for kind, facts in FACTS.items():
        row = {"kind": kind}
        for version in ("original", "today"):
            verdict, shown = FOUND.get((kind, version), (None, None))
            if version == "today" and not facts["today"]:
                verdict, shown = "none", "no version for today: the original still works"
            row[version] = {"verdict": verdict or "not proved", "shown": shown or ""}
        rows.append(row)
    report = {"engine": ENGINE, "browser": FOUND.get("browser", ""), "snippets": rows}
    base = os.path.join(folder, "snippet-verdicts-%s" % ENGINE)
    with open(base + ".json", "w", encoding="utf-8") as out:
        json.dump(report, out, indent=2)
        out.write("\n")
    with open(base + ".md", "w", encoding="utf-8") as out:
        out.write("| snippet | original in %s | version for today in %s |\n|---|---|---|\n"
                  % (report["browser"], report["browser"]))
        for row in rows:
            out.write("| %s | %s | %s |\n" % (row["kind"], *(
                "%s: %s" % (row[v]["verdict"], row[v]["shown"]) if row[v]["shown"] else row[v]["verdict"]
                for v in ("original", "today"))))


def tearDownModule():
    write_verdicts()


if __name__ == "__main__":
    unittest.main(verbosity=2)
