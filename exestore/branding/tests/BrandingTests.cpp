// SPDX-License-Identifier: MIT
#include "exestore/branding/Banner.h"
#include "exestore/branding/Branding.h"
#include "exestore/store/ExeStore.h"
#include "testing/Files.h"
#include "testing/JpegBytes.h"

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <thread>

using exestore::BrandingInfo;
using exestore::TrailerLengthBytes;
using platform::Bytes;
using Fields = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// The program part of a test file; ends in four zero bytes like a sealed build.
const Bytes kProgram = Bytes("\x7f"
                             "ELF program image",
                             18)
    + Bytes(4, '\0');

// Checks the branding code from splitting text up to whole program files, and the decoding of
// banners. Most tests walk a table of cases and name the failing one by its "what" text. The
// helper here builds a file image: program bytes, trailer text, then the length including its own
// four bytes. Tests of reading put such an image in memory or in a temporary folder, so the
// trailer is found from the end of the file as in a real program.
Bytes withTrailer(const Bytes& text)
{
    return kProgram + text + TrailerLengthBytes(static_cast<std::int32_t>(text.size() + 4));
}

} // namespace

// One input of the splitter and the fields it must give.
struct SplitCase {
    const char* what;
    char delimiter;
    // Bytes rather than a C string, because some cases hold a zero byte and need their length
    // given.
    Bytes text;
    Fields fields;
};

TEST(SplitDelimited, FieldsAsTheProgramsReadThem)
{
    // The cases come in groups: quoting, blanks, empty fields around delimiters, unclosed quotes,
    // zero bytes and bytes above 127. Blanks separate as well as delimiters do, so "Acme Web
    // Tools|x" gives four fields, not two.
    const SplitCase cases[] = {
        {"well-formed trailer",
         '|',
         "\"Acme Tools\"|\"Visit us\"|\"https://acme.example/\"\r\n",
         {"Acme Tools", "Visit us", "https://acme.example/"}},
        {"quoted title keeps its blanks", '|', "\"  two  words \"\r\n", {"  two  words "}},
        {"unquoted title splits at each blank", '|', "Acme Web Tools|x\r\n", {"Acme", "Web", "Tools", "x"}},
        {"tab and control characters are blanks too",
         '|',
         "a\tb\x01"
         "c",
         {"a", "b", "c"}},
        {"four fields", '|', "\"a\"|\"b\"|\"c\"|\"d\"", {"a", "b", "c", "d"}},
        {"doubled quotes stand for one", '|', "\"say \"\"hi\"\"\"|\"\"\"\"", {"say \"hi\"", "\""}},
        {"empty quoted field", '|', "\"\"|\"b\"", {"", "b"}},
        {"empty fields between delimiters", '|', "a||b", {"a", "", "b"}},
        {"leading delimiter gives an empty first field", '|', "|a", {"", "a"}},
        {"delimiter as last character adds an empty field", '|', "a|", {"a", ""}},
        {"two delimiters at the end", '|', "a||", {"a", "", ""}},
        {"delimiter followed by blanks at the end adds nothing", '|', "a| \r\n", {"a"}},
        {"blanks and line breaks next to the delimiter are ignored", '|', "  \"a\" \r\n | \r\n\"b\"  ", {"a", "b"}},
        {"line breaks inside quotes belong to the field", '|', "\"a\r\nb\"|c", {"a\r\nb", "c"}},
        {"delimiter inside quotes belongs to the field", '|', "\"a|b\"|c", {"a|b", "c"}},
        {"text after a closing quote begins a new field", '|', "\"ab\"cd|e", {"ab", "cd", "e"}},
        {"quote inside an unquoted field is kept", '|', "ab\"cd|e", {"ab\"cd", "e"}},
        {"unclosed quote runs to the end", '|', "\"a|b c", {"a|b c"}},
        {"unclosed quote with a doubled quote", '|', "x|\"a\"\"b", {"x", "a\"b"}},
        {"lone quote", '|', "\"", {""}},
        {"zero byte ends the text", '|', Bytes("\"a\"|\"b\0c\"|\"d\"", 14), {"a", "b"}},
        {"zero byte first", '|', Bytes("\0a|b", 4), {}},
        {"empty text", '|', "", {}},
        {"only blanks", '|', " \r\n\t ", {}},
        {"bytes above 127 are no blanks", '|', "caf\xC3\xA9 \xA0x", {"caf\xC3\xA9", "\xA0x"}},
        {"other delimiter", ',', "a,\"b|c\",d", {"a", "b|c", "d"}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(exestore::SplitDelimited(c.delimiter, c.text), c.fields) << c.what;
}

// A trailer text as stored, and the same text as the readers must return it.
struct ShapeCase {
    const char* what;
    Bytes raw;
    Bytes shaped;
};

TEST(ReadTrailerText, ShapesTheTextInMemory)
{
    // The break cases differ in how CR and LF pair up: "a\n\rb" holds two breaks and so an empty
    // line between a and b. A text cut down to nothing gets no CR LF, while a lone break still
    // counts as one empty line.
    const ShapeCase cases[] = {
        {"one line with CR LF", "\"a\"|\"b\"\r\n", "\"a\"|\"b\"\r\n"},
        {"last line gets CR LF", "abc", "abc\r\n"},
        {"lone LF", "a\nb", "a\r\nb\r\n"},
        {"lone CR", "a\rb\r", "a\r\nb\r\n"},
        {"LF CR is two breaks", "a\n\rb", "a\r\n\r\nb\r\n"},
        {"empty lines kept", "\r\n\r\na", "\r\n\r\na\r\n"},
        {"only a break", "\n", "\r\n"},
        {"zero byte cuts", Bytes("ab\0\r\ncd", 7), "ab\r\n"},
        {"zero byte first", Bytes("\0ab", 3), ""},
        {"empty stays empty", "", ""},
    };
    for (const ShapeCase& c : cases) {
        EXPECT_EQ(exestore::ShapeTrailerText(c.raw), c.shaped) << c.what;
        // The same case goes through a whole image as well, so finding the trailer must hand over
        // the raw text unchanged, zero bytes included.
        EXPECT_EQ(exestore::TrailerTextOf(withTrailer(c.raw)), c.shaped) << c.what;
    }
}

// A complete file image, its last four bytes being the length, and the text that must be read from
// it.
struct LengthCase {
    const char* what;
    Bytes file;
    Bytes text;
};

TEST(ReadTrailerText, EveryLengthValue)
{
    // This text is 5 bytes long, so its right length is 9. Other lengths after the same text must
    // not be taken for a trailer.
    const Bytes text = "\"T\"\r\n";
    const Bytes tail = kProgram + text;
    // A length counts as valid from 4 up to the size of the whole file. The tail is 22 program
    // bytes and 5 of text, 27 in all; with the length bytes the file has 31, so tail.size() + 5 =
    // 32 is the first value too large. Anything outside the range reads as no trailer, not as an
    // error.
    const LengthCase cases[] = {
        {"last four bytes zero", kProgram, ""},
        {"length 4: empty text", kProgram + TrailerLengthBytes(4), ""},
        {"length below 4", tail + TrailerLengthBytes(3), ""},
        {"length 1", tail + TrailerLengthBytes(1), ""},
        {"negative length", tail + TrailerLengthBytes(-5), ""},
        {"most negative length", tail + TrailerLengthBytes(INT32_MIN), ""},
        {"length one above the size", tail + TrailerLengthBytes(static_cast<std::int32_t>(tail.size() + 5)), ""},
        {"INT_MAX", tail + TrailerLengthBytes(INT32_MAX), ""},
        {"right length", tail + TrailerLengthBytes(static_cast<std::int32_t>(text.size() + 4)), text},
        {"length equal to the whole file", text + TrailerLengthBytes(static_cast<std::int32_t>(text.size() + 4)), text},
        {"file shorter than four bytes", "ab", ""},
        {"empty file", "", ""},
        {"file of exactly four bytes, length 4", TrailerLengthBytes(4), ""},
    };
    testkit::TempDir folder;
    for (const LengthCase& c : cases) {
        // Each case overwrites the same file, so the reader must take its contents anew every
        // time.
        testkit::writeFile(folder / "prog", c.file);
        EXPECT_EQ(exestore::ReadTrailerText(folder.file("prog")), c.text) << c.what;
        EXPECT_EQ(exestore::TrailerTextOf(c.file), c.text) << c.what;
    }
    EXPECT_EQ(exestore::ReadTrailerText(folder.file("missing")), "");
    // A missing file gives an empty text, but a path that exists and cannot be read must throw.
    EXPECT_THROW(exestore::ReadTrailerText(folder.path().string()), platform::Error) << "a folder cannot be read";
}

// Earlier versions wrote the trailer text to a file named like the program
// with ".txt" and deleted it again, destroying a user's own file of that name.
TEST(ReadTrailerText, LeavesFilesBesideTheProgramAlone)
{
    testkit::TempDir folder;
    // Two programs cover both ways of doing harm: X has a text file beside it that must stay as it
    // is, Y has none and must not gain one.
    testkit::writeFile(folder / "X.exe", withTrailer("\"Title\"\r\n"));
    testkit::writeFile(folder / "X.txt", "my own notes");
    testkit::writeFile(folder / "Y.exe", withTrailer("\"Title\"\r\n"));
    auto before = fs::last_write_time(folder.file("X.txt"));
    // Lets the clock move on, so that rewriting the file, even with the same contents, would show
    // as a new write time.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    EXPECT_EQ(exestore::LoadBranding(folder.file("X.exe")).title, "Title");
    EXPECT_EQ(exestore::LoadBranding(folder.file("Y.exe")).title, "Title");

    EXPECT_EQ(testkit::readFile(folder / "X.txt"), "my own notes");
    EXPECT_EQ(fs::last_write_time(folder.file("X.txt")), before);
    EXPECT_FALSE(fs::exists(folder.file("Y.txt")));
    // Only the three files written above may be there, which also rules out leftovers under any
    // other name.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 3);
}

// A trailer text and the branding it must give; empty braces in the table stand for a text that is
// not set.
struct BrandingCase {
    const char* what;
    Bytes text;
    BrandingInfo info;
};

TEST(LoadBranding, ZeroToThreeFields)
{
    // Unquoted words are split at blanks, so "My Tools" fills the title with "My" and the link
    // caption with "Tools". More than three fields are no error.
    const BrandingCase cases[] = {
        {"no text", "", {}},
        {"one field", "\"Only a title\"\r\n", {"Only a title", {}, {}}},
        {"two fields", "\"T\"|\"C\"\r\n", {"T", "C", {}}},
        {"three fields", "\"T\"|\"C\"|\"https://x.example/\"\r\n", {"T", "C", "https://x.example/"}},
        {"fields after the third ignored", "\"T\"|\"C\"|\"L\"|\"more\"|\"and more\"\r\n", {"T", "C", "L"}},
        {"unquoted words", "My Tools\r\n", {"My", "Tools", {}}},
        {"text without fields", " \r\n", {}},
    };
    testkit::TempDir folder;
    for (const BrandingCase& c : cases) {
        testkit::writeFile(folder / "prog", withTrailer(c.text));
        EXPECT_EQ(exestore::LoadBranding(folder.file("prog")), c.info) << c.what;
    }
    // A program that does not exist has no branding: all three texts stay unset.
    EXPECT_EQ(exestore::LoadBranding(folder.file("missing")), BrandingInfo{});
}

TEST(MakeTrailer, ReadsBackAsWritten)
{
    // No fields and one empty field are different cases and must stay so when read back. The
    // others hold what could confuse the splitter: quotes, the delimiter, outer blanks, a tab,
    // control characters and bytes above 127.
    const Fields cases[] = {
        {},
        {""},
        {"Acme"},
        {"Acme \"Pro\" Tools", "  Visit | us  ", "https://acme.example/?q=\"a b\""},
        {"", "", ""},
        {"\"", "\"\"", "tab\there"},
        {"caf\xC3\xA9", "\x01\x7f\xff"},
    };
    for (const Fields& fields : cases) {
        Bytes trailer = exestore::MakeTrailer(fields);
        // The way back runs through the same functions LoadBranding uses, with program bytes in
        // front of the trailer.
        EXPECT_EQ(exestore::SplitDelimited('|', exestore::TrailerTextOf(kProgram + trailer)), fields);
    }
    // Pins the exact bytes, as a round trip alone would miss a mistake made alike in writing and
    // reading. The text has 6 + 1 + 3 + 2 = 12 bytes, so the length is 16.
    EXPECT_EQ(exestore::MakeTrailer({"a\"b", "c"}), Bytes("\"a\"\"b\"|\"c\"\r\n") + TrailerLengthBytes(16));
    // Without fields only the length remains, and it counts just itself.
    EXPECT_EQ(exestore::MakeTrailer({}), TrailerLengthBytes(4));
    // Line breaks and zero bytes are refused in any field, not only the first, because shaping the
    // text would change or cut them.
    EXPECT_THROW(exestore::MakeTrailer({"two\nlines"}), platform::Error);
    EXPECT_THROW(exestore::MakeTrailer({"a", "b\rc"}), platform::Error);
    EXPECT_THROW(exestore::MakeTrailer({Bytes("a\0b", 3)}), platform::Error);
}

TEST(DecodeBanner, UnscramblesAndDecodes)
{
    QImage picture(30, 10, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 10));
    const Bytes jpeg = testkit::encodeImage(picture);

    Bytes section = exestore::ScrambleBytes(jpeg);
    QImage decoded = exestore::DecodeBanner(section);
    EXPECT_EQ(decoded.size(), QSize(30, 10));
    // JPEG is lossy, so the colour is compared with a tolerance of 10, at a point in the middle of
    // the picture.
    EXPECT_NEAR(decoded.pixelColor(15, 5).green(), 200, 10);

    // Decoding scrambles the bytes once more, so a plain JPEG file is turned into something that
    // is no picture.
    EXPECT_THROW(exestore::DecodeBanner(jpeg), platform::Error) << "not scrambled";
    EXPECT_THROW(exestore::DecodeBanner(exestore::ScrambleBytes("not a picture")), platform::Error);
    // An empty section must throw too, instead of giving an empty image.
    EXPECT_THROW(exestore::DecodeBanner(""), platform::Error);
}
