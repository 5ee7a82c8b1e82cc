// SPDX-License-Identifier: MIT
// exebrand run as a process on files in a temporary folder.

#include "exestore/branding/Banner.h"
#include "exestore/branding/Branding.h"
#include "exestore/store/ExeStore.h"
#include "testing/BuiltPrograms.h"
#include "testing/Files.h"
#include "testing/JpegBytes.h"

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <thread>

#include <sys/stat.h>

using exestore::TrailerLengthBytes;
using platform::Bytes;
namespace fs = std::filesystem;

namespace {

using Result = testkit::ProcessResult;
using testkit::exebrand;

// An unbranded program: ends in four zero bytes, as the build leaves it.
const Bytes kProgram = Bytes("\x7f"
                             "ELF stand-in program image\xff\xfe",
                             29)
    + Bytes(4, '\0');

// Each test gets its own fixture object and with it a fresh folder, so tests may overwrite these
// files freely. The tool runs as a child process; the helpers here look at the files from outside.
class Exebrand : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These three files are in the folder at the start of each test. The tests that count
        // directory entries rely on that number.
        write("prog", kProgram);
        write("red.jpg", testkit::jpegBytes({60, 20}, Qt::red));
        write("blue.jpg", testkit::jpegBytes({30, 40}, Qt::blue));
    }

    QString path(const std::string& name) const { return QString::fromStdString(folder_.file(name)); }
    void write(const std::string& name, const Bytes& bytes) const { testkit::writeFile(folder_ / name, bytes); }
    Bytes read(const std::string& name) const { return testkit::readFile(folder_ / name); }
    fs::file_time_type mtime(const std::string& name) const { return fs::last_write_time(folder_ / name); }
    fs::perms mode(const std::string& name) const { return fs::status(folder_ / name).permissions(); }

    testkit::TempDir folder_{"exebrand"};
};

// Builds the expected layout with the store library directly, so the tool's output is compared
// with bytes it did not produce. The data is scrambled but not checked, so a test can also store
// something that is no picture.
Bytes sectioned(const Bytes& image, const Bytes& jpeg)
{
    Bytes out = image;
    exestore::AppendImageSection(exestore::kBannerSection, exestore::ScrambleBytes(jpeg), out);
    return out;
}

} // namespace

TEST_F(Exebrand, BrandAndShowRoundTrip)
{
    // The two spaces inside the title and the & in the address must survive unchanged.
    Result r = exebrand({"brand", path("prog"), "--banner", path("red.jpg"), "--title", "Acme  Web Tools", "--caption",
                         "Visit Acme", "--link", "https://acme.example/tools?a=1&b=2"});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // Exactly the program, the scrambled banner section, then the trailer.
    EXPECT_EQ(read("prog"),
              sectioned(kProgram, read("red.jpg"))
                  + exestore::MakeTrailer({"Acme  Web Tools", "Visit Acme", "https://acme.example/tools?a=1&b=2"}));

    // What the programs read.
    exestore::BrandingInfo info = exestore::LoadBranding(path("prog").toStdString());
    EXPECT_EQ(info, (exestore::BrandingInfo{"Acme  Web Tools", "Visit Acme", "https://acme.example/tools?a=1&b=2"}));
    // ReadImageSection searches the bytes held by OwnImage() in this process. Putting the branded
    // file there makes the test read the banner as the branded program would.
    exestore::OwnImage() = read("prog");
    EXPECT_EQ(exestore::DecodeBanner(exestore::ReadImageSection(exestore::kBannerSection)).size(), QSize(60, 20));

    Result shown = exebrand({"show", path("prog")});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    // The whole output is compared, so any change of wording or column width in printBranding has
    // to be made here too. The byte count is that of the JPEG file, as scrambling keeps the
    // length.
    EXPECT_EQ(shown.out,
              "Title:        Acme  Web Tools\n"
              "Link caption: Visit Acme\n"
              "Link address: https://acme.example/tools?a=1&b=2\n"
              "Banner:       "
                  + std::to_string(read("red.jpg").size()) + " bytes, 60 x 20 pixels\n");
}

TEST_F(Exebrand, ShowsAnUnbrandedProgram)
{
    // kProgram ends in four zero bytes, a trailer length of 0, which checkEnd accepts as a file
    // without a trailer.
    Result r = exebrand({"show", path("prog")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "Title:        none (the program keeps its own name)\n"
              "Link caption: none (the program keeps its own caption)\n"
              "Link address: none\n"
              "Banner:       none\n");
}

TEST_F(Exebrand, RebrandingReplacesTheOldBannerAndTrailer)
{
    ASSERT_EQ(
        exebrand({"brand", path("prog"), "--banner", path("red.jpg"), "--title", "Old", "--caption", "old"}).exitCode,
        0);
    // No caption is given this time, so the old one must vanish along with the old title; nothing
    // is merged from the earlier branding.
    Result r = exebrand({"brand", path("prog"), "--banner", path("blue.jpg"), "--title", "New"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(read("prog"), sectioned(kProgram, read("blue.jpg")) + exestore::MakeTrailer({"New"}));

    // Only what is given: without --banner and texts the program is unbranded again.
    ASSERT_EQ(exebrand({"brand", path("prog")}).exitCode, 0);
    // BrandImage appends what MakeTrailer returns even when there are no texts, so the expected
    // image is built with it as well.
    EXPECT_EQ(read("prog"), kProgram + exestore::MakeTrailer({}));
    EXPECT_EQ(exestore::LoadBranding(path("prog").toStdString()), exestore::BrandingInfo{});
}

// A program that stores a banner itself appends it behind its trailer, and may
// hold a second, older banner section in front of it.
TEST_F(Exebrand, RebrandingCleansUpAfterAProgramStoredItsOwnBanner)
{
    // The first layout is program, trailer, section; the second is program, section, trailer,
    // section. In the second, the loop in BrandImage removes the inner section first and the one
    // at the very end next. Only then does the old trailer lie at the end of the image, where it
    // can be found and cut off.
    const Bytes stored[] = {
        sectioned(kProgram + exestore::MakeTrailer({"Old", "old"}), testkit::jpegBytes({60, 20}, Qt::green)),
        sectioned(sectioned(kProgram, testkit::jpegBytes({60, 20}, Qt::green)) + exestore::MakeTrailer({"Old"}),
                  testkit::jpegBytes({60, 20}, Qt::white)),
    };
    for (const Bytes& file : stored) {
        write("prog", file);
        Result r = exebrand({"brand", path("prog"), "--banner", path("red.jpg"), "--title", "New"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(read("prog"), sectioned(kProgram, read("red.jpg")) + exestore::MakeTrailer({"New"}));
    }
}

TEST_F(Exebrand, QuotesAndBarsInTextsRoundTrip)
{
    // Quotes, an empty pair of quotes, bars and a space at the end would be lost or split by a
    // trailer format that did not escape or delimit its texts properly.
    const std::string title = "Say \"Hi\" | \"\" now ", caption = "\"quoted\"", link = "http://x.example/?q=\"a|b\"";
    ASSERT_EQ(exebrand({"brand", path("prog"), "--title", QString::fromStdString(title), "--caption",
                        QString::fromStdString(caption), "--link", QString::fromStdString(link)})
                  .exitCode,
              0);
    EXPECT_EQ(exestore::LoadBranding(path("prog").toStdString()), (exestore::BrandingInfo{title, caption, link}));
    EXPECT_NE(exebrand({"show", path("prog")}).out.find("Title:        " + title + "\n"), std::string::npos);
}

TEST_F(Exebrand, OutputLeavesTheProgramUntouched)
{
    // With a umask of 022 a new file would get 0644 or 0755. Finding 0751 on the output therefore
    // shows that the mode was copied from the program.
    fs::permissions(folder_ / "prog", fs::perms(0751));
    auto before = mtime("prog");
    Result r = exebrand({"brand", path("prog"), "--title", "T", "-o", path("branded")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(read("prog"), kProgram);
    EXPECT_EQ(mtime("prog"), before);
    EXPECT_EQ(read("branded"), kProgram + exestore::MakeTrailer({"T"}));
    EXPECT_EQ(mode("branded"), fs::perms(0751)) << "a new file is a program like the one it came from";

    // A file that is replaced keeps its own mode, the program itself included.
    fs::permissions(folder_ / "branded", fs::perms(0700));
    ASSERT_EQ(exebrand({"brand", path("prog"), "--title", "U", "-o", path("branded")}).exitCode, 0);
    EXPECT_EQ(mode("branded"), fs::perms(0700));
    // Without -o the target is the program itself, which exists, so brand() sets no permissions
    // and the mode has to survive the replacement in writeFile.
    ASSERT_EQ(exebrand({"brand", path("prog"), "--title", "V"}).exitCode, 0);
    EXPECT_EQ(mode("prog"), fs::perms(0751));
    EXPECT_EQ(read("prog"), kProgram + exestore::MakeTrailer({"V"}));
    // The four entries are prog, red.jpg, blue.jpg and branded.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_.path()), fs::directory_iterator()), 4)
        << "no temporary file left";
}

TEST_F(Exebrand, BrandedRealProgramStillRuns)
{
    // Works on a copy, as the built tool itself must stay unbranded. The copy then inspects its
    // own file, which shows that a real ELF program still starts with data appended and that its
    // own contents are not mistaken for a banner section.
    fs::copy_file(testkit::built::exebrand(), folder_ / "copy");
    ASSERT_EQ(exebrand({"brand", path("copy"), "--banner", path("red.jpg"), "--title", "Branded"}).exitCode, 0);
    const Result r = testkit::runProcess({folder_.file("copy"), "show", folder_.file("copy")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("Title:        Branded\n")) << r.out;
}

// One refused call: `what` labels a failed check, and `message` is a part of the expected error
// output, not all of it.
struct RefusedCase {
    const char* what;
    QStringList arguments; // "EXE" stands for the program file
    const char* message;
};

TEST_F(Exebrand, RefusesWhatWouldNotReadBackAndChangesNothing)
{
    // A sound picture in another format, so it is refused for not being a JPEG and not for being
    // damaged.
    write("picture.png", testkit::encodeImage(QImage(8, 8, QImage::Format_RGB32), "PNG"));
    // Forty bytes keep the beginning of a JPEG file but not a whole picture.
    write("broken.jpg", read("red.jpg").substr(0, 40));
    // The picture is complete and only followed by 16 MiB of zeros, so the file is over the limit
    // by the length of the JPEG, and size alone is the reason to refuse it.
    write("huge.jpg", read("red.jpg") + Bytes(16 << 20, '\0'));
    // 8192 x 8192 is about 67 million pixels, well over the limit of 24, although the file itself
    // stays small.
    write("bomb.jpg", testkit::claimingSize(read("red.jpg"), 8192, 8192));
    write("marker.jpg",
          testkit::withComment(read("red.jpg"), exestore::ScrambleBytes(exestore::SectionEndMarker("JPG2"))));
    // An ordinary open for reading waits on a pipe that has no writer. The tool has to refuse it
    // by its file type, or this test would hang.
    ASSERT_EQ(::mkfifo(path("pipe.jpg").toLocal8Bit().constData(), 0600), 0);
    // The comment in marker.jpg holds the end marker already scrambled, so scrambling the file for
    // storage turns it back into the plain marker. Stored that way, the section would seem to end
    // in the middle of the picture.
    const RefusedCase cases[] = {
        {"larger than a banner may be", {"--banner", path("huge.jpg")}, "is too large: it holds more than 16 MiB."},
        {"too many pixels", {"--banner", path("bomb.jpg")}, "8192 x 8192 pixels, more than the 24 megapixels allowed."},
        {"end marker once scrambled",
         {"--banner", path("marker.jpg")},
         "cannot be stored: once scrambled, its bytes hold the section's end marker."},
        {"a pipe", {"--banner", path("pipe.jpg")}, "It is not a regular file."},
        {"not a JPEG", {"--banner", path("picture.png")}, "is not a JPEG picture"},
        {"broken JPEG", {"--banner", path("broken.jpg")}, "is not a JPEG picture the programs can show"},
        {"missing banner", {"--banner", path("none.jpg")}, "Cannot open file"},
        {"caption without title", {"--caption", "c"}, "--caption needs --title"},
        {"link without caption", {"--title", "t", "--link", "https://x.example/"}, "--link needs --caption"},
        {"link not a web address",
         {"--title", "t", "--caption", "c", "--link", "file:///etc/passwd"},
         "not an http:// or https:// address"},
        {"line break in a text", {"--title", "two\nlines"}, "must be one line"},
    };
    const Bytes before = read("prog");
    for (const RefusedCase& c : cases) {
        // There is no -o, so the program file itself is the target and would show any write made
        // before the refusal.
        Result r = exebrand(QStringList{"brand", path("prog")} + c.arguments);
        EXPECT_EQ(r.exitCode, 1) << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(read("prog"), before) << c.what;
    }
}

TEST_F(Exebrand, WarnsAboutABannerFarLargerThanItIsShown)
{
    // Only the width is over its limit: 3000 is more than 4 x 536 = 2144, while 60 is less than 4
    // x 57 = 228.
    write("wide.jpg", testkit::jpegBytes({3000, 60}, Qt::red));
    const Result r = exebrand({"brand", path("prog"), "--banner", path("wide.jpg")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err,
              "exebrand: warning: the banner is 3000 x 60 pixels, far larger than the 393 x 57 (Pelmora) or "
              "536 x 57 (Ombrisk) pixels it is shown at. A picture of about that size makes the program "
              "smaller and its start faster.\n");
    EXPECT_NE(r.out.find("3000 x 60 pixels"), std::string::npos) << r.out;
    // A 60 x 20 banner is below both limits, so stderr stays empty.
    EXPECT_EQ(exebrand({"brand", path("prog"), "--banner", path("red.jpg")}).err, "");
}

// The trailer is text: a section written inside it is none for exebrand and
// for the programs alike.
TEST_F(Exebrand, ASectionInsideTheTrailerTextIsNoneForEveryReader)
{
    const Bytes inTrailer = sectioned("\"T\"", read("red.jpg"));
    // The length counts the trailer text and its own four bytes, hence the + 4. The quoted title
    // and the section behind it thus both fall inside the trailer, and InspectImage searches for
    // sections only in front of it.
    const Bytes file = kProgram + inTrailer + TrailerLengthBytes(static_cast<std::int32_t>(inTrailer.size() + 4));
    write("prog", file);
    const Result r = exebrand({"show", path("prog")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Banner:       none"), std::string::npos) << r.out;
    exestore::OwnImage() = file;
    EXPECT_EQ(exestore::ReadImageSection(exestore::kBannerSection), "");
    // OwnImage() is shared by the whole test process, so the image is cleared for whatever runs
    // later.
    exestore::OwnImage().clear();
}

// As in RefusedCase, `message` is a part of the error output; here the case carries the bytes of
// the file itself.
struct BadFileCase {
    const char* what;
    Bytes file;
    const char* message;
};

TEST_F(Exebrand, BadFilesGetAClearMessageAndStayAsTheyWere)
{
    const Bytes trailer = exestore::MakeTrailer({"T", "C"});
    const Bytes branded = sectioned(kProgram, testkit::jpegBytes({60, 20}, Qt::red)) + trailer;
    // The branded file without its four length bytes, to which the cases add a wrong length of
    // their own.
    const Bytes body = branded.substr(0, branded.size() - 4);
    const Bytes startMarker = exestore::SectionStartMarker(exestore::kBannerSection);
    const Bytes endMarker = exestore::SectionEndMarker(exestore::kBannerSection);
    // The first four cases and the cut program fail in checkEnd, through the last four bytes. The
    // other three end in a sound trailer, so they pass that check and fail in firstBanner. A
    // length of 3 cannot be right because the length includes its own four bytes. In the cut
    // program, the last four bytes are banner data read as a length.
    const BadFileCase cases[] = {
        {"length one above the size", body + TrailerLengthBytes(static_cast<std::int32_t>(branded.size() + 1)),
         "does not fit"},
        {"length INT_MAX", body + TrailerLengthBytes(INT32_MAX), "does not fit"},
        {"negative length", body + TrailerLengthBytes(-7), "read as a trailer length of -7"},
        {"length below 4", body + TrailerLengthBytes(3), "does not fit"},
        {"section cut short", kProgram + startMarker + "\x58\x7f\x58" + trailer, "truncated"},
        {"program cut inside the banner", branded.substr(0, kProgram.size() + startMarker.size() + 100),
         "does not fit"},
        {"end marker before start marker", kProgram + endMarker + startMarker + "data" + trailer,
         "truncated or damaged"},
        {"end marker alone", kProgram + "data" + endMarker + trailer, "start marker is missing"},
    };
    for (const BadFileCase& c : cases) {
        write("bad", c.file);
        auto before = mtime("bad");
        // Without the pause, a rewrite could fall into the same time stamp as the first write and
        // go unnoticed by the mtime check.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Reading, branding in place and branding into another file must all refuse. The last one
        // gives no texts or banner, so only the file can be the cause.
        for (const QStringList& arguments :
             {QStringList{"show", path("bad")}, QStringList{"brand", path("bad"), "--title", "X"},
              QStringList{"brand", path("bad"), "-o", path("out")}}) {
            Result r = exebrand(arguments);
            EXPECT_EQ(r.exitCode, 1) << c.what << " " << arguments.join(' ').toStdString();
            EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
            EXPECT_NE(r.err.find(path("bad").toStdString()), std::string::npos) << "names the file: " << r.err;
        }
        EXPECT_EQ(read("bad"), c.file) << c.what;
        EXPECT_EQ(mtime("bad"), before) << c.what;
        // BrandImage throws before writeFile is reached, so the output file is not even created.
        EXPECT_FALSE(fs::exists(folder_ / "out")) << c.what;
    }

    Result missing = exebrand({"show", path("missing")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("Cannot open file \"" + path("missing").toStdString() + "\""), std::string::npos)
        << missing.err;
    EXPECT_EQ(exebrand({"brand", path("missing"), "--title", "T"}).exitCode, 1);
    // The program is read before anything is written, so a mistyped name does not create a file.
    EXPECT_FALSE(fs::exists(folder_ / "missing"));
}

TEST_F(Exebrand, ShowNeverChangesTheFile)
{
    // MakeTrailer and sectioned are called directly because the tool refuses to write either the
    // ftp address or a banner that is no JPEG.
    write("junk", sectioned(kProgram, "not a picture") + exestore::MakeTrailer({"T", "C", "ftp://x.example/"}));
    for (const std::string name : {"prog", "junk"}) {
        const Bytes before = read(name);
        auto time = mtime(name);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Result r = exebrand({"show", path(name)});
        EXPECT_EQ(read(name), before);
        EXPECT_EQ(mtime(name), time);
        if (name == "junk") {
            // What the programs would meet: a link they never open, a banner they cannot show.
            EXPECT_EQ(r.exitCode, 1);
            // The exit code comes from the banner alone: printBranding remarks on the address but
            // returns false only when decoding fails.
            EXPECT_NE(r.out.find("ftp://x.example/ (never opened"), std::string::npos) << r.out;
            EXPECT_NE(r.err.find("JPEG error"), std::string::npos) << r.err;
        }
    }
    // prog, red.jpg, blue.jpg and junk: show has left no file of its own behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_.path()), fs::directory_iterator()), 4);
}
