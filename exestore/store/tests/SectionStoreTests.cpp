// SPDX-License-Identifier: MIT
#include "StoreTestSupport.h"

#include "exestore/store/ExeStore.h"
#include "platform/testing/FakeServices.h"
#include "testing/Files.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

#include <random>
#include <sys/stat.h>

using namespace exestore;
using namespace std::string_literals;
using namespace exestore::testsupport;
using platform::testing::FakeServices;
using platform::testing::StartedProgram;

namespace {

// The s suffix keeps the whole literal, embedded zero byte included; taken as a plain char pointer
// it would end at that zero. The bytes are no ELF file, so the section search covers all of them.
const std::string kImage = "MZ program image\0with zero bytes\xff"s;

// The store with a fake running executable in a folder of its own.
struct StoreFixture : ::testing::Test {
    // Members are built in this order and destroyed in reverse: folder needs dir, exePath needs
    // folder, and keepCwd outlives the temporary folder that some tests make the current one.
    KeepCurrentDirectory keepCwd;
    TempDir dir;
    std::string folder = dir / "My Tools";
    std::string exePath = folder + "/X.exe";
    FakeServices fake;

    StoreFixture()
    {
        fs::create_directory(folder);
        writeFile(exePath, kImage);
        // The lambda reads exePath at each call through this, so the hook is valid only as long as
        // the fixture lives.
        fake.onExecutablePath = [this] { return exePath; };
        // OwnImage() is one image shared by the whole process, and reading loads the executable
        // only while it is empty. Bytes left by an earlier test would otherwise be read instead of
        // this fixture's file.
        OwnImage().clear();
    }
    ~StoreFixture() override { OwnImage().clear(); }
};

// One row of a section table: an image, the name asked for, the outcome.
struct SectionCase {
    // Printed when the row fails, because the images hold bytes that say little in a test log.
    const char* what;
    std::string image;
    std::string name;
    // For reading this is the section's data, for removal the whole image afterwards.
    std::string expected;
};

} // namespace

// For JPG2 the start marker has 9 bytes and the end marker 8: only the start marker carries the
// closing B6. Without that byte, the start marker of JPG2 would also match the beginning of the
// one for JPG22.
TEST(SectionMarkers, AreTheFormatsBytesBuiltFromLowerCasePieces)
{
    EXPECT_EQ(SectionStartMarker("JPG2"), fromHex("53 4F 21 23 4A 50 47 32 B6"));
    EXPECT_EQ(SectionEndMarker("JPG2"), fromHex("45 4F 21 23 4A 50 47 32"));
    EXPECT_EQ(SectionStartMarker("jpg2"), SectionStartMarker("JPG2"));
    // Only a to z change: digits, punctuation, bytes above 7F and the terminator stay.
    EXPECT_EQ(SectionEndMarker("a-z\xe9{"), fromHex("45 4F 21 23 41 2D 5A E9 7B"));
    // The characters ` and { sit directly beside a and z, and @ and [ beside A and Z, so a range
    // that is one too wide shows here. The byte E0 is a small letter in Latin-1 and must stay too.
    EXPECT_EQ(UpperAscii("azAZ09`{@[\xe0\xff"), "AZAZ09`{@[\xe0\xff");
}

// The rule behind the table: take the first start marker and the first end marker, each searched
// from the beginning, and give the bytes between them if the end marker does not come first.
// Otherwise the result is empty, which a caller cannot tell from a section with empty data.
TEST(ReadImageSection, FindsTheFirstSectionThatCanBeToldApart)
{
    const std::string jpg2 = "JPG2";
    // The row asking for JPG shows the effect of independent searches. The end marker of JPG also
    // matches the first 7 bytes of JPG2's end marker, which lies before JPG's own start marker, so
    // the first end comes before the first start and the section reads as empty.
    const SectionCase cases[] = {
        {"nothing appended", kImage, jpg2, ""},
        {"one section, zero bytes kept", kImage + section(jpg2, std::string("a\0b", 3)), jpg2, std::string("a\0b", 3)},
        {"stored in small letters, read in capitals", kImage + section("jpg2", "pic"), jpg2, "pic"},
        {"stored in capitals, read in mixed case", kImage + section(jpg2, "pic"), "jPg2", "pic"},
        {"two of the same name: the first", kImage + section(jpg2, "first") + section(jpg2, "second"), jpg2, "first"},
        {"other names before it", kImage + section("LOGO", "logo") + section(jpg2, "pic"), jpg2, "pic"},
        {"empty data", kImage + section(jpg2, ""), jpg2, ""},
        {"end marker missing", kImage + SectionStartMarker(jpg2) + "pic", jpg2, ""},
        {"end marker first before the start marker", kImage + SectionEndMarker(jpg2) + section(jpg2, "pic"), jpg2, ""},
        {"start marker without its terminator",
         kImage + SectionStartMarker(jpg2).substr(0, 8) + "pic" + SectionEndMarker(jpg2), jpg2, ""},
        {"start marker at the very end", kImage + SectionStartMarker(jpg2), jpg2, ""},
        {"data holding another start marker",
         kImage + SectionStartMarker(jpg2) + "a" + SectionStartMarker(jpg2) + "b" + SectionEndMarker(jpg2), jpg2,
         "a" + SectionStartMarker(jpg2) + "b"},
        {"a name that begins an earlier section's name reads empty",
         kImage + section(jpg2, "banner") + section("JPG", "later"), "JPG", ""},
        {"the earlier section still reads", kImage + section(jpg2, "banner") + section("JPG", "later"), jpg2, "banner"},
        {"a section whose name extends the one asked for is not it", kImage + section("JPG22", "x"), jpg2, ""},
        {"the image is only a section", section(jpg2, "pic"), jpg2, "pic"},
        {"in front of a trailer", kImage + section(jpg2, "pic") + trailerHolding("\"T\""), jpg2, "pic"},
        // The trailer is text: markers in it are no section, as exebrand reads it.
        {"inside the trailer text", kImage + trailerHolding(section(jpg2, "pic")), jpg2, ""},
        {"ending inside the trailer text",
         kImage + SectionStartMarker(jpg2) + "pic" + trailerHolding(SectionEndMarker(jpg2)), jpg2, ""},
    };
    for (const auto& c : cases) {
        // A non-empty image set by hand is searched as it is; no executable is loaded, so these
        // cases need no fake services.
        OwnImage() = c.image;
        EXPECT_EQ(ReadImageSection(c.name), c.expected) << c.what;
        EXPECT_EQ(OwnImage(), c.image) << c.what << ": reading changes nothing";
    }
    OwnImage().clear();
}

// Removal follows the same search rule as reading but cuts out both markers with the data: for
// "pic" that is 9 + 3 + 8 = 20 bytes. When the section cannot be told apart, the image must come
// back byte for byte, since a wrong cut would destroy other sections.
TEST(RemoveImageSection, RemovesOnlyASectionThatCanBeToldApart)
{
    const std::string jpg2 = "JPG2";
    const std::string trailer = trailerHolding("\"Title\"|\"Caption\"|\"http://x\"\r\n");
    const SectionCase cases[] = {
        {"absent", kImage, jpg2, kImage},
        {"present, what follows moves up", kImage + section(jpg2, "pic") + trailer, "jpg2", kImage + trailer},
        {"two of the same name: the first goes", kImage + section(jpg2, "1") + section(jpg2, "2"), jpg2,
         kImage + section(jpg2, "2")},
        {"empty data", kImage + section(jpg2, "") + "tail", jpg2, kImage + "tail"},
        {"end marker missing", kImage + SectionStartMarker(jpg2) + "pic", jpg2,
         kImage + SectionStartMarker(jpg2) + "pic"},
        {"end marker first before the start marker", kImage + SectionEndMarker(jpg2) + section(jpg2, "pic"), jpg2,
         kImage + SectionEndMarker(jpg2) + section(jpg2, "pic")},
        {"a name that begins an earlier section's name cannot be removed",
         kImage + section(jpg2, "banner") + section("JPG", "later"), "JPG",
         kImage + section(jpg2, "banner") + section("JPG", "later")},
        {"inside the trailer text", kImage + trailerHolding(section(jpg2, "pic")), jpg2,
         kImage + trailerHolding(section(jpg2, "pic"))},
    };
    for (const auto& c : cases) {
        // RemoveImageSection changes the image it is given, so it works on a copy of the table's
        // row.
        std::string image = c.image;
        RemoveImageSection(c.name, image);
        EXPECT_EQ(image, c.expected) << c.what;
    }
}

// Sections are appended to a program: markers in its own ELF contents (here
// planted into the test program's image) are no section, and a search reads
// nothing of the program itself.
TEST(SectionSearch, BeginsBehindTheProgramsOwnElfContents)
{
    // A real ELF file is needed here, and the running test binary is one that is always at hand.
    const std::string program = testkit::readFile("/proc/self/exe");
    // An assertion that ends the test, because the sizes expected below hold only if nothing is
    // appended to the test binary.
    ASSERT_EQ(ElfContentsSize(program), program.size()) << "an unbranded build is ELF contents only";
    const std::string jpg2 = "JPG2";
    std::string planted = program;
    // Overwrites as many bytes as it inserts, so the file's length and the offsets in its headers
    // stay valid. The middle of the file is far from the ELF header at its start.
    planted.replace(program.size() / 2, section(jpg2, "planted").size(), section(jpg2, "planted"));
    const std::string image = planted + section(jpg2, "appended") + trailerHolding("\"T\"");

    OwnImage() = image;
    EXPECT_EQ(ReadImageSection(jpg2), "appended");
    OwnImage().clear();
    std::string removed = image;
    RemoveImageSection(jpg2, removed);
    // The planted section survives although it comes first in the bytes: removal, too, starts its
    // search behind the ELF contents.
    EXPECT_EQ(removed, planted + trailerHolding("\"T\""));
    EXPECT_EQ(ProgramPartSize(image), program.size());

    // What does not read as a whole ELF file counts as appended to, all of it.
    const struct {
        // The header-only row has the 64 bytes of an ELF64 header, whose tables then point past
        // the end. The 32-bit row changes byte 4, the class field, from 2 to 1. In each row the
        // answer is 0, so the search begins at the first byte.
        const char* what;
        std::string image;
    } notElf[] = {
        {"cut short", program.substr(0, program.size() - 1)},
        {"only the header", program.substr(0, 64)},
        {"no ELF file", kImage + section(jpg2, "pic")},
        {"32-bit", std::string(program).replace(4, 1, 1, '\x01')},
    };
    for (const auto& c : notElf)
        EXPECT_EQ(ElfContentsSize(c.image), 0u) << c.what;

    // A program stripped of its section table (offset, entry size and count
    // all zero) still ends where its segments end.
    std::string noSectionTable = program;
    // Each replace puts back as many zero bytes as it takes out, so nothing behind the fields
    // moves.
    noSectionTable.replace(0x28, 8, 8, '\0'); // e_shoff
    noSectionTable.replace(0x3A, 4, 4, '\0'); // e_shentsize, e_shnum
    const size_t segmentsEnd = ElfContentsSize(noSectionTable);
    // More than the 64 header bytes shows that the segments were counted. The result may fall
    // short of the file size, because a section table and sections outside the segments can follow
    // them.
    EXPECT_GT(segmentsEnd, 64u);
    EXPECT_LE(segmentsEnd, program.size());
}

// The one-pass scan must give what two plain searches from the first byte
// give; random images over the markers' own bytes hit every overlap.
TEST(SectionSearch, AgreesWithTwoPlainSearchesFromTheFirstByte)
{
    // A fixed seed gives the same images on every run, so a failing round can be repeated.
    std::mt19937 rng(12345);
    const std::string alphabet = fromHex("53 45 4F 21 23 4A 50 47 32 B6 58");
    // JPG is a prefix of JPG2, which makes their end markers overlap; the empty name leaves
    // markers made of their fixed bytes alone. Each name gets 5000 of the 20000 rounds.
    const std::string names[] = {"JPG2", "JPG", "G", ""};
    for (int round = 0; round < 20000; ++round) {
        const std::string& name = names[round % 4];
        std::string image;
        // Counts pieces, not bytes: each of the 1 to 40 pieces is a single byte or, one time in
        // six, a whole marker. Single bytes alone would hardly ever form a complete marker.
        const size_t length = 1 + rng() % 40; // an empty OwnImage would load the test program
        for (size_t i = 0; i < length; ++i) {
            if (rng() % 6 == 0)
                image += rng() % 2 ? SectionStartMarker(name) : SectionEndMarker(name);
            else
                image += alphabet[rng() % alphabet.size()];
        }
        const std::string start = SectionStartMarker(name);
        const std::string end = SectionEndMarker(name);
        const size_t s = image.find(start);
        const size_t e = image.find(end);

        std::string expectedRead;
        // With name JPG2, a start marker at 5 and three bytes of data, the end marker is at 5 + 9
        // + 3 = 17. Reading gives the 3 bytes from 14, and the removal below erases 17 + 8 - 5 =
        // 20 bytes from 5.
        if (s != std::string::npos && e != std::string::npos && e >= s + start.size())
            expectedRead = image.substr(s + start.size(), e - s - start.size());
        OwnImage() = image;
        // Stops at the first image that disagrees instead of reporting thousands of rounds.
        ASSERT_EQ(ReadImageSection(name), expectedRead) << "name " << name << " image " << image;

        std::string expectedRemoved = image;
        // This condition is looser than the one for reading but picks the same images: the end
        // marker begins with byte 45, which no start marker of these names contains, so it cannot
        // begin inside one.
        if (s != std::string::npos && e != std::string::npos && e > s)
            expectedRemoved.erase(s, e + end.size() - s);
        std::string removed = image;
        RemoveImageSection(name, removed);
        ASSERT_EQ(removed, expectedRemoved) << "name " << name << " image " << image;
    }
    OwnImage().clear();
}

// An empty name leaves the image alone, while empty data still appends both markers, 9 + 8 = 17
// bytes. So a section can exist and yet read as empty.
TEST(AppendImageSection, AppendsMarkersAndDataOrNothingForAnEmptyName)
{
    std::string image = kImage;
    AppendImageSection("", "pic", image);
    EXPECT_EQ(image, kImage);
    AppendImageSection("jpg2", "", image);
    EXPECT_EQ(image, kImage + fromHex("53 4F 21 23 4A 50 47 32 B6 45 4F 21 23 4A 50 47 32"));
}

TEST_F(StoreFixture, ReadingLoadsTheRunningExecutableFirst)
{
    // The constructor has emptied OwnImage(), so the first read must fetch the file through the
    // executable path hook.
    writeFile(exePath, kImage + section("JPG2", "banner"));
    EXPECT_EQ(ReadImageSection("JPG2"), "banner");
    EXPECT_EQ(OwnImage(), kImage + section("JPG2", "banner"));
}

TEST_F(StoreFixture, TheImageIsMappedUntilASectionIsStored)
{
    writeFile(exePath, kImage + section("JPG2", "banner"));
    LoadOwnImage();
    EXPECT_TRUE(OwnImage().isMapped());
    // A swap replaces the file by renaming; the loaded image stays the one that was started.
    writeFile(folder + "/next", "replacement");
    // Renaming over the path gives the name to another file, but the mapping keeps the old file's
    // contents alive.
    fs::rename(folder + "/next", exePath);
    EXPECT_EQ(ReadImageSection("JPG2"), "banner");
    EXPECT_TRUE(OwnImage().isMapped()) << "reading makes no copy";

    // Storing needs bytes it can change, so the image turns into a copy in memory. It is built
    // from the loaded image, not from the file now at the path, which stays untouched.
    StoreImageSection("JPG2", "new");
    EXPECT_FALSE(OwnImage().isMapped());
    EXPECT_EQ(OwnImage(), kImage + section("JPG2", "new"));
    EXPECT_EQ(readFile(exePath), "replacement");

    // An explicit load replaces an image that is already there. A mapping of length zero is an
    // error in mmap, so an empty file has to be handled apart.
    writeFile(exePath, "");
    LoadOwnImage();
    EXPECT_TRUE(OwnImage().empty()) << "an empty file maps to no bytes, without an error";
}

// A mapped image is searched a window at a time, letting go of each window
// passed: markers across a window's border are still found, and the bytes
// read the same afterwards.
TEST_F(StoreFixture, AMappedImageIsSearchedAcrossWindowBordersAndKeepsItsBytes)
{
    constexpr size_t kWindow = 128 * 1024;
    const std::string banner = section("JPG2", "banner");
    for (const size_t border : {kWindow + 1, 3 * kWindow + 1}) {
        // The section has 9 + 6 + 8 = 23 bytes. Moving it back one byte at a time, from starting
        // at the border to ending there, puts the border at every possible place inside both
        // markers and the data.
        for (size_t before = 0; before <= banner.size(); ++before) {
            std::string image(4 * kWindow, 'x');
            image.replace(border - before, banner.size(), banner);
            writeFile(exePath, image);
            // Without emptying the image first, nothing would guarantee that the bytes searched
            // come from the file just written.
            OwnImage().clear();
            LoadOwnImage();
            ASSERT_TRUE(OwnImage().isMapped());
            EXPECT_EQ(ReadImageSection("JPG2"), "banner") << border << " " << before;
            // A plain comparison, since EXPECT_EQ would print both half-megabyte images on
            // failure.
            EXPECT_TRUE(OwnImage() == image) << border << " " << before;
        }
    }
}

TEST_F(StoreFixture, LoadingAMissingExecutableThrows)
{
    fs::remove(exePath);
    EXPECT_THROW(LoadOwnImage(), platform::Error);
    // The failed load left the image empty, so reading tries to load again and reports the same
    // error instead of an empty section.
    EXPECT_THROW(ReadImageSection("JPG2"), platform::Error);
}

TEST_F(StoreFixture, StoringReplacesTheFirstSectionAndAppendsAtTheVeryEnd)
{
    const std::string trailer = "\"T\"\r\n\x09\0\0\0"s;
    writeFile(exePath, kImage + section("JPG2", "old1") + section("JPG2", "old2") + trailer);
    StoreImageSection("jpg2", "new");
    // Only old1 is removed, and the new section goes behind the trailer rather than into the gap.
    // Storing therefore does not make the new data the one that is read while an older section of
    // that name remains.
    EXPECT_EQ(OwnImage(), kImage + section("JPG2", "old2") + trailer + section("JPG2", "new"));
    // The remaining older section is now the first one.
    EXPECT_EQ(ReadImageSection("JPG2"), "old2");
    EXPECT_EQ(readFile(exePath), kImage + section("JPG2", "old1") + section("JPG2", "old2") + trailer)
        << "the running executable is never changed in place";

    // Copies the bytes out, because the view refers to the image that the next call could change.
    const std::string before(OwnImage().view());
    StoreImageSection("", "ignored");
    EXPECT_EQ(OwnImage(), before);
}

TEST_F(StoreFixture, StoringEmptyDataAppendsASectionThatReadsEmpty)
{
    StoreImageSection("JPG2", "");
    EXPECT_EQ(OwnImage(), kImage + section("JPG2", ""));
    EXPECT_EQ(ReadImageSection("JPG2"), "");
}

// Empty data is ignored before the write service is reached, so an existing file is not cut to
// zero length either.
TEST_F(StoreFixture, WritingEmptyDataCreatesNoFile)
{
    WriteBytesToFile("", "new-file.exe");
    WriteBytesToFile("", exePath);
    EXPECT_FALSE(fs::exists(folder + "/new-file.exe"));
    EXPECT_EQ(readFile(exePath), kImage);
    EXPECT_TRUE(fake.written.empty());
}

TEST_F(StoreFixture, WritingPutsARelativeNameBesideTheExecutableAsAProgram)
{
    // Starting in another folder shows that the write itself changes the current directory to the
    // executable's folder. That change lasts after the call and affects later relative paths in
    // the process.
    fs::current_path(dir.path());
    WriteBytesToFile(std::string("a\0b", 3), "copy.exe");
    EXPECT_EQ(readFile(folder + "/copy.exe"), std::string("a\0b", 3));
    EXPECT_EQ(fs::current_path(), fs::path(folder));
    EXPECT_EQ(fake.written, std::vector<std::string>{"copy.exe"});
}

TEST_F(StoreFixture, WriteOwnImageLoadsTheImageWhenEmpty)
{
    WriteOwnImageTo(dir / "copy.exe");
    EXPECT_EQ(readFile(dir / "copy.exe"), kImage);
    // A non-empty image is written as it stands; the second call must not reload the file and lose
    // the change.
    OwnImage() = "changed";
    WriteOwnImageTo(dir / "copy.exe");
    EXPECT_EQ(readFile(dir / "copy.exe"), "changed");
}

TEST_F(StoreFixture, AFailedWriteLeavesTheOldFileAndThrows)
{
    writeFile(dir / "target.exe", "old");
    fake.onWriteFile = [](const std::string& path, const platform::Bytes&, platform::WriteMode) {
        throw platform::Error(platform::SysError{ENOSPC, platform::op::kCreateFile, path});
    };
    EXPECT_THROW(WriteBytesToFile("new", dir / "target.exe"), platform::Error);
    EXPECT_EQ(readFile(dir / "target.exe"), "old");
}

TEST_F(StoreFixture, ReadWholeFileReadsRelativeToTheCurrentDirectory)
{
    writeFile(folder + "/banner.jpg", std::string("\xff\xd8\0\x01", 4));
    // Unlike WriteBytesToFile, reading does not move to the executable's folder, so the test sets
    // the current directory itself.
    fs::current_path(folder);
    EXPECT_EQ(ReadWholeFile("banner.jpg"), std::string("\xff\xd8\0\x01", 4));
    EXPECT_THROW(ReadWholeFile("missing.jpg"), platform::Error);
}

// Unlike WriteOwnImageTo, a restart does not load the image on demand: an empty image means there
// is nothing to store, and the process keeps running.
TEST_F(StoreFixture, RestartWithAnEmptyImageDoesNothingAtAll)
{
    RestartThroughSwap();
    EXPECT_TRUE(fake.written.empty());
    EXPECT_TRUE(fake.started.empty());
    EXPECT_FALSE(fake.quit);
    EXPECT_FALSE(fs::exists(folder + "/temp0a0.exe"));
}

TEST_F(StoreFixture, RestartWritesTheSwapCopyBesideTheExecutableAndPassesOnlyTheBareName)
{
    // The current directory is deliberately not the program's, so the swap copy's path has to come
    // from the executable path.
    fs::current_path(dir.path());
    StoreImageSection("JPG2", "new banner");
    std::vector<platform::WriteMode> modes;
    // Records the mode and then really writes, because the checks below read the file back.
    fake.onWriteFile = [&](const std::string& path, const platform::Bytes& data, platform::WriteMode mode) {
        modes.push_back(mode);
        platform::posixServices().writeFile(path, data, mode);
    };
    RestartThroughSwap();
    // The swap copy is not flushed to disk; the program file it replaces is.
    EXPECT_EQ(modes, std::vector{platform::WriteMode::SwapCopy});
    EXPECT_EQ(readFile(folder + "/temp0a0.exe"), kImage + section("JPG2", "new banner"));
    EXPECT_TRUE(fs::status(folder + "/temp0a0.exe").permissions()
                == fs::status(fs::path("/proc/self/exe")).permissions());
    ASSERT_EQ(fake.started.size(), 1u);
    EXPECT_EQ(fake.started[0].file, folder + "/temp0a0.exe");
    // The name is passed in quotes, 5 + 2 = 7 characters, so that a program name with a space
    // stays one argument. The folder is left out because the swap copy accepts only a bare name.
    EXPECT_EQ(fake.started[0].parameters, "\"X.exe\"");
    EXPECT_EQ(fake.started[0].parameters.size(), 7u);
    EXPECT_TRUE(fake.quit);
    // This process only prepares the swap; replacing the program file is left to the one it
    // starts.
    EXPECT_EQ(readFile(exePath), kImage);
}

TEST_F(StoreFixture, ASwapCopyThatCannotBeWrittenStartsNothing)
{
    OwnImage() = kImage;
    fake.onWriteFile = [](const std::string& path, const platform::Bytes&, platform::WriteMode) {
        throw platform::Error(platform::SysError{EACCES, platform::op::kCreateFile, path});
    };
    EXPECT_THROW(RestartThroughSwap(), platform::Error);
    EXPECT_TRUE(fake.started.empty());
    EXPECT_FALSE(fake.quit);
}

TEST(ScrambleBytes, TwiceGivesTheInputBack)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string once = ScrambleBytes(all);
    EXPECT_EQ(once.size(), all.size());
    EXPECT_NE(once, all);
    // Byte 0 goes in first, so the first byte out is the key itself. The cast is needed where char
    // is signed, since a value above 7F would compare as negative.
    EXPECT_EQ(static_cast<unsigned char>(once[0]), ScrambleKey());
    EXPECT_EQ(ScrambleBytes(once), all);
    EXPECT_EQ(ScrambleBytes(""), "");
}

TEST(BytesToStream, WritesAtTheStartAndRewinds)
{
    // The buffer is handed over unopened, so BytesToStream has to open it. The explicit length 4
    // keeps the zero byte in the data.
    QBuffer fresh;
    BytesToStream(std::string("\xff\xd8\0x", 4), fresh);
    EXPECT_EQ(fresh.pos(), 0);
    EXPECT_EQ(fresh.data(), QByteArray("\xff\xd8\0x", 4));

    // Not shortened: callers pass a new stream.
    QBuffer used;
    used.open(QIODevice::ReadWrite);
    // Leaves the position at 10. The two bytes must still land at the start, and the old bytes
    // from the third on remain.
    used.write("0123456789");
    BytesToStream("ab", used);
    EXPECT_EQ(used.pos(), 0);
    EXPECT_EQ(used.data(), QByteArray("ab23456789"));
}

namespace {

// A tick counter that moves on by `step` at every reading.
struct FakeTicks {
    FakeServices fake;
    uint32_t now;
    uint32_t step;
    int reads = 0;
    // The parameter hides the member of the same name, so the lambda, which captures only this,
    // has to say this->step.
    FakeTicks(uint32_t start, uint32_t step) : now(start), step(step)
    {
        // Hands out the value before moving on, so the first reading is exactly the start value.
        // The unsigned addition wraps to zero past 2^32, as a real 32-bit tick counter does.
        fake.onTickCount = [this] {
            ++reads;
            uint32_t t = now;
            now += this->step;
            return t;
        };
    }
};

} // namespace

// In the normal case the first reading, 1000, sets the deadline to 1010, and ten polls read 1001
// to 1010: 11 readings. Starting at 2^31 - 11, the deadline is 2^31 - 1 and the wait is still
// full; one tick later it reaches 2^31 and a single poll ends it.
TEST(WaitPumpingMessages, PollsUntilTheDeadlineExceptWhenItWrapsOrTurnsNegative)
{
    const uint32_t twoTo31 = 0x80000000u;
    struct Case {
        const char* what;
        uint32_t start;
        uint32_t ms;
        int reads; // the reading for the deadline, then one per poll
    } cases[] = {
        {"normal wait", 1000, 10, 11},
        {"zero", 1000, 0, 2},
        {"deadline just below 2^31", twoTo31 - 11, 10, 11},
        {"tick at 2^31 - 10: deadline negative, returns at once", twoTo31 - 10, 10, 2},
        {"tick above 2^31", twoTo31 + 5, 10, 2},
        {"deadline wrapped past 2^32", 0xFFFFFFFBu, 10, 2},
        {"tick wrapped to zero waits again", 0, 10, 11},
    };
    for (const auto& c : cases) {
        FakeTicks ticks(c.start, 1);
        WaitPumpingMessages(c.ms);
        EXPECT_EQ(ticks.reads, c.reads) << c.what;
    }
}

TEST(WaitPumpingMessages, DispatchesPendingEventsWhileItWaits)
{
    int argc = 1;
    char name[] = "exestore_store_tests";
    char* argv[] = {name, nullptr};
    // Events are dispatched only with an application object. It keeps references to argc and argv,
    // so both are declared before it and outlive it.
    QCoreApplication app(argc, argv);
    FakeTicks ticks(5000, 1);
    bool dispatched = false;
    // A zero timer does not fire here but when events are next processed, which must happen inside
    // the wait.
    QTimer::singleShot(0, &app, [&] { dispatched = true; });
    WaitPumpingMessages(5);
    EXPECT_TRUE(dispatched);
}

TEST(BuiltPrograms, TheTestProgramItselfHasNoBannerSection)
{
    OwnImage().clear();
    EXPECT_EQ(ReadImageSection("JPG2"), "");
    // An empty section alone would also be the result for an image that was never loaded.
    EXPECT_FALSE(OwnImage().empty());
    OwnImage().clear();
}
