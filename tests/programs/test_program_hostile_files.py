# SPDX-License-Identifier: MIT
"""The banner chain among hostile files: pictures that must be refused (a
pipe, a device, a file too large, a picture of too many pixels, a picture
that would break the banner section), links where the swap copy or the
program belongs, and two chains started at once.

Needs PELMORA, OMBRISK, BANNER_JPEG and SCRAMBLE_KEY in the environment.
"""
import os
import time
import unittest

from programs import Place, become_subreaper, boxes, kill_all, reap_all, shown

PELMORA = os.environ["PELMORA"]
OMBRISK = os.environ["OMBRISK"]
BANNER_JPEG = os.environ["BANNER_JPEG"]
SCRAMBLE_KEY = int(os.environ["SCRAMBLE_KEY"], 0)


def with_comment(jpeg, comment):
    """The picture with a comment segment right after its start marker."""
    return jpeg[:2] + b"\xff\xfe" + (len(comment) + 2).to_bytes(2, "big") + comment + jpeg[2:]


def with_size(jpeg, width, height):
    """The picture's frame header claiming another size; the data stay as they are."""
    i = 2
    while i < len(jpeg):
        marker, length = jpeg[i + 1], int.from_bytes(jpeg[i + 2:i + 4], "big")
        if marker in (0xC0, 0xC1, 0xC2):
            return (jpeg[:i + 5] + height.to_bytes(2, "big") + width.to_bytes(2, "big") + jpeg[i + 9:])
        i += 2 + length
    raise ValueError("no frame header")


class HostileFiles(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        become_subreaper()

    def setUp(self):
        self.place = Place(PELMORA, OMBRISK)
        self.addCleanup(self.place.remove)
        self.addCleanup(kill_all)
        self.place.install("pelmora")
        self.original = self.place.read("pelmora")
        with open(BANNER_JPEG, "rb") as f:
            self.jpeg = f.read()

    def write(self, name, data):
        with open(self.place.path(name), "wb") as f:
            f.write(data)
        return name

    def test_files_that_cannot_be_a_banner_are_refused_before_anything_is_written(self):
        os.mkfifo(self.place.path("pic.fifo"))
        end_marker = bytes(b ^ SCRAMBLE_KEY for b in b"EO!#JPG2")
        cases = [
            ("pic.fifo", 'Cannot open file "{path}". It is not a regular file.'),
            ("/dev/zero", 'Cannot open file "{path}". It is not a regular file.'),
            (self.write("huge.jpg", self.jpeg + b"\0" * (16 * 1024 * 1024 + 1 - len(self.jpeg))),
             'The file "{path}" is too large: it holds more than 16 MiB.'),
            (self.write("bomb.jpg", with_size(self.jpeg, 8192, 8192)),
             '"{path}" cannot be stored as the banner. The picture is 8192 x 8192 pixels, '
             "more than the 24 megapixels allowed."),
            (self.write("marker.jpg", with_comment(self.jpeg, end_marker)),
             '"{path}" cannot be stored: once scrambled, its bytes hold the section\'s end marker.'),
            # Pictures the programs could not show: every later start would report them.
            (self.write("settings.json", b'{\n  "mode": "single"\n}\n'),
             '"{path}" was not stored as the banner: it is no JPEG picture the program can show. '
             "JPEG error: Not a JPEG file: starts with 0x7b 0x0a."),
            (self.write("cut.jpg", self.jpeg[:40]),
             '"{path}" was not stored as the banner: it is no JPEG picture the program can show. '
             "JPEG error: JPEG datastream contains no image."),
        ]
        before = self.place.contents()
        for argument, message in cases:
            with self.subTest(argument=argument):
                status = self.place.run("pelmora", [argument], timeout=30, SITEKIT_EXIT_AFTER_MS=1000)
                self.assertEqual(status, 0)
                lines = self.place.lines()
                self.assertEqual([line["arguments"] for line in shown(lines)], [[argument]], "one start, no restart")
                path = argument if argument.startswith("/") else self.place.path(argument)
                self.assertEqual([box["text"] for box in boxes(lines)], [message.format(path=path)])
                self.assertEqual(self.place.contents(), before)
                self.assertEqual(self.place.read("pelmora"), self.original)

    def test_a_link_in_place_of_the_swap_copy_is_replaced_never_written_through(self):
        outside = os.path.join(self.place.root, "outside.txt")
        with open(outside, "wb") as f:
            f.write(b"precious")
        self.write("banner.jpg", self.jpeg)
        self.write("notes.txt", b"mine")
        # A link to a file elsewhere, to a file beside the program, to the program itself.
        for target in (outside, self.place.path("notes.txt"), self.place.path("pelmora")):
            with self.subTest(target=target):
                self.place.install("pelmora")
                os.symlink(target, self.place.path("temp0a0.exe"))
                status = self.place.run("pelmora", ["banner.jpg"], timeout=30, SITEKIT_EXIT_AFTER_MS=1000)
                self.assertEqual(status, 0)
                lines = self.place.lines()
                self.assertEqual(boxes(lines), [])
                self.assertEqual([line["arguments"] for line in shown(lines)], [["banner.jpg"], ["deltemp"]])
                self.assertEqual(self.place.contents(), ["banner.jpg", "notes.txt", "pelmora"])
                with open(outside, "rb") as f:
                    self.assertEqual(f.read(), b"precious")
                self.assertEqual(self.place.read("notes.txt"), b"mine")
                self.assertTrue(self.place.read("pelmora").startswith(self.original))
                self.assertLess(len(self.place.read("pelmora")), len(self.original) + 2 * len(self.jpeg))

    def test_a_swap_copy_whose_target_is_a_link_changes_nothing_and_says_so(self):
        outside = os.path.join(self.place.root, "outside")
        with open(outside, "wb") as f:
            f.write(b"precious")
        os.symlink(outside, self.place.path("linked"))
        self.place.install("pelmora", "temp0a0.exe")
        status = self.place.run("temp0a0.exe", ["linked"], timeout=30, SITEKIT_EXIT_AFTER_MS=600)
        self.assertEqual(status, 1)
        (box,) = boxes(self.place.lines())
        self.assertEqual(box["text"], f'"{self.place.path("linked")}" is not a regular file. The program '
                                      f'"{self.place.path("linked")}" was not updated; the update stays in '
                                      f'"{self.place.path("temp0a0.exe")}".')
        with open(outside, "rb") as f:
            self.assertEqual(f.read(), b"precious")
        self.assertTrue(os.path.islink(self.place.path("linked")))

    def test_two_chains_started_together_store_one_banner_and_never_break_each_other(self):
        self.write("banner.jpg", self.jpeg)
        for attempt in range(3):
            self.place.install("pelmora")
            first = self.place.start("pelmora", ["banner.jpg"], SITEKIT_EXIT_AFTER_MS=1000)
            second = self.place.start("pelmora", ["banner.jpg"], SITEKIT_EXIT_AFTER_MS=1000)
            deadline = time.monotonic() + 60
            reap_all(first.pid, deadline)
            first.returncode = second.returncode = 0
            lines = self.place.lines()
            texts = [box["text"] for box in boxes(lines)]
            for text in texts:
                self.assertEqual(text, f'The program in "{self.place.folder}/" is being updated by another start '
                                       "of it right now (a new banner is being stored). Try again when that has "
                                       "finished.")
            self.assertEqual(self.place.contents(), ["banner.jpg", "pelmora"])
            image = self.place.read("pelmora")
            self.assertTrue(image.startswith(self.original))
            self.assertEqual(len(image) - len(self.original), len(self.jpeg) + 17, "exactly one banner stored")


if __name__ == "__main__":
    unittest.main(verbosity=2)
