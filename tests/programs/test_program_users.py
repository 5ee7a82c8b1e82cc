# SPDX-License-Identifier: MIT
"""The programs installed the usual way (a folder of root's) and started by an
ordinary user: when they run in place, when from a copy of the user's own,
and that nothing another user put in reach is ever run.

Runs as root, which starts the programs as the user nobody through runuser;
a test that must replace /tmp does so in a private mount namespace (unshare -m).
Needs PELMORA, OMBRISK, EXEBRAND and BANNER_JPEG in the environment.
"""
import os
import pwd
import shlex
import subprocess
import time
import unittest

from programs import Place, install_file, become_subreaper, boxes, kill_all, reap_all, shown

PELMORA = os.environ["PELMORA"]
OMBRISK = os.environ["OMBRISK"]
EXEBRAND = os.environ["EXEBRAND"]
BANNER_JPEG = os.environ["BANNER_JPEG"]

USER = "nobody"


def brand(path, *args):
    done = subprocess.run([EXEBRAND, "brand", path, *args], capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr


def other_build(built, target):
    """A different image of the same program, as an older or newer build
    would be: one more section in the ELF file, the code unchanged."""
    note = target + ".note"
    with open(note, "w") as f:
        f.write("another build\n")
    subprocess.run(["objcopy", "--add-section", f".note.sitekit.build={note}", built, target], check=True)
    os.remove(note)
    # A built program ends in four bytes that read as no trailer.
    with open(target, "ab") as f:
        f.write(b"\0\0\0\0")


@unittest.skipUnless(os.geteuid() == 0, "needs root to start the programs as another user")
class AnotherUser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        become_subreaper()
        cls.user = pwd.getpwnam(USER)

    def setUp(self):
        # Outside /tmp, so that a test may put another /tmp in its place.
        self.place = Place(PELMORA, OMBRISK, parent="/var/tmp")
        self.addCleanup(self.place.remove)
        self.addCleanup(kill_all)
        # The programs' folder is root's and stays so, like /usr/bin.
        os.chmod(self.place.root, 0o755)
        os.chmod(self.place.folder, 0o755)
        self.home = os.path.join(self.place.root, "home")
        os.chown(self.home, self.user.pw_uid, self.user.pw_gid)
        os.chmod(self.home, 0o700)
        self.data = os.path.join(self.home, ".local", "share")
        open(self.place.report, "w").close()
        os.chmod(self.place.report, 0o666)
        self.env = {k: v for k, v in self.place.env.items() if k not in ("SITEKIT_USER_ROOT", "XDG_DATA_HOME")}

    def copy_path(self, program):
        return os.path.join(self.data, program, program)

    def make_data_folder(self, program):
        folder = os.path.dirname(self.copy_path(program))
        os.makedirs(folder, mode=0o700)
        for path in (os.path.join(self.home, ".local"), self.data, folder):
            os.chown(path, self.user.pw_uid, self.user.pw_gid)

    def run_as_user(self, program_path, args=(), timeout=60, env=None, wrap=None):
        """Starts the program as the user, waits for it and every process it
        starts, and returns the first one's status and the report's lines."""
        command = ["runuser", "-m", "-u", USER, "--", program_path, *args]
        if wrap:
            command = wrap(command)
        process = subprocess.Popen(command, env=env or dict(self.env, SITEKIT_EXIT_AFTER_SHOW="1"),
                                   cwd=self.place.root, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
        process.returncode = status = reap_all(process.pid, time.monotonic() + timeout)
        return status, self.place.lines(clear=False)

    def clear_report(self):
        # Emptied, not removed: the user may not create files in its folder.
        open(self.place.report, "w").close()


    def test_a_program_the_user_may_not_write_but_whose_bits_are_set_runs_in_place(self):
        for program in ("pelmora", "ombrisk"):
            with self.subTest(program=program):
                exe = self.place.install(program, mode=0o755)
                status, lines = self.run_as_user(exe)
                self.assertEqual(status, 0)
                self.assertEqual([l["program"] for l in shown(lines)], [program])
                self.assertEqual(boxes(lines), [])
                self.assertFalse(os.path.exists(os.path.join(self.home, ".local")), "nothing under the user's data")
                self.clear_report()

    def test_a_read_only_program_runs_from_a_copy_only_the_user_can_change(self):
        exe = self.place.install("pelmora", mode=0o555)
        status, lines = self.run_as_user(exe)
        self.assertEqual(status, 0)
        self.assertEqual(len(shown(lines)), 1)
        self.assertEqual(boxes(lines), [])
        with open(exe, "rb") as installed, open(self.copy_path("pelmora"), "rb") as copy:
            self.assertEqual(copy.read(), installed.read())
        for path in (self.data, os.path.dirname(self.copy_path("pelmora")), self.copy_path("pelmora")):
            st = os.lstat(path)
            self.assertEqual(st.st_uid, self.user.pw_uid, path)
            self.assertEqual(st.st_mode & 0o022, 0, path)

    def test_a_copy_that_is_not_the_users_is_never_run_and_a_program_never_restarts_itself(self):
        # A root-owned, read-only file where the user's copy belongs: started
        # as the copy, it would find itself read-only and start itself again.
        exe = self.place.install("pelmora", mode=0o555)
        self.make_data_folder("pelmora")
        copy = self.copy_path("pelmora")

        install_file(PELMORA, copy, 0o555)
        status, lines = self.run_as_user(copy, timeout=30)
        self.assertEqual(status, 0)
        (window,) = shown(lines)
        (box,) = boxes(lines)
        self.assertEqual(box["pid"], window["pid"], "one process, which said so once and ran")
        self.assertEqual(box["text"], f'The program\'s file "{copy}" is read-only and cannot be made writable. '
                                      "It runs as it is; a new banner cannot be stored in it.")
        self.clear_report()

        # Started from the installed program, the copy is written anew as the user's.
        status, lines = self.run_as_user(exe, timeout=30)
        self.assertEqual(status, 0)
        self.assertEqual(len(shown(lines)), 1)
        self.assertEqual(boxes(lines), [])
        self.assertEqual(os.lstat(copy).st_uid, self.user.pw_uid)

    def test_without_a_home_nothing_in_a_shared_folder_is_run(self):
        # The user has no home (nobody's is /nonexistent) and HOME is unset; a
        # program waits where a shared fallback would look for the copy.
        exe = self.place.install("pelmora", mode=0o555)
        evidence = os.path.join(self.place.root, "evidence")
        os.mkdir(evidence)
        os.chmod(evidence, 0o777)
        planted = os.path.join(self.place.root, "planted")
        with open(planted, "w") as f:
            f.write(f"#!/bin/sh\ntouch {shlex.quote(evidence)}/planted-ran\n")
        os.chmod(planted, 0o755)
        env = {k: v for k, v in self.env.items() if k != "HOME"}
        env.update(SITEKIT_EXIT_AFTER_SHOW="1")

        def in_namespace(command):
            script = ("mount -t tmpfs -o mode=1777 tmpfs /tmp && "
                      "mkdir -p /tmp/.local/share/pelmora && "
                      f"cp {shlex.quote(planted)} /tmp/.local/share/pelmora/pelmora && "
                      f"exec {shlex.join(command)}")
            return ["unshare", "-m", "sh", "-c", script]

        status, lines = self.run_as_user(exe, env=env, wrap=in_namespace, timeout=30)
        self.assertFalse(os.path.exists(os.path.join(evidence, "planted-ran")), "the planted program ran")
        self.assertEqual(status, 1)
        self.assertEqual(shown(lines), [])
        (box,) = boxes(lines)
        self.assertEqual(box["title"], "Pelmora")
        self.assertTrue(box["text"].startswith(f'The program\'s file "{exe}" is read-only, and '), box["text"])
        self.assertIn("/nonexistent/.local/share", box["text"])

    def test_a_copy_of_another_build_is_replaced_keeping_the_users_banner_and_texts(self):
        builds = {"this": PELMORA, "other": os.path.join(self.place.root, "pelmora-other")}
        other_build(PELMORA, builds["other"])
        self.make_data_folder("pelmora")
        copy = self.copy_path("pelmora")
        with open(BANNER_JPEG, "rb") as f:
            jpeg_size = len(f.read())
        # Older to newer and back: whichever the installed build, the copy
        # becomes it and keeps what the user had.
        for installed, previous in (("this", "other"), ("other", "this")):
            with self.subTest(installed=installed):
                exe = self.place.path("pelmora")
                install_file(builds[installed], exe, 0o555)
                install_file(builds[previous], copy)
                brand(copy, "--banner", BANNER_JPEG, "--title", "My Tools")
                os.chown(copy, self.user.pw_uid, self.user.pw_gid)
                os.chmod(copy, 0o755)
                with open(copy, "rb") as f:
                    appended = f.read()[os.path.getsize(builds[previous]):]

                status, lines = self.run_as_user(exe)
                self.assertEqual(status, 0)
                (window,) = shown(lines)
                self.assertEqual(boxes(lines), [])
                self.assertEqual(window["title"], "My Tools")
                self.assertNotEqual(window["banner"], "0x0")
                with open(builds[installed], "rb") as f:
                    expected = f.read() + appended
                with open(copy, "rb") as f:
                    self.assertEqual(f.read(), expected)
                self.assertGreater(len(appended), jpeg_size)
                self.clear_report()


if __name__ == "__main__":
    unittest.main(verbosity=2)
