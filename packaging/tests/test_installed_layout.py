#!/usr/bin/env python3
"""The programs as a user gets them: `cmake --install` into a staging folder
and the Debian package made by cpack.

The staged programs are started as an ordinary user (nobody, HOME in a new
temporary folder) the way a desktop starts them, offscreen, and report their
shown window through SITEKIT_REPORT (see gui/ProgramStart.h).

Environment: BUILD_DIR (the build tree), BUILD_TYPE (its CMAKE_BUILD_TYPE),
BANNER_JPEG (a picture for a banner), and each built program under its name in
capitals with '_' for '-' (PELMORA, PELMORA_CLI, ...).
"""
import glob
import json
import os
import pwd
import re
import shutil
import stat
import subprocess
import tempfile
import time
import unittest

BUILD_DIR = os.environ["BUILD_DIR"]
BUILD_TYPE = os.environ.get("BUILD_TYPE", "")
BANNER_JPEG = os.environ["BANNER_JPEG"]
NOBODY = pwd.getpwnam("nobody")

PROGRAMS = ["pelmora", "ombrisk"]
TOOLS = ["pelmora-cli", "ombrisk-cli", "exebrand"]
DESKTOP_IDS = {"pelmora": "org.sitekit.pelmora", "ombrisk": "org.sitekit.ombrisk"}
ICON_SIZES = [16, 24, 32, 48, 64, 128, 256]


def run(*command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, timeout=300, **kwargs)


def elf_sections(path):
    out = run("readelf", "-S", "-W", path).stdout
    return set(re.findall(r"\]\s+(\.\S+)", out))


def tree(folder):
    """Every file below the folder, as paths relative to it."""
    found = set()
    for parent, _, files in os.walk(folder):
        for name in files:
            found.add(os.path.relpath(os.path.join(parent, name), folder))
    return found


def expected_files():
    files = {f"bin/{name}" for name in PROGRAMS + TOOLS}
    for program, desktop_id in DESKTOP_IDS.items():
        files.add(f"share/applications/{desktop_id}.desktop")
        files.add(f"share/metainfo/{desktop_id}.metainfo.xml")
        files.add(f"share/icons/hicolor/scalable/apps/{desktop_id}.svg")
        files |= {f"share/icons/hicolor/{s}x{s}/apps/{desktop_id}.png" for s in ICON_SIZES}
    files |= {f"share/man/man1/{tool}.1" for tool in TOOLS}
    return files


class InstalledLayout(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="sitekit-install-")
        os.chmod(cls.work, 0o755)  # the ordinary user must reach the programs
        cls.prefix = os.path.join(cls.work, "usr")
        run("cmake", "--install", BUILD_DIR, "--prefix", cls.prefix)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_every_file_lands_in_its_place(self):
        self.assertEqual(tree(self.prefix), expected_files())
        for name in PROGRAMS + TOOLS:
            mode = os.stat(os.path.join(self.prefix, "bin", name)).st_mode
            self.assertEqual(stat.S_IMODE(mode), 0o755, name)

    def test_shipped_programs_carry_no_debug_information_and_the_build_tree_keeps_it(self):
        for name in PROGRAMS + TOOLS:
            installed = os.path.join(self.prefix, "bin", name)
            sections = elf_sections(installed)
            self.assertFalse({s for s in sections if s.startswith(".debug")}, name)
            self.assertIn(".gnu_debuglink", sections, name)
            if BUILD_TYPE in ("Debug", "RelWithDebInfo"):
                built = os.environ[name.upper().replace("-", "_")] + ".debug"
                self.assertIn(".debug_info", elf_sections(built), name)

    def test_desktop_entries_and_metainfo_pass_their_validators(self):
        share = os.path.join(self.prefix, "share")
        for desktop_id in DESKTOP_IDS.values():
            entry = os.path.join(share, "applications", desktop_id + ".desktop")
            result = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
            self.assertEqual((result.returncode, result.stdout), (0, ""), entry)
            metainfo = os.path.join(share, "metainfo", desktop_id + ".metainfo.xml")
            result = subprocess.run(["appstreamcli", "validate", "--no-net", "--pedantic", metainfo],
                                    capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            with open(metainfo) as f:
                text = f.read()
            self.assertIn("<screenshot type=\"default\">", text)
            self.assertIn(f"<launchable type=\"desktop-id\">{desktop_id}.desktop</launchable>", text)
            with open(entry) as f:
                self.assertIn(f"Icon={desktop_id}\n", f.read())

    def test_manual_pages_describe_each_tool_from_its_help(self):
        for tool in TOOLS:
            with open(os.path.join(self.prefix, "share/man/man1", tool + ".1")) as f:
                page = f.read()
            self.assertRegex(page, r'(?m)^\.TH "?' + re.escape(tool.upper()), tool)
            self.assertIn(".SH DESCRIPTION", page, tool)
            self.assertIn("help", page, tool)

    def new_home(self):
        if os.getuid() != 0:
            self.skipTest("starting as another user needs root")
        home = tempfile.mkdtemp(prefix="home-", dir=self.work)
        os.chown(home, NOBODY.pw_uid, NOBODY.pw_gid)
        return home

    def start_as_user(self, program, home=None, exe=None):
        """Starts the staged program as nobody, HOME a new folder unless
        given, and waits until a window was shown (by the program or by the
        copy it started); returns the report lines and the home folder."""
        home = home or self.new_home()
        report = os.path.join(home, "report.jsonl")
        env = {
            "PATH": "/usr/bin:/bin",
            "HOME": home,
            "QT_QPA_PLATFORM": "offscreen",
            "SITEKIT_REPORT": report,
            "SITEKIT_EXIT_AFTER_SHOW": "1",
            "BROWSER": "/bin/true",
        }
        exe = exe or os.path.join(self.prefix, "bin", program)
        result = subprocess.run(["runuser", "-u", "nobody", "--", "env", "-i"]
                                + [f"{k}={v}" for k, v in env.items()] + [exe],
                                cwd=home, capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        deadline = time.monotonic() + 60
        while True:
            with open(report) as f:
                lines = [json.loads(line) for line in f]
            if any(line["event"] == "shown" for line in lines) or time.monotonic() > deadline:
                break
            time.sleep(0.05)
        # The window ends itself once shown; let a copy that showed it end.
        time.sleep(0.2)
        return lines, home

    def read_only_program(self, program):
        """A root-owned copy of the staged program with every write bit clear."""
        folder = tempfile.mkdtemp(prefix="ro-", dir=self.work)
        os.chmod(folder, 0o755)
        exe = os.path.join(folder, program)
        shutil.copyfile(os.path.join(self.prefix, "bin", program), exe)
        os.chmod(exe, 0o555)
        return exe

    def users_copy_folder(self, home, program):
        folder = os.path.join(home, ".local/share", program)
        for path in (os.path.join(home, ".local"), os.path.join(home, ".local/share"), folder):
            os.makedirs(path, exist_ok=True)
            os.chown(path, NOBODY.pw_uid, NOBODY.pw_gid)
            os.chmod(path, 0o700)
        return folder

    def test_an_ordinary_user_runs_each_installed_program_in_place(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                lines, home = self.start_as_user(program)
                shown = [line for line in lines if line["event"] == "shown"]
                self.assertEqual(len(shown), 1, lines)
                self.assertEqual(shown[0]["caption"], program.capitalize())
                self.assertEqual(sorted(shown[0]["iconSizes"]), ICON_SIZES)
                self.assertFalse([line for line in lines if line["event"] == "box"], lines)
                # Nothing copied to, or written under, the user's data folder.
                self.assertEqual(tree(home), {"report.jsonl"})

    def test_a_read_only_installed_program_runs_from_the_users_copy(self):
        exe = self.read_only_program("ombrisk")
        lines, home = self.start_as_user("ombrisk", exe=exe)
        self.assertEqual([line["event"] for line in lines], ["shown"], lines)
        with open(exe, "rb") as f, open(os.path.join(home, ".local/share/ombrisk/ombrisk"), "rb") as g:
            self.assertEqual(g.read(), f.read())
        self.assertEqual(stat.S_IMODE(os.stat(exe).st_mode), 0o555)

    def test_a_users_copy_of_another_build_is_refreshed_keeping_its_banner_and_title(self):
        exe = self.read_only_program("pelmora")
        home = self.new_home()
        copy = os.path.join(self.users_copy_folder(home, "pelmora"), "pelmora")
        # The copy an older build made, branded by the user since.
        note = os.path.join(self.work, "note")
        with open(note, "w") as f:
            f.write("an older build\n")
        run("objcopy", "--add-section", f".note.sitekit.build={note}", exe, copy)
        run(os.path.join(self.prefix, "bin/exebrand"), "brand", copy, "--banner", BANNER_JPEG,
            "--title", "Own Title")
        os.chown(copy, NOBODY.pw_uid, NOBODY.pw_gid)

        lines, _ = self.start_as_user("pelmora", home=home, exe=exe)
        shown = [line for line in lines if line["event"] == "shown"]
        self.assertEqual(len(shown), 1, lines)
        self.assertEqual(shown[0]["caption"], "Own Title")
        self.assertNotEqual(shown[0]["banner"], "0x0")
        with open(copy, "rb") as f:
            refreshed = f.read()
        self.assertNotIn(b"an older build", refreshed)
        with open(exe, "rb") as f:
            program = f.read()
        self.assertEqual(refreshed[:len(program) - 4], program[:-4])


class DebianPackage(unittest.TestCase):
    def test_cpack_makes_one_package_with_the_files_and_the_libraries_it_needs(self):
        with tempfile.TemporaryDirectory() as out:
            run("cpack", "-G", "DEB", "-B", out, "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake"))
            packages = glob.glob(os.path.join(out, "*.deb"))
            self.assertEqual(len(packages), 1, os.listdir(out))
            deb = packages[0]

            listing = run("dpkg-deb", "-c", deb).stdout
            files = {line.split()[-1][len("./usr/"):] for line in listing.splitlines()
                     if not line.startswith("d")}
            self.assertEqual(files, expected_files())

            self.assertEqual(run("dpkg-deb", "-f", deb, "Package").stdout.strip(), "sitekit")
            depends = [d.strip().split()[0] for d in run("dpkg-deb", "-f", deb, "Depends").stdout.split(",")]
            for library in ("libqt6widgets6", "libqt6gui6", "libqt6core6", "libjpeg62-turbo", "libc6"):
                self.assertIn(library, depends)

            # Unpacked, the programs are complete: the window comes up.
            root = os.path.join(out, "root")
            run("dpkg-deb", "-x", deb, root)
            env = dict(os.environ, QT_QPA_PLATFORM="offscreen", SITEKIT_EXIT_AFTER_SHOW="1",
                       SITEKIT_USER_ROOT=os.path.join(out, "user"))
            env.pop("SITEKIT_REPORT", None)
            for program in PROGRAMS:
                subprocess.run([os.path.join(root, "usr/bin", program)], env=env, check=True,
                               capture_output=True, timeout=60)


if __name__ == "__main__":
    unittest.main(verbosity=2)
