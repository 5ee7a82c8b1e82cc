#!/usr/bin/env python3
"""Drives headless Chromium over the DevTools protocol (pipe transport).

Loads one page, runs the steps read as JSON from standard input, and prints
one JSON object: {"ok", "error", "url", "html", "values"}.

Steps (a list of objects with "action", "selector", "value"):
  type       focus the element and type the value as text input; without a
             selector, type into the element that has the focus
  key        press and release the key named as value ("Tab", "Enter")
  select     choose the option with the index given as value (change event)
  click      a real left mouse click in the middle of the element
  wait_load  wait until the page that the previous step opened has loaded
  goto       load the address given as value and wait for it
  eval       evaluate the value as a script; its result goes to "values"

Standard library only. Chromium runs with a new profile, no sandbox (tests
run as root), and no background networking.
"""

import argparse
import fcntl
import json
import os
import select
import subprocess
import sys
import time

TIMEOUT = 30.0


class DriverError(Exception):
    pass


class Chromium:
    def __init__(self, binary, profile):
        to_browser_r, to_browser_w = os.pipe()
        from_browser_r, from_browser_w = os.pipe()
        # Chromium reads commands on fd 3 and writes answers on fd 4: move
        # the ends high first, so placing them cannot clobber one another.
        child_r = fcntl.fcntl(to_browser_r, fcntl.F_DUPFD, 10)
        child_w = fcntl.fcntl(from_browser_w, fcntl.F_DUPFD, 10)
        for fd in (to_browser_r, from_browser_w):
            os.close(fd)

        def place():
            os.dup2(child_r, 3)
            os.dup2(child_w, 4)

        args = [binary, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + profile, "--remote-debugging-pipe", "about:blank"]
        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=sys.stderr,
                                        stderr=sys.stderr, pass_fds=(3, 4), preexec_fn=place)
        os.close(child_r)
        os.close(child_w)
        self.write_fd = to_browser_w
        self.read_fd = from_browser_r
        self.buffer = b""
        self.next_id = 0
        self.events = []

    def _read_message(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise DriverError("Chromium did not answer in time")
            ready, _, _ = select.select([self.read_fd], [], [], left)
            if ready:
                chunk = os.read(self.read_fd, 1 << 16)
                if not chunk:
                    raise DriverError("Chromium closed the DevTools pipe")
                self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def send(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.write_fd, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + TIMEOUT
        while True:
            answer = self._read_message(deadline)
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise DriverError("%s: %s" % (method, answer["error"].get("message")))
                return answer.get("result", {})
            if "method" in answer:
                self.events.append(answer)

    def wait_event(self, method, session=None, accept=lambda params: True):
        """The first event of that kind (oldest first) that `accept` takes;
        events queued before it are dropped."""
        deadline = time.monotonic() + TIMEOUT
        while True:
            for i, event in enumerate(self.events):
                if (event["method"] == method and (session is None or event.get("sessionId") == session)
                        and accept(event.get("params", {}))):
                    del self.events[:i + 1]
                    return event
            answer = self._read_message(deadline)
            if "method" in answer:
                self.events.append(answer)

    def close(self):
        try:
            self.send("Browser.close")
        except (DriverError, OSError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class Page:
    def __init__(self, browser):
        self.browser = browser
        target = browser.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = browser.send("Target.attachToTarget",
                                    {"targetId": target, "flatten": True})["sessionId"]
        self.send("Page.enable")
        self.send("Runtime.enable")

    def send(self, method, params=None):
        return self.browser.send(method, params, self.session)

    def evaluate(self, script):
        result = self.send("Runtime.evaluate", {"expression": script, "returnByValue": True,
                                                "awaitPromise": True})
        if "exceptionDetails" in result:
            raise DriverError("script failed: %s" % json.dumps(result["exceptionDetails"]))
        return result["result"].get("value")

    def element(self, selector):
        return "document.querySelector(%s)" % json.dumps(selector)

    def require(self, selector):
        if not self.evaluate("!!%s" % self.element(selector)):
            raise DriverError("no element matches %s" % selector)

    def wait_load(self):
        """Waits for the main frame to move to a new document and for that
        document's load event."""
        self.browser.wait_event("Page.frameNavigated", self.session,
                                lambda p: "parentId" not in p["frame"] and p["frame"]["url"] != "about:blank")
        self.browser.wait_event("Page.loadEventFired", self.session)

    def navigate(self, url):
        self.browser.events.clear()
        answer = self.send("Page.navigate", {"url": url})
        if answer.get("errorText"):
            raise DriverError("cannot load %s: %s" % (url, answer["errorText"]))
        self.wait_load()

    def run(self, step):
        action, selector, value = step["action"], step.get("selector", ""), step.get("value", "")
        if action == "type":
            if selector:
                self.require(selector)
                self.evaluate("%s.focus()" % self.element(selector))
            self.send("Input.insertText", {"text": value})
        elif action == "key":
            codes = {"Tab": 9, "Enter": 13}
            if value not in codes:
                raise DriverError("unknown key %r" % value)
            self.browser.events.clear()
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
            self.browser.events.clear()
            x, y = self.evaluate("(e => { e.scrollIntoView({block: 'center'}); const r = e.getBoundingClientRect();"
                                 " return [r.left + r.width / 2, r.top + r.height / 2]; })(%s)"
                                 % self.element(selector))
            for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
                self.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left",
                                                      "clickCount": 0 if kind == "mouseMoved" else 1})
        elif action == "wait_load":
            self.wait_load()
        elif action == "goto":
            self.navigate(value)
        elif action == "eval":
            return self.evaluate(value)
        else:
            raise DriverError("unknown action %r" % action)
        return None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("--profile", required=True, help="a new, empty folder for the browser profile")
    parser.add_argument("--url", required=True)
    options = parser.parse_args()
    steps = json.load(sys.stdin)

    report = {"ok": False, "error": "", "url": "", "html": "", "values": []}
    browser = Chromium(options.chromium, options.profile)
    try:
        page = Page(browser)
        page.navigate(options.url)
        for step in steps:
            value = page.run(step)
            if step["action"] == "eval":
                report["values"].append(value)
        report["url"] = page.evaluate("location.href")
        report["html"] = page.evaluate("document.documentElement.outerHTML")
        report["ok"] = True
    except DriverError as e:
        report["error"] = str(e)
    finally:
        browser.close()
    json.dump(report, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())
