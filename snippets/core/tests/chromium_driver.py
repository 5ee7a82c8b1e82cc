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
"""

import fcntl
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time
import urllib.parse

CHROMIUM = os.environ.get("CHROMIUM", "/usr/bin/chromium")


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

    def send(self, method, params=None, timeout=15):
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
        self.send("Page.navigate", {"url": url})
        return self.wait_for("document.readyState === 'complete' && location.href")

    def url(self):
        return self.evaluate("location.href")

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

    def __init__(self, site=None, map_hosts=(), lang=None, extra_args=()):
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
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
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
            self.send("Target.setDiscoverTargets", {"discover": True}, timeout=60)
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

    def send(self, method, params=None, session=None, timeout=15):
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
