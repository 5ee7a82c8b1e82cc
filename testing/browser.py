# SPDX-License-Identifier: MIT
"""The Python tests' browser: real headless Chromium or Firefox ESR, driven by
testing/browser_driver.mjs (puppeteer-core) in its session mode; see the top
of that file for the steps, the options and how the engine is chosen.

The engine is the environment variable SITEKIT_BROWSER ("chromium" or
"firefox", set by CTest for each registration of a browser test), or the
engine= argument. Pages come from a local HTTP server on 127.0.0.1
(LocalSite); placeholder hosts (www.example.com, ...) are mapped onto it, and
no other host name reaches anything.

    site = LocalSite({"/page.html": "<p>hi</p>"})
    with Browser(site=site, map_hosts=["www.example.com"]) as browser:
        page = browser.open("http://www.example.com/page.html")
        page.evaluate("document.body.textContent")
        page.errors()        # uncaught script errors, "TypeError: ..."
        browser.pages()      # [{"id", "url", "opener"}]

For pop-ups: Browser.open(url, init_script=WATCH_WINDOW_OPEN) keeps what the
page's window.open calls did, Page.wait_popup() gives the window a page
opened, Page.is_open() tells whether it is still there.
"""

import http.server
import json
import os
import subprocess
import threading
import time
import urllib.parse

# The Node.js the build found (CTest sets it); "node" on PATH when run by hand.
NODE = os.environ.get("SITEKIT_NODE") or "node"
DRIVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "browser_driver.mjs")
ENGINES = ("chromium", "firefox")
# An answer may take this long: a loaded machine running tests in parallel
# is slow, a browser that does not answer at all is stuck.
TIMEOUT = 120


# An init script that watches window.open from before the page's own scripts
# run: window.__open holds the calls made, whether the last was blocked
# (null given back), the time of the last call and of the page's load event
# (performance.now()).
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


def engine():
    """The engine the test runs in: SITEKIT_BROWSER, else Chromium."""
    return os.environ.get("SITEKIT_BROWSER", "chromium")


class DriverError(Exception):
    pass


def wait_until(condition, timeout=10, what="condition"):
    """Polls condition() until it gives a true value, and returns that value;
    a test failure (AssertionError) naming what was awaited after timeout
    seconds."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("timed out waiting for %s" % what)


class LocalSite:
    """An HTTP server on 127.0.0.1 and a free port, serving fixed pages.

    pages maps a path ("/a.html") or a host and path ("www.example.com/a.html")
    to the page's text (served as text/html), to a (content type, text) pair,
    or to (content type, text, {header: value}) for further response headers.
    Every request is recorded: method, host, path, query, form body, headers.
    It also answers requests that name a whole address ("GET http://host/path"),
    as it does when a browser uses it as its HTTP proxy.
    """

    def __init__(self, pages=None):
        self.pages = dict(pages or {})
        self.requests = []
        self._lock = threading.Lock()
        self._arrived = threading.Condition(self._lock)
        site = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.0"

            def log_message(self, *args):
                pass

            def _record(self, body):
                url = urllib.parse.urlsplit(self.path)
                host = url.hostname or (self.headers.get("Host") or "").split(":")[0]
                entry = {
                    "method": self.command,
                    "host": host,
                    "path": url.path,
                    "query": url.query,
                    "headers": dict(self.headers),
                    "body": body,
                    "form": urllib.parse.parse_qs(body.decode("latin-1"), keep_blank_values=True)
                    if body else {},
                    "time": time.monotonic(),
                }
                with site._arrived:
                    site.requests.append(entry)
                    site._arrived.notify_all()
                return host, url.path

            def _answer(self, host, path):
                page = site.pages.get(host + path, site.pages.get(path))
                if page is None:
                    self.send_error(404)
                    return
                kind, text, headers = (page + ({},))[:3] if isinstance(page, tuple) else ("text/html", page, {})
                data = text.encode("utf-8") if isinstance(text, str) else text
                self.send_response(200)
                self.send_header("Content-Type", kind)
                for name, value in headers.items():
                    self.send_header(name, value)
                self.send_header("Content-Length", str(len(data)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                self.wfile.write(data)

            def do_GET(self):
                self._answer(*self._record(b""))

            def do_POST(self):
                length = int(self.headers.get("Content-Length") or 0)
                self._answer(*self._record(self.rfile.read(length)))

        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self._server.daemon_threads = True
        self.port = self._server.server_address[1]
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._thread.start()

    def url(self, path):
        return "http://127.0.0.1:%d%s" % (self.port, path)

    def wait_for_request(self, predicate, timeout=10):
        """The first recorded request that satisfies predicate, waiting for it."""
        deadline = time.monotonic() + timeout
        with self._arrived:
            while True:
                for entry in self.requests:
                    if predicate(entry):
                        return entry
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self._arrived.wait(left)

    def close(self):
        self._server.shutdown()
        self._server.server_close()


class Page:
    """One page (window or tab) of the browser, named by its id ("p1", ...)."""

    def __init__(self, browser, page_id):
        self.browser = browser
        self.id = page_id

    def run(self, action, value="", selector="", **extra):
        """One step (see browser_driver.mjs); its value, or None."""
        return self.browser.request(dict(extra, action=action, value=value, selector=selector, page=self.id))

    def evaluate(self, expression, user_gesture=False):
        """The value of a script (promises awaited); with user_gesture it
        counts as a gesture of the visitor's. Raises DriverError on a script
        error."""
        return self.run("eval", expression, gesture=user_gesture)

    def wait_for(self, expression, timeout=10):
        """Polls until the expression is truthy; its value, or None on timeout."""
        return self.run("wait_for", expression, timeout=int(timeout * 1000))

    def navigate(self, url):
        """Loads url and waits for its load event; its address then."""
        self.run("goto", url)
        return self.url()

    def url(self):
        return self.evaluate("location.href")

    def errors(self):
        """Texts of the uncaught script errors this page has thrown so far."""
        return self.run("errors")

    def console(self):
        return self.run("console")

    def is_open(self):
        return any(found["id"] == self.id for found in self.browser.pages())

    def wait_popup(self, timeout=10):
        """The page this page opened, once it has an address; None if none came."""
        found = self.run("wait_popup", timeout=int(timeout * 1000))
        return Page(self.browser, found) if found else None


class Browser:
    """A real headless browser with a new empty profile, one per test
    process or test class: starting one is what costs time."""

    def __init__(self, engine=None, site=None, map_hosts=(), lang=None, allow_popups=False):
        self.engine = engine or globals()["engine"]()
        args = [NODE, DRIVER, "--session", "--engine", self.engine]
        if site is not None:
            args += ["--site-port", str(site.port)]
            for host in map_hosts:
                args += ["--map-host", host]
        if lang:
            args += ["--lang", lang]
        if allow_popups:
            args.append("--allow-popups")
        self.process = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                        encoding="utf-8")
        self._next = 0
        self._lock = threading.Lock()
        try:
            self.version = self._read(0)["version"]
        except DriverError:
            self.close()
            raise

    def _read(self, ident):
        line = self.process.stdout.readline()
        if not line:
            raise DriverError("the browser driver ended (exit %s)" % self.process.poll())
        answer = json.loads(line)
        if answer.get("id") != ident:
            raise DriverError("answer out of order: %r" % answer)
        if not answer["ok"]:
            raise DriverError(answer["error"])
        return answer["value"]

    def request(self, message):
        with self._lock:
            self._next += 1
            ident = self._next
            self.process.stdin.write(json.dumps(dict(message, id=ident)) + "\n")
            self.process.stdin.flush()
            return self._read(ident)

    def open(self, url="", init_script=None, lang=None):
        """A new page, with a script run before every document's own and a
        language of its own if given, loaded with url."""
        message = {"action": "open", "value": url}
        if init_script:
            message["init_script"] = init_script
        if lang:
            message["lang"] = lang
        return Page(self, self.request(message))

    def pages(self):
        """Every open page: [{"id", "url", "opener"}]."""
        return self.request({"action": "pages"})

    def close(self):
        if self.process.poll() is None:
            try:
                self.process.stdin.close()
                self.process.wait(timeout=30)
            except (OSError, subprocess.TimeoutExpired):
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
