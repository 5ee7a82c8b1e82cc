#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The programs as a user gets them: `cmake --install` into a staging folder
and the Debian package made by cpack.

The staged programs are started as an ordinary user (nobody, HOME in a new
temporary folder) the way a desktop starts them, offscreen, and report their
shown window through SITEKIT_REPORT. The installed programs have no test
hooks: the staged Pelmora and Ombrisk are replaced by their twins with the
hooks (testing/hooks/ProcessTestHooks.cpp), which the build tree keeps apart
and never installs; the packages are checked to carry none.

Environment: BUILD_DIR (the build tree), SOURCE_DIR (its sources), BUILD_TYPE (its CMAKE_BUILD_TYPE),
BANNER_JPEG (a picture for a banner), VERSION (the project's version), and each
built program under its name in capitals with '_' for '-' (PELMORA,
PELMORA_CLI, ...; PELMORA and OMBRISK are the twins with the test hooks).
"""
import glob
import gzip
import json
import os
import pwd
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing"))
from files import install_file  # noqa: E402

BUILD_DIR = os.environ["BUILD_DIR"]
SOURCE_DIR = os.environ["SOURCE_DIR"]
BUILD_TYPE = os.environ.get("BUILD_TYPE", "")
BANNER_JPEG = os.environ["BANNER_JPEG"]
VERSION = os.environ["VERSION"]
NOBODY = pwd.getpwnam("nobody")

PROGRAMS = ["pelmora", "ombrisk"]
TOOLS = ["pelmora-cli", "ombrisk-cli", "exebrand"]
DESKTOP_IDS = {"pelmora": "org.sitekit.pelmora", "ombrisk": "org.sitekit.ombrisk"}
ICON_SIZES = [16, 24, 32, 48, 64, 128, 256]
# The package of each program; the command-line tools need no Qt.
PACKAGES = {"sitekit": ["pelmora", "ombrisk", "exebrand"], "sitekit-cli": ["pelmora-cli", "ombrisk-cli"]}
PREVIEW_BUTTON = "xpButton1"  # Ombrisk's first panel, shown at start


def run(*command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, timeout=300, **kwargs)


def elf_sections(path):
    out = run("readelf", "-S", "-W", path).stdout
    return set(re.findall(r"\]\s+(\.\S+)", out))


def put_in_test_hooks(prefix):
    """Puts the programs' twins with the test hooks in place of the installed
    Pelmora and Ombrisk, as an installer would; returns their paths."""
    return [install_file(os.environ[program.upper()], os.path.join(prefix, "bin", program)) for program in PROGRAMS]


def test_variables_named(program):
    """The SITEKIT_* names in the program's file, as `strings` finds them."""
    with open(program, "rb") as f:
        return {name.decode() for name in re.findall(rb"SITEKIT_[A-Z0-9_]+", f.read())}


def tree(folder):
    """Every file below the folder, as paths relative to it."""
    found = set()
    for parent, _, files in os.walk(folder):
        for name in files:
            found.add(os.path.relpath(os.path.join(parent, name), folder))
    return found


def expected_files(package=None):
    """The installed files of one package, or of both."""
    if package is None:
        return set().union(*(expected_files(name) for name in PACKAGES))
    files = set()
    for name in PACKAGES[package]:
        files |= {f"bin/{name}", f"share/man/man1/{name}.1.gz"}
    files |= {f"share/doc/{package}/{name}" for name in ("copyright", "changelog.gz", "NEWS.md")}
    if package == "sitekit":
        for program, desktop_id in DESKTOP_IDS.items():
            files.add(f"share/applications/{desktop_id}.desktop")
            files.add(f"share/metainfo/{desktop_id}.metainfo.xml")
            files.add(f"share/icons/hicolor/scalable/apps/{desktop_id}.svg")
            files |= {f"share/icons/hicolor/{s}x{s}/apps/{desktop_id}.png" for s in ICON_SIZES}
        files.add("share/sitekit/installed")
        files.add("share/lintian/overrides/sitekit")
    else:
        files.add("share/lintian/overrides/sitekit-cli")
    return files


def mode_of(path):
    return stat.S_IMODE(os.stat(path).st_mode)


def digest(folder):
    """Every file below the folder with its bytes."""
    found = {}
    for name in tree(folder):
        with open(os.path.join(folder, name), "rb") as f:
            found[name] = f.read()
    return found


class InstalledLayout(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="sitekit-install-")
        os.chmod(cls.work, 0o755)  # the ordinary user must reach the programs
        cls.prefix = os.path.join(cls.work, "usr")
        run("cmake", "--install", BUILD_DIR, "--prefix", cls.prefix)
        # The programs as installed, kept for the checks of their files.
        cls.shipped = os.path.join(cls.work, "shipped")
        os.mkdir(cls.shipped)
        for name in PROGRAMS + TOOLS:
            shutil.copy2(os.path.join(cls.prefix, "bin", name), cls.shipped)
        put_in_test_hooks(cls.prefix)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_every_file_lands_in_its_place(self):
        self.assertEqual(tree(self.prefix), expected_files())
        for name in PROGRAMS + TOOLS:
            mode = os.stat(os.path.join(self.shipped, name)).st_mode
            self.assertEqual(stat.S_IMODE(mode), 0o755, name)

    def test_installed_programs_name_no_test_variable(self):
        for name in PROGRAMS + TOOLS:
            self.assertEqual(test_variables_named(os.path.join(self.shipped, name)), {"SITEKIT_CHAIN_LOCK_FD"}, name)

    def test_shipped_programs_carry_no_debug_information_and_the_build_tree_keeps_it(self):
        for name in PROGRAMS + TOOLS:
            installed = os.path.join(self.shipped, name)
            sections = elf_sections(installed)
            self.assertFalse({s for s in sections if s.startswith(".debug")}, name)
            self.assertFalse(sections & {".symtab", ".comment"}, name)
            self.assertIn(".gnu_debuglink", sections, name)
            if BUILD_TYPE in ("Debug", "RelWithDebInfo"):
                built = os.environ[name.upper().replace("-", "_")] + ".debug"
                self.assertIn(".debug_info", elf_sections(built), name)

    def test_programs_are_hardened_as_debian_builds_them(self):
        for name in PROGRAMS + TOOLS:
            with self.subTest(program=name):
                path = os.path.join(self.shipped, name)
                self.assertIn("Type:                              DYN", run("readelf", "-h", path).stdout)
                self.assertIn("GNU_RELRO", run("readelf", "-l", "-W", path).stdout)
                self.assertRegex(run("readelf", "-d", "-W", path).stdout, r"\(FLAGS_1\).*\bNOW\b")
                symbols = run("readelf", "--dyn-syms", "-W", path).stdout
                self.assertIn("__stack_chk_fail", symbols)
                # Fortified functions need optimisation: a Debug build leaves them out.
                if BUILD_TYPE != "Debug":
                    self.assertRegex(symbols, r"__\w+_chk@")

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
            self.assertIn(f"<launchable type=\"desktop-id\">{desktop_id}.desktop</launchable>", text)
            self.assertIn("<project_license>MIT</project_license>", text)
            self.assertNotIn("example.org", text)
            with open(entry) as f:
                entry_text = f.read()
            for line in (f"Icon={desktop_id}", f"StartupWMClass={desktop_id}", "StartupNotify=true"):
                self.assertIn(line + "\n", entry_text)

    def test_manual_pages_read_well_under_man(self):
        for name in PROGRAMS + TOOLS:
            with self.subTest(program=name):
                page = os.path.join(self.prefix, "share/man/man1", name + ".1.gz")
                with gzip.open(page, "rt") as f:
                    self.assertRegex(f.read(), r'(?m)^\.TH "?' + re.escape(name))
                result = subprocess.run(["man", "--warnings", "-l", page], capture_output=True, text=True,
                                        env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="0"))
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                text = re.sub(".\b", "", result.stdout)  # no bold or underline by overstriking
                for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "--help", "--version", "SEE ALSO"):
                    self.assertIn(heading, text)
                # Example commands keep their continued lines.
                self.assertNotRegex(text, r"(?m)^ {11}\S.*[^\\\s]\n {15}--", name)

    def test_every_program_answers_help_and_version_without_a_window(self):
        # No display and no platform named: a program that made a window would fail.
        env = {"PATH": "/usr/bin:/bin", "HOME": self.work, "SITEKIT_REPORT": os.path.join(self.work, "report")}
        for name in PROGRAMS + TOOLS:
            with self.subTest(program=name):
                exe = os.path.join(self.prefix, "bin", name)
                version = subprocess.run([exe, "--version"], env=env, capture_output=True, text=True, timeout=60)
                self.assertEqual((version.returncode, version.stdout, version.stderr), (0, f"{name} {VERSION}\n", ""))
                usage = subprocess.run([exe, "--help"], env=env, capture_output=True, text=True, timeout=60)
                self.assertEqual((usage.returncode, usage.stderr), (0, ""))
                self.assertRegex(usage.stdout, r"(?m)^Usage: .*" + re.escape(name))
                self.assertIn("--version", usage.stdout)
        self.assertFalse(os.path.exists(env["SITEKIT_REPORT"]))

    def new_home(self):
        if os.getuid() != 0:
            self.skipTest("starting as another user needs root")
        home = tempfile.mkdtemp(prefix="home-", dir=self.work)
        os.chown(home, NOBODY.pw_uid, NOBODY.pw_gid)
        return home

    def start_as_user(self, program, home=None, exe=None, args=(), user="nobody", shows=1, **extra):
        """Starts the staged program as the user (nobody unless given), HOME a
        new folder unless given, started in HOME, and waits until `shows`
        windows were shown (by the program or by the copy it started);
        returns the report lines and the home folder."""
        home = home or self.new_home()
        report = os.path.join(home, "report.jsonl")
        if os.path.exists(report):
            os.remove(report)
        env = {
            "PATH": "/usr/bin:/bin",
            "HOME": home,
            "QT_QPA_PLATFORM": "offscreen",
            "SITEKIT_REPORT": report,
            "SITEKIT_EXIT_AFTER_SHOW": "1",
            "BROWSER": "/bin/true",
            **extra,
        }
        exe = exe or os.path.join(self.prefix, "bin", program)
        result = subprocess.run(["runuser", "-u", user, "--", "env", "-i"]
                                + [f"{k}={v}" for k, v in env.items()] + [exe, *args],
                                cwd=home, capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        deadline = time.monotonic() + 60
        while True:
            with open(report) as f:
                lines = [json.loads(line) for line in f]
            if len([line for line in lines if line["event"] == "shown"]) >= shows or time.monotonic() > deadline:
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
        return install_file(os.path.join(self.prefix, "bin", program), exe, 0o555)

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

    def root_home(self):
        home = tempfile.mkdtemp(prefix="root-home-", dir=self.work)
        os.chmod(home, 0o700)
        return home

    def test_preview_goes_to_the_users_cache_folder_made_for_them_alone_even_as_root(self):
        if os.getuid() != 0:
            self.skipTest("needs root")
        before = digest(os.path.join(self.prefix, "bin"))
        for earlier in (None, 0o755):  # no cache folder yet; one an earlier version made 0755
            with self.subTest(earlier=earlier):
                home = self.root_home()
                if earlier:
                    os.makedirs(os.path.join(home, ".cache/ombrisk"), mode=earlier)
                    os.chmod(os.path.join(home, ".cache/ombrisk"), earlier)
                lines, _ = self.start_as_user("ombrisk", home=home, user="root", SITEKIT_CLICK=PREVIEW_BUTTON)
                self.assertFalse([line for line in lines if line["event"] == "box"], lines)
                self.assertGreater(os.path.getsize(os.path.join(home, ".cache/ombrisk/preview.html")), 0)
                self.assertEqual(mode_of(os.path.join(home, ".cache/ombrisk")), 0o700)
                if not earlier:
                    self.assertEqual(mode_of(os.path.join(home, ".cache")), 0o700)
        self.assertEqual(digest(os.path.join(self.prefix, "bin")), before)

    def test_root_stores_a_banner_in_roots_own_copy_and_the_installed_program_stays_as_it_was(self):
        if os.getuid() != 0:
            self.skipTest("needs root")
        before = digest(os.path.join(self.prefix, "bin"))
        home = self.root_home()
        lines, _ = self.start_as_user("pelmora", home=home, user="root", args=[BANNER_JPEG], shows=2,
                                      SITEKIT_EXIT_AFTER_SHOW="0", SITEKIT_EXIT_AFTER_MS="1500")
        copy = os.path.join(home, ".local/share/pelmora/pelmora")
        boxes = [line for line in lines if line["event"] == "box"]
        self.assertEqual(len(boxes), 1, lines)
        self.assertIn("installed", boxes[0]["text"])
        self.assertIn(f'"{copy}"', boxes[0]["text"])
        shown = [line for line in lines if line["event"] == "shown"]
        self.assertEqual([line["banner"] != "0x0" for line in shown], [False, True], lines)
        self.assertEqual(digest(os.path.join(self.prefix, "bin")), before)
        self.assertEqual(mode_of(copy), 0o755)
        # From now on the installed program runs root's copy, banner and all.
        lines, _ = self.start_as_user("pelmora", home=home, user="root")
        (shown,) = [line for line in lines if line["event"] == "shown"]
        self.assertNotEqual(shown["banner"], "0x0")
        self.assertEqual(digest(os.path.join(self.prefix, "bin")), before)

    def test_installed_in_the_users_own_prefix_it_still_writes_nothing_beside_itself(self):
        home = self.new_home()
        prefix = os.path.join(home, ".local")
        run("cmake", "--install", BUILD_DIR, "--prefix", prefix)
        put_in_test_hooks(prefix)
        run("chown", "-R", f"{NOBODY.pw_uid}:{NOBODY.pw_gid}", prefix)
        before = digest(os.path.join(prefix, "bin"))
        # A picture named relative to the folder the user starts in.
        shutil.copyfile(BANNER_JPEG, os.path.join(home, "pic.jpg"))
        lines, _ = self.start_as_user("pelmora", home=home, exe=os.path.join(prefix, "bin/pelmora"),
                                      args=["pic.jpg"], shows=2,
                                      SITEKIT_EXIT_AFTER_SHOW="0", SITEKIT_EXIT_AFTER_MS="1500")
        self.assertEqual([line["event"] for line in lines], ["shown", "box", "shown"], lines)
        self.assertNotEqual(lines[-1]["banner"], "0x0")
        self.assertTrue(os.path.isfile(os.path.join(prefix, "share/pelmora/pelmora")))
        lines, _ = self.start_as_user("ombrisk", home=home, exe=os.path.join(prefix, "bin/ombrisk"),
                                      SITEKIT_CLICK=PREVIEW_BUTTON)
        self.assertTrue(os.path.isfile(os.path.join(home, ".cache/ombrisk/preview.html")), lines)
        self.assertEqual(digest(os.path.join(prefix, "bin")), before)

    def test_on_a_german_desktop_the_windows_and_qts_own_dialogs_are_german(self):
        home = self.new_home()
        german = {"LANG": "de_DE.UTF-8"}
        lines, _ = self.start_as_user("pelmora", home=home, SITEKIT_CLICK="SaveSettings", **german)
        shown = [line for line in lines if line["event"] == "shown"]
        # The captions as shown: without the '&' of their Alt+letter.
        captions = {caption.replace("&", "") for caption in shown[0]["buttons"]}
        self.assertTrue({"Erstellen", "Zurücksetzen", "Ausprobieren"} <= captions, lines)
        (dialog,) = [line for line in lines if line["event"] == "dialog"]
        self.assertIn("Abbrechen", dialog["buttons"])  # Qt's own translation of its file dialog

        # The generated snippet is the same in every language.
        previews = []
        for environment in (german, {"LANG": "C.UTF-8"}):
            lines, _ = self.start_as_user("ombrisk", home=home, SITEKIT_CLICK=PREVIEW_BUTTON, **environment)
            with open(os.path.join(home, ".cache/ombrisk/preview.html"), "rb") as f:
                previews.append(([caption.replace("&", "") for caption in lines[0]["buttons"]], f.read()))
        (german_buttons, german_page), (english_buttons, english_page) = previews
        self.assertIn("Vorschau", german_buttons)
        self.assertIn("Preview", english_buttons)
        self.assertEqual(german_page, english_page)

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


class DistributionBuild(unittest.TestCase):
    def test_without_tests_configuring_needs_only_the_programs_own_dependencies(self):
        with tempfile.TemporaryDirectory(prefix="sitekit-distribution-") as build:
            run("cmake", "-S", SOURCE_DIR, "-B", build, "-G", "Ninja", "-DBUILD_TESTING=OFF",
                "-DSITEKIT_KEEP_DEBUG_INFO=ON", "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON",
                "-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON", "-DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON")
            outputs = {line.split(":")[0] for line in run("ninja", "-C", build, "-t", "targets", "all").stdout.splitlines()}
            executables = {os.path.basename(o) for o in outputs if o.endswith(tuple(PROGRAMS + TOOLS))}
            self.assertTrue(set(PROGRAMS + TOOLS) <= executables, executables)
            # No test program, and no twin of the programs with the test hooks.
            test_only = r"_tests$|/fuzz_|bench|yardstick|swapdemo|with.test.hooks"
            self.assertFalse({o for o in outputs if re.search(test_only, o)})
            # The programs stay as linked, for the distribution's dh_strip.
            for program in PROGRAMS + TOOLS:
                self.assertNotIn("objcopy", run("ninja", "-C", build, "-t", "commands", program).stdout)
            print("build steps without tests:", len(run("ninja", "-C", build, "-n").stdout.splitlines()) - 1)


def field(deb, name):
    return run("dpkg-deb", "-f", deb, name).stdout.strip()


def package_names(deb, name):
    return [d.strip().split()[0] for d in field(deb, name).split(",") if d.strip()]


class DebianPackage(unittest.TestCase):
    def test_the_source_packages_changelog_names_the_projects_version(self):
        # The version lives in the top CMakeLists.txt; the Debian source
        # package (debian/) and the packages' changelogs must say the same.
        changelog = os.path.join(SOURCE_DIR, "debian", "changelog")
        version = run("dpkg-parsechangelog", "-l", changelog, "-S", "Version").stdout.strip()
        self.assertEqual(version, VERSION, f"{changelog} names {version}; CMakeLists.txt's project() {VERSION}")
        source = run("dpkg-parsechangelog", "-l", changelog, "-S", "Source").stdout.strip()
        with open(os.path.join(SOURCE_DIR, "debian", "control")) as f:
            self.assertIn(f"Source: {source}\n", f.read())

    def test_cpack_makes_two_packages_that_lintian_accepts(self):
        with tempfile.TemporaryDirectory() as out:
            run("cpack", "-G", "DEB", "-B", out, "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake"))
            debs = {field(deb, "Package"): deb for deb in glob.glob(os.path.join(out, "*.deb"))}
            self.assertEqual(set(debs), set(PACKAGES), os.listdir(out))

            for package, deb in debs.items():
                listing = run("dpkg-deb", "-c", deb).stdout
                files = {line.split()[-1][len("./usr/"):] for line in listing.splitlines()
                         if not line.startswith("d")}
                self.assertEqual(files, expected_files(package), package)
                print(f"{os.path.basename(deb)}: {os.path.getsize(deb)} bytes, "
                      f"Installed-Size {field(deb, 'Installed-Size')} KiB")

            depends = package_names(debs["sitekit"], "Depends")
            for library in ("libqt6widgets6", "libqt6gui6", "libqt6core6", "libjpeg62-turbo", "libc6"):
                self.assertIn(library, depends)
            self.assertIn("qt6-wayland", package_names(debs["sitekit"], "Recommends"))
            self.assertIn("php-cli", package_names(debs["sitekit"], "Suggests"))
            cli_depends = package_names(debs["sitekit-cli"], "Depends")
            self.assertIn("libc6", cli_depends)
            self.assertFalse([d for d in cli_depends if d.startswith(("libqt", "libjpeg"))], cli_depends)
            for deb in debs.values():
                self.assertEqual(field(deb, "Version"), VERSION)

            # As a distribution checks it: no error and no warning.
            lint = subprocess.run(["lintian", "-EvIL", "+pedantic", *debs.values()],
                                  capture_output=True, text=True, timeout=600)
            print(lint.stdout)
            self.assertFalse([line for line in lint.stdout.splitlines() if line.startswith(("E:", "W:"))],
                             lint.stdout + lint.stderr)

            # Unpacked together, the programs are complete. The packaged ones
            # carry no test hook: they name no test variable, and ignore the
            # tests' ones (they come up and stay up); the twins with the hooks,
            # put in their place, show the window and end.
            root = os.path.join(out, "root")
            for deb in debs.values():
                run("dpkg-deb", "-x", deb, root)
            for program in PROGRAMS + TOOLS:
                named = test_variables_named(os.path.join(root, "usr/bin", program))
                self.assertEqual(named, {"SITEKIT_CHAIN_LOCK_FD"}, program)
            user = os.path.join(out, "user")
            env = dict(os.environ, QT_QPA_PLATFORM="offscreen", SITEKIT_EXIT_AFTER_SHOW="1", SITEKIT_USER_ROOT=user)
            env.pop("SITEKIT_REPORT", None)
            packaged = [subprocess.Popen([os.path.join(root, "usr/bin", program)],
                                         env=dict(env, HOME=out, XDG_DATA_HOME=user),
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                        for program in PROGRAMS]
            try:
                time.sleep(3)
                self.assertEqual([process.poll() for process in packaged], [None] * len(PROGRAMS))
            finally:
                for process in packaged:
                    process.terminate()
                    process.wait(timeout=60)
            for exe in put_in_test_hooks(os.path.join(root, "usr")):
                subprocess.run([exe], env=env, check=True, capture_output=True, timeout=60)


if __name__ == "__main__":
    unittest.main(verbosity=2)
