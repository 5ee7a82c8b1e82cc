# SPDX-License-Identifier: MIT
"""The built programs as processes: Pelmora's banner chain P1 -> P2 -> P3, its
failures, the start-up protocol's cases, branded copies, and killing the
chain at every moment.

Needs PELMORA, OMBRISK, EXEBRAND (built programs) and BANNER_JPEG (a JPEG
picture) in the environment; CTest sets them.
"""
import os
import re
import signal
import subprocess
import time
import unittest

from programs import Place, become_subreaper, boxes, kill_all, reap_all, shown

PELMORA = os.environ["PELMORA"]
OMBRISK = os.environ["OMBRISK"]
EXEBRAND = os.environ["EXEBRAND"]
BANNER_JPEG = os.environ["BANNER_JPEG"]


def jpeg_size(path):
    """Width and height from a baseline or progressive JPEG's frame header."""
    with open(path, "rb") as f:
        data = f.read()
    i = 2
    while i < len(data):
        marker = data[i + 1]
        length = int.from_bytes(data[i + 2:i + 4], "big")
        if marker in (0xC0, 0xC1, 0xC2):
            return int.from_bytes(data[i + 7:i + 9], "big"), int.from_bytes(data[i + 5:i + 7], "big")
        i += 2 + length
    raise ValueError("no frame header")


def show(path):
    """What exebrand reads from a program file: the banner's size in bytes and pixels."""
    out = subprocess.run([EXEBRAND, "show", path], capture_output=True, text=True, timeout=60)
    match = re.search(r"Banner: +(\d+) bytes, (\d+) x (\d+) pixels", out.stdout)
    return (int(match[1]), int(match[2]), int(match[3])) if match else None


class Programs(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        become_subreaper()
        cls.picture = jpeg_size(BANNER_JPEG)
        cls.picture_text = f"{cls.picture[0]}x{cls.picture[1]}"

    def setUp(self):
        self.place = Place(PELMORA, OMBRISK)
        self.addCleanup(self.place.remove)
        self.addCleanup(kill_all)
        self.exe = self.place.install("pelmora")
        self.original = self.place.read("pelmora")
        with open(BANNER_JPEG, "rb") as f:
            self.jpeg = f.read()
        with open(self.place.path("banner.jpg"), "wb") as f:
            f.write(self.jpeg)


    def test_banner_file_goes_through_the_whole_chain_into_the_program(self):
        # P1 lives past its 200 ms timer; P3 ends a moment after its window shows.
        status = self.place.run("pelmora", ["banner.jpg"], SITEKIT_EXIT_AFTER_MS=1000)
        self.assertEqual(status, 0)
        lines = self.place.lines()
        self.assertEqual(boxes(lines), [])
        first, third = shown(lines)
        self.assertEqual((first["program"], first["arguments"], first["banner"]), ("pelmora", ["banner.jpg"], "0x0"))
        # P3 ran normally, with the new banner, and did not store it again.
        self.assertEqual((third["program"], third["arguments"]), ("pelmora", ["deltemp"]))
        self.assertEqual(third["banner"], self.picture_text)
        self.assertEqual((third["bannerArea"], third["bannerScaled"]), ("393x57", True))
        self.assertEqual((third["title"], third["caption"]), ("Pelmora", "Pelmora"))
        self.assertNotEqual(first["pid"], third["pid"])
        # The file itself holds the picture; the swap copy is gone.
        self.assertEqual(show(self.exe), (len(self.jpeg), *self.picture))
        self.assertEqual(self.place.contents(), ["banner.jpg", "pelmora"])
        self.assertEqual(os.stat(self.exe).st_mode & 0o777, 0o755)
        new_image = self.place.read("pelmora")
        self.assertTrue(new_image.startswith(self.original))

        # A second banner replaces the first instead of adding another.
        with open(self.place.path("banner.jpg"), "ab") as f:
            f.write(b"\0" * 100)  # still the same picture, a different file
        self.assertEqual(self.place.run("pelmora", ["banner.jpg"], SITEKIT_EXIT_AFTER_MS=1000), 0)
        self.assertEqual(show(self.exe), (len(self.jpeg) + 100, *self.picture))
        self.assertEqual(len(self.place.read("pelmora")), len(new_image) + 100)

    def test_a_relative_picture_name_is_taken_from_the_folder_the_program_was_started_in(self):
        elsewhere = self.place.env["HOME"]
        with open(os.path.join(elsewhere, "mine.jpg"), "wb") as f:
            f.write(self.jpeg)
        self.place.cwd = elsewhere
        self.assertEqual(self.place.run("pelmora", ["mine.jpg"], SITEKIT_EXIT_AFTER_MS=1000), 0)
        self.assertEqual(boxes(self.place.lines()), [])
        self.assertEqual(show(self.exe), (len(self.jpeg), *self.picture))
        self.assertEqual(self.place.contents(), ["banner.jpg", "pelmora"])

    def test_a_missing_banner_file_is_reported_and_nothing_restarts(self):
        status = self.place.run("pelmora", ["missing.jpg"], SITEKIT_EXIT_AFTER_MS=1000)
        self.assertEqual(status, 0)
        lines = self.place.lines()
        self.assertEqual(len(shown(lines)), 1)
        (box,) = boxes(lines)
        self.assertEqual(box["title"], "Pelmora")
        self.assertTrue(box["text"].startswith(f'Cannot open file "{self.place.path("missing.jpg")}".'), box["text"])
        self.assertEqual(self.place.contents(), ["banner.jpg", "pelmora"])
        self.assertEqual(self.place.read("pelmora"), self.original)

    def test_a_swap_copy_that_cannot_be_written_is_reported_and_nothing_restarts(self):
        # A folder named like the swap copy: the file cannot be put in its place.
        os.mkdir(self.place.path("temp0a0.exe"))
        status = self.place.run("pelmora", ["banner.jpg"], SITEKIT_EXIT_AFTER_MS=1000)
        self.assertEqual(status, 0)
        lines = self.place.lines()
        self.assertEqual(len(shown(lines)), 1)
        (box,) = boxes(lines)
        self.assertIn("temp0a0.exe", box["text"])
        self.assertEqual(self.place.read("pelmora"), self.original)
        self.assertEqual(os.listdir(self.place.path("temp0a0.exe")), [])

    def test_deltemp_without_a_swap_copy_starts_normally_and_stores_nothing(self):
        for args in (["deltemp"], ["deltemp", "banner.jpg"], ["a.jpg", "banner.jpg"]):
            with self.subTest(args=args):
                status = self.place.run("pelmora", args, SITEKIT_EXIT_AFTER_MS=600)
                self.assertEqual(status, 0)
                lines = self.place.lines()
                self.assertEqual([line["arguments"] for line in shown(lines)], [args])
                self.assertEqual(boxes(lines), [])
                self.assertEqual(self.place.contents(), ["banner.jpg", "pelmora"])
                self.assertEqual(self.place.read("pelmora"), self.original)

    def test_a_swap_copy_given_a_path_outside_its_folder_changes_no_file(self):
        self.place.install("pelmora", "temp0a0.exe")
        elsewhere = os.path.join(self.place.root, "elsewhere")
        os.mkdir(elsewhere)
        victim = os.path.join(elsewhere, "pelmora")
        with open(victim, "wb") as f:
            f.write(b"precious")
        for target in ("../elsewhere/pelmora", victim, ".."):
            with self.subTest(target=target):
                # Long enough for a banner timer to have fired, had it been armed.
                status = self.place.run("temp0a0.exe", [target], SITEKIT_EXIT_AFTER_MS=600)
                self.assertEqual(status, 0)
                lines = self.place.lines()
                self.assertEqual([(l["program"], l["arguments"]) for l in shown(lines)],
                                 [("temp0a0.exe", [target])])
                self.assertEqual(boxes(lines), [])
                with open(victim, "rb") as f:
                    self.assertEqual(f.read(), b"precious")
                self.assertEqual(self.place.read("pelmora"), self.original)
                self.assertEqual(self.place.read("temp0a0.exe"), self.original)
                self.assertEqual(self.place.contents(), ["banner.jpg", "pelmora", "temp0a0.exe"])

    def test_a_read_only_program_has_its_bit_cleared(self):
        for program in ("pelmora", "ombrisk"):
            with self.subTest(program=program):
                exe = self.place.install(program, mode=0o555)
                status = self.place.run(program, SITEKIT_EXIT_AFTER_SHOW=1)
                self.assertEqual(status, 0)
                self.assertEqual(os.stat(exe).st_mode & 0o777, 0o755)
                self.assertEqual([l["program"] for l in shown(self.place.lines())], [program])
                self.assertFalse(os.path.exists(self.place.user_root))

    def test_branded_copies_show_their_title_caption_link_and_banner(self):
        width, height = self.picture
        expected = {
            # program: (banner as decoded, banner area, stretched, heading); a
            # centred banner is decoded only as far as its area shows it.
            "pelmora": (self.picture_text, "393x57", True, None),
            "ombrisk": (f"{min(width, 536)}x{min(height, 57)}", "536x57", False, "Acme  Web \"Tools\""),
        }
        for program, (banner, area, stretched, heading) in expected.items():
            with self.subTest(program=program):
                exe = self.place.install(program)
                branded = subprocess.run(
                    [EXEBRAND, "brand", exe, "--banner", BANNER_JPEG, "--title", 'Acme  Web "Tools"',
                     "--caption", "Visit Acme", "--link", "https://acme.example/a b"],
                    capture_output=True, text=True, timeout=60)
                self.assertEqual(branded.returncode, 0, branded.stderr)
                # The trailer is read in memory: a file of the user's named
                # like the program with ".txt" stays as it is.
                with open(self.place.path(program + ".txt"), "w") as f:
                    f.write("my own notes")
                self.assertEqual(self.place.run(program, SITEKIT_EXIT_AFTER_SHOW=1), 0)
                with open(self.place.path(program + ".txt")) as f:
                    self.assertEqual(f.read(), "my own notes")
                (line,) = shown(self.place.lines())
                self.assertEqual(line["title"], 'Acme  Web "Tools"')
                self.assertEqual(line["caption"], 'Acme  Web "Tools"')
                self.assertEqual(line["linkCaption"], "Visit Acme")
                self.assertEqual(line["linkAddress"], "https://acme.example/a b")
                self.assertEqual((line["banner"], line["bannerArea"], line["bannerScaled"]),
                                 (banner, area, stretched))
                self.assertEqual(line.get("heading"), heading)

    def test_a_stored_banner_that_is_no_picture_is_dropped_at_start_with_one_box_saying_how_to_replace_it(self):
        # Sections written by some other tool or damaged later: the programs
        # start without the banner; only Pelmora takes a picture argument.
        section = b"SO!#JPG2\xb6" + b"not a picture" + b"EO!#JPG2"
        for program, how in (("pelmora", "To replace it, start the program with a JPEG picture as its one "
                                         "argument, or store one with exebrand."),
                             ("ombrisk", "To replace it, store a JPEG picture with exebrand.")):
            with self.subTest(program=program):
                target = self.place.install(program)
                with open(target, "ab") as f:
                    f.write(section)
                self.assertEqual(self.place.run(program, SITEKIT_EXIT_AFTER_MS=1000), 0)
                lines = self.place.lines()
                (line,) = shown(lines)
                self.assertEqual(line["banner"], "0x0")
                (box,) = boxes(lines)
                self.assertRegex(box["text"], r"^The banner stored in this program cannot be shown, so the program "
                                              r"runs without it\. JPEG error: .*\. To replace it")
                self.assertTrue(box["text"].endswith(how), box["text"])

    def assert_complete_runnable_program(self, context):
        image = self.place.read("pelmora")
        is_new = image != self.original
        if is_new:
            self.assertEqual(show(self.exe), (len(self.jpeg), *self.picture), context)
        self.place.lines()
        self.assertEqual(self.place.run("pelmora", SITEKIT_EXIT_AFTER_SHOW=1), 0, context)
        (line,) = shown(self.place.lines())
        self.assertEqual(line["banner"], self.picture_text if is_new else "0x0", context)
        return is_new

    def test_killing_the_chain_at_any_moment_leaves_a_complete_runnable_program(self):
        def chain(kill_after=None):
            os.chmod(self.exe, 0o755)
            started = time.monotonic()
            process = self.place.start("pelmora", ["banner.jpg"], SITEKIT_EXIT_AFTER_MS=300)
            if kill_after is not None:
                time.sleep(kill_after)
                # The whole chain shares P1's process group.
                try:
                    os.killpg(process.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            reap_all(process.pid, time.monotonic() + 60)
            return time.monotonic() - started

        whole = chain()
        self.assertTrue(self.assert_complete_runnable_program("uninterrupted"))
        # A few moments: before the swap copy is written, while one of the
        # three processes starts or writes, and after the swap. What a kill
        # halfway through a write leaves is the swap-chain tests' (swapdemo),
        # which kill it at every step.
        steps = 6
        outcomes = set()
        leftovers = set()
        for i in range(steps + 1):
            self.place.install("pelmora")
            moment = whole * i / steps
            chain(moment)
            swap_left = os.path.exists(self.place.path("temp0a0.exe"))
            # A write killed halfway leaves its temporary file, never a half program.
            leftovers |= set(self.place.contents()) - {"pelmora", "banner.jpg", "temp0a0.exe"}
            outcomes.add((self.assert_complete_runnable_program(f"killed after {moment:.3f} s"), swap_left))
            # The one normal start has removed whatever the killed chain left.
            self.assertEqual(self.place.contents(), ["banner.jpg", "pelmora"], f"killed after {moment:.3f} s")
        print(f"chain {whole:.3f} s; outcomes (new program, swap copy left): {sorted(outcomes)}; "
              f"temporary files left by killed writes: {len(leftovers)}")
        self.assertIn((False, False), outcomes, "never killed before the swap copy was written")
        self.assertTrue({(True, False), (True, True)} & outcomes, "never killed after the swap")


if __name__ == "__main__":
    unittest.main(verbosity=2)
