"""A small driver for real headless Chromium, standard library only.

Chromium is started with --remote-debugging-pipe: DevTools protocol messages
are JSON texts ended by a zero byte, written to the browser's fd 3 and read
from its fd 4. No port is opened for the protocol.

Pages come from a local HTTP server on 127.0.0.1 (LocalSite). Placeholder
hosts (www.example.com, mail.example.org, ...) are mapped onto that server
with --host-resolver-rules, so a snippet generated with its placeholder
addresses runs unchanged; every other host name fails to resolve, so nothing
leaves the machine.

    site = LocalSite({"/page.html": "<p>hi</p>"})
    with Chromium(map_hosts=["www.example.com"], site=site) as browser:
        page = browser.open("http://www.example.com/page.html")
        page.evaluate("document.body.textContent")

Run as a program, it loads one page, runs the steps read as JSON from
standard input and prints one JSON object {"ok", "error", "url", "html",
"values"}; Chromium's own messages go to standard error:

    python3 chromium_driver.py --url URL < steps.json

Steps (a list of objects with "action", "selector", "value"):
  type       focus the element and type the value as text input; without a
             selector, type into the element that has the focus
  key        press and release the key named as value ("Tab", "Enter")
  select     choose the option with the index given as value (change event)
  click      a real left mouse click in the middle of the element
  wait_load  wait until the page that the previous step opened has loaded
  goto       load the address given as value and wait for it
  eval       evaluate the value as a script; its result goes to "values"
"""

import argparse

import fcntl
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import sys
import time
import urllib.parse

CHROMIUM = os.environ.get("CHROMIUM", "/usr/bin/chromium")
# How long an answer or an awaited event may take; a loaded machine running
# tests in parallel is slow, a browser that does not answer at all is stuck.
TIMEOUT = 30
# The browser's first answer comes once it has started.
START_TIMEOUT = 60


class ProtocolError(Exception):
    pass


class LocalSite:
    """An HTTP server on 127.0.0.1 and a free port, serving fixed pages.

    pages maps a path ("/a.html") or a host and path ("www.example.com/a.html")
    to the page's text (served as text/html) or to a (content type, text) pair.
    Every request is recorded: method, host, path, query, form body, headers.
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
                host = (self.headers.get("Host") or "").split(":")[0]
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
                kind, text = page if isinstance(page, tuple) else ("text/html", page)
                data = text.encode("utf-8") if isinstance(text, str) else text
                self.send_response(200)
                self.send_header("Content-Type", kind)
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
    """One page target, attached through a flat session."""

    def __init__(self, browser, target_id, session_id):
        self.browser = browser
        self.target_id = target_id
        self.session_id = session_id
        # Events before this index are older than the last step that may
        # start a navigation; wait_load looks only at later ones.
        self._since = browser.event_count()

    def send(self, method, params=None, timeout=TIMEOUT):
        return self.browser.send(method, params, session=self.session_id, timeout=timeout)

    def evaluate(self, expression, user_gesture=False):
        """The value of a script expression (promises awaited); raises on a script error."""
        reply = self.send("Runtime.evaluate", {
            "expression": expression,
            "returnByValue": True,
            "awaitPromise": True,
            "userGesture": user_gesture,
        })
        if "exceptionDetails" in reply:
            raise ProtocolError("script error: %s" % json.dumps(reply["exceptionDetails"])[:500])
        return reply["result"].get("value")

    def wait_for(self, expression, timeout=10):
        """Polls until the expression is truthy; returns its value, or None on timeout.

        Navigations destroy the context an evaluation runs in; such a poll is
        simply tried again.
        """
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                value = self.evaluate(expression)
                if value:
                    return value
            except ProtocolError:
                pass
            time.sleep(0.05)
        return None

    def navigate(self, url):
        """Sends the page to url; its address once a document there has
        loaded. Loading about:blank works too; see load() for a stricter wait."""
        self.send("Page.navigate", {"url": url})
        return self.wait_for("document.readyState === 'complete' && location.href")

    def url(self):
        return self.evaluate("location.href")

    def wait_load(self, timeout=TIMEOUT):
        """Waits until the main frame has moved to a new document (after the
        last navigating step) and that document has fired its load event."""
        navigated = self.browser.wait_event(
            "Page.frameNavigated", self.session_id, self._since, timeout,
            lambda p: "parentId" not in p["frame"] and p["frame"]["url"] != "about:blank")
        self._since = self.browser.wait_event("Page.loadEventFired", self.session_id, navigated + 1, timeout) + 1

    def load(self, url):
        """Loads url and waits for its load event; a page that cannot be
        loaded at all (no such host, refused) is an error."""
        self._since = self.browser.event_count()
        answer = self.send("Page.navigate", {"url": url})
        if answer.get("errorText"):
            raise ProtocolError("cannot load %s: %s" % (url, answer["errorText"]))
        self.wait_load()

    def element(self, selector):
        return "document.querySelector(%s)" % json.dumps(selector)

    def require(self, selector):
        if not self.evaluate("!!%s" % self.element(selector)):
            raise ProtocolError("no element matches %s" % selector)

    def run(self, step):
        """One step as the program takes them (see the top of this file); the
        value of an "eval" step, else None."""
        action, selector, value = step["action"], step.get("selector", ""), step.get("value", "")
        if action == "type":
            if selector:
                self.require(selector)
                self.evaluate("%s.focus()" % self.element(selector))
            self.send("Input.insertText", {"text": value})
        elif action == "key":
            codes = {"Tab": 9, "Enter": 13}
            if value not in codes:
                raise ProtocolError("unknown key %r" % value)
            self._since = self.browser.event_count()
            text = {"Enter": "\r"}.get(value, "")
            for kind in ("keyDown", "keyUp"):
                self.send("Input.dispatchKeyEvent", {"type": kind, "key": value, "code": value,
                                                     "windowsVirtualKeyCode": codes[value],
                                                     "text": text if kind == "keyDown" else ""})
        elif action == "select":
            self.require(selector)
            self.evaluate("(e => { e.selectedIndex = %d; e.dispatchEvent(new Event('change', {bubbles: true})); })(%s)"
                          % (int(value), self.element(selector)))
        elif action == "click":
            self.require(selector)
            self._since = self.browser.event_count()
            x, y = self.evaluate("(e => { e.scrollIntoView({block: 'center'}); const r = e.getBoundingClientRect();"
                                 " return [r.left + r.width / 2, r.top + r.height / 2]; })(%s)"
                                 % self.element(selector))
            for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
                self.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left",
                                                      "clickCount": 0 if kind == "mouseMoved" else 1})
        elif action == "wait_load":
            self.wait_load()
        elif action == "goto":
            self.load(value)
        elif action == "eval":
            return self.evaluate(value)
        else:
            raise ProtocolError("unknown action %r" % action)
        return None

    def exceptions(self):
        """Texts of the script errors this page has thrown so far."""
        found = []
        for event in self.browser.events_snapshot():
            if event.get("sessionId") == self.session_id and event["method"] == "Runtime.exceptionThrown":
                details = event["params"]["exceptionDetails"]
                found.append(details.get("exception", {}).get("description") or details.get("text", ""))
        return found


class Chromium:
    """Real headless Chromium with a new empty profile, driven over a pipe."""

    def __init__(self, site=None, map_hosts=(), lang=None, extra_args=(), stderr=subprocess.DEVNULL):
        self.profile = tempfile.mkdtemp(prefix="chromium-profile-")
        args = [
            CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--no-proxy-server", "--user-data-dir=" + self.profile, "--remote-debugging-pipe",
        ]
        rules = []
        if site is not None:
            rules += ["MAP %s 127.0.0.1:%d" % (host, site.port) for host in map_hosts]
        rules += ["MAP * ~NOTFOUND", "EXCLUDE 127.0.0.1"]
        args.append("--host-resolver-rules=" + ", ".join(rules))
        if lang:
            args += ["--lang=" + lang, "--accept-lang=" + lang]
        args += list(extra_args)
        args.append("about:blank")

        to_browser_read, self._to_browser = os.pipe()
        self._from_browser, from_browser_write = os.pipe()
        # The browser expects the pipes as its fds 3 and 4. Bash puts them
        # there as it becomes the browser (preexec_fn is unsafe once the
        # site's server thread runs). The fds it is handed are above 9, which
        # bash takes and sh does not, so placing one cannot overwrite the other.
        child_in = fcntl.fcntl(to_browser_read, fcntl.F_DUPFD_CLOEXEC, 10)
        child_out = fcntl.fcntl(from_browser_write, fcntl.F_DUPFD_CLOEXEC, 10)
        os.close(to_browser_read)
        os.close(from_browser_write)
        env = dict(os.environ)
        if lang:
            env["LANGUAGE"] = lang.replace("-", "_")
        place = 'exec "$0" "$@" 3<&%d 4>&%d %d<&- %d>&-' % (child_in, child_out, child_in, child_out)
        self.process = subprocess.Popen(["/bin/bash", "-c", place] + args, pass_fds=(child_in, child_out), env=env,
                                        stdin=subprocess.DEVNULL, stdout=stderr, stderr=stderr)
        os.close(child_in)
        os.close(child_out)

        self._next_id = 0
        self._lock = threading.Lock()
        self._changed = threading.Condition(self._lock)
        self._replies = {}
        self._events = []
        self._closed = False
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        try:
            self.send("Target.setDiscoverTargets", {"discover": True}, timeout=START_TIMEOUT)
        except ProtocolError:
            self.close()
            raise

    # -- protocol ---------------------------------------------------------

    def _read(self):
        buffer = b""
        while True:
            try:
                chunk = os.read(self._from_browser, 65536)
            except OSError:
                chunk = b""
            if not chunk:
                with self._changed:
                    self._closed = True
                    self._changed.notify_all()
                return
            buffer += chunk
            while b"\0" in buffer:
                text, buffer = buffer.split(b"\0", 1)
                message = json.loads(text)
                with self._changed:
                    if "id" in message:
                        self._replies[message["id"]] = message
                    else:
                        self._events.append(message)
                    self._changed.notify_all()

    def send(self, method, params=None, session=None, timeout=TIMEOUT):
        with self._lock:
            self._next_id += 1
            ident = self._next_id
        message = {"id": ident, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        data = json.dumps(message).encode() + b"\0"
        while data:
            data = data[os.write(self._to_browser, data):]
        deadline = time.monotonic() + timeout
        with self._changed:
            while ident not in self._replies:
                left = deadline - time.monotonic()
                if self._closed or left <= 0:
                    raise ProtocolError("no answer to %s" % method)
                self._changed.wait(left)
            reply = self._replies.pop(ident)
        if "error" in reply:
            raise ProtocolError("%s: %s" % (method, reply["error"].get("message")))
        return reply.get("result", {})

    def events_snapshot(self):
        with self._lock:
            return list(self._events)

    def event_count(self):
        with self._lock:
            return len(self._events)

    def wait_event(self, method, session, since, timeout=TIMEOUT, accept=lambda params: True):
        """The index of the first event of that kind and session from index
        since on that accept takes, waiting for it."""
        deadline = time.monotonic() + timeout
        with self._changed:
            while True:
                for index in range(since, len(self._events)):
                    event = self._events[index]
                    if (event["method"] == method and event.get("sessionId") == session
                            and accept(event.get("params", {}))):
                        return index
                since = max(since, len(self._events))
                left = deadline - time.monotonic()
                if self._closed or left <= 0:
                    raise ProtocolError("no %s event" % method)
                self._changed.wait(left)

    # -- pages and windows ------------------------------------------------

    def attach(self, target_id):
        session = self.send("Target.attachToTarget", {"targetId": target_id, "flatten": True})["sessionId"]
        page = Page(self, target_id, session)
        page.send("Runtime.enable")
        page.send("Page.enable")
        return page

    def open(self, url):
        """A new page (its own window) loaded with url."""
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        page = self.attach(target)
        page.navigate(url)
        return page

    def pages(self):
        """Every page target: {"targetId", "url", "openerId", ...}."""
        return [t for t in self.send("Target.getTargets")["targetInfos"] if t["type"] == "page"]

    def wait_for_page(self, predicate, timeout=10):
        """The first page target that satisfies predicate, waiting for it."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for target in self.pages():
                if predicate(target):
                    return target
            time.sleep(0.05)
        return None

    def close(self):
        try:
            self.send("Browser.close", timeout=5)
        except ProtocolError:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self._to_browser)
        self._reader.join(timeout=5)
        os.close(self._from_browser)
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--url", required=True)
    options = parser.parse_args()
    steps = json.load(sys.stdin)

    report = {"ok": False, "error": "", "url": "", "html": "", "values": []}
    try:
        with Chromium(stderr=sys.stderr) as browser:
            page = browser.attach(browser.send("Target.createTarget", {"url": "about:blank"})["targetId"])
            page.load(options.url)
            for step in steps:
                value = page.run(step)
                if step["action"] == "eval":
                    report["values"].append(value)
            report["url"] = page.url()
            report["html"] = page.evaluate("document.documentElement.outerHTML")
            report["ok"] = True
    except ProtocolError as e:
        report["error"] = str(e)
    json.dump(report, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())
