# SPDX-License-Identifier: MIT
"""Starting the built pelmora and ombrisk as real processes.

Each test works in a new temporary folder holding copies of the programs, with
the browser, the per-user root and the display replaced (BROWSER records its
argument, SITEKIT_USER_ROOT is a temporary folder, QT_QPA_PLATFORM=offscreen).
The programs (the build's twins with the test hooks) report what their main
window shows through SITEKIT_REPORT: one JSON line per shown main window and
per message box (see testing/hooks/ProcessTestHooks.cpp). The tests and the
chain benchmark share this.
"""
import ctypes
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing"))
from files import install_file  # noqa: E402

PR_SET_CHILD_SUBREAPER = 36


def become_subreaper():
    """Orphaned processes of a swap chain come to us, so a run can wait for
    every one of them and none outlives a test."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def reap_all(first_pid, deadline):
    """Waits until every child has ended; returns the first process's status."""
    first_status = None
    while True:
        try:
            pid, status = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return first_status
        if pid == 0:
            if time.monotonic() > deadline:
                kill_all()
                raise TimeoutError("the programs did not end in time")
            time.sleep(0.005)
            continue
        if pid == first_pid:
            first_status = os.waitstatus_to_exitcode(status)


def kill_all():
    """SIGKILL to every process of ours still running (the chain may have left
    its process group's leader behind)."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                ppid = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        if ppid == os.getpid():
            try:
                os.kill(int(entry), signal.SIGKILL)
            except ProcessLookupError:
                pass


def shown(lines):
    """The report's lines of shown main windows."""
    return [line for line in lines if line["event"] == "shown"]


def boxes(lines):
    """The report's lines of message boxes."""
    return [line for line in lines if line["event"] == "box"]


class Place:
    """A temporary folder with copies of the programs and the environment
    they run in."""

    def __init__(self, pelmora, ombrisk, parent=None):
        self.root = tempfile.mkdtemp(prefix="programs-", dir=parent)
        self.folder = os.path.join(self.root, "My Tools")  # a blank in the path
        os.mkdir(self.folder)
        self.built = {"pelmora": pelmora, "ombrisk": ombrisk}
        self.report = os.path.join(self.root, "report.jsonl")
        self.browser_log = os.path.join(self.root, "browser.log")
        browser = os.path.join(self.root, "browser.sh")
        with open(browser, "w") as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$*" >> "{self.browser_log}"\n')
        os.chmod(browser, 0o755)
        home = os.path.join(self.root, "home")
        os.mkdir(home)
        self.user_root = os.path.join(self.root, "user-root")
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("SITEKIT_")}
        self.env.update(QT_QPA_PLATFORM="offscreen", BROWSER=browser, HOME=home,
                        XDG_RUNTIME_DIR=home, SITEKIT_USER_ROOT=self.user_root,
                        SITEKIT_REPORT=self.report)
        # Started in the program's folder: a relative name on the command line
        # is the start folder's (test_program_processes starts elsewhere too).
        self.cwd = self.folder

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.folder, name)

    def install(self, program, name=None, mode=0o755):
        return install_file(self.built[program], self.path(name or program), mode)

    def start(self, name, args=(), **env):
        environment = dict(self.env, **{k: str(v) for k, v in env.items()})
        return subprocess.Popen([self.path(name), *args], env=environment, cwd=self.cwd,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)

    def run(self, name, args=(), timeout=60, **env):
        """Runs the program and every process it starts; returns the first
        process's exit status."""
        process = self.start(name, args, **env)
        return reap_all(process.pid, time.monotonic() + timeout)

    def lines(self, clear=True):
        try:
            with open(self.report) as f:
                lines = [json.loads(line) for line in f if line.strip()]
        except FileNotFoundError:
            lines = []
        if clear and os.path.exists(self.report):
            os.remove(self.report)
        return lines

    def contents(self):
        return sorted(os.listdir(self.folder))

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def wait_for_line(self, predicate, timeout):
        """Polls the report until a line matches; returns it, or None."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for line in self.lines(clear=False):
                if predicate(line):
                    return line
            time.sleep(0.002)
        return None
