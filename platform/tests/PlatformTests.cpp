// SPDX-License-Identifier: MIT
#include "platform/Paths.h"
#include "platform/Random.h"
#include "platform/Services.h"
#include "platform/testing/FakeServices.h"
#include "testing/Environment.h"
#include "testing/Files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace platform;

namespace {

using testkit::readFile;
using testkit::TempDir;

} // namespace

// Blanks separate parameters unless they stand between quotes, and the quotes themselves are
// dropped. A quote may open in the middle of a word: ab"c d"e stays one parameter, abc de. Runs of
// blanks and blanks at either end add nothing, yet a bare pair of quotes yields one empty
// parameter, unlike empty input, which yields none.
TEST(SplitParameters, SplitsTheWindowsWay)
{
    struct Case {
        std::string in;
        std::vector<std::string> out;
    } cases[] = {
        {"", {}},
        {"deltemp", {"deltemp"}},
        {"\"X.exe\"", {"X.exe"}},
        {"\"My Tools.exe\"", {"My Tools.exe"}},
        {"-new /tmp/a b/preview.html ", {"-new", "/tmp/a", "b/preview.html"}},
        {"  a   b  ", {"a", "b"}},
        {"\"\"", {""}},
        {"ab\"c d\"e", {"abc de"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitParameters(c.in), c.out) << c.in;
}

TEST(BrowserAddress, OnlyLocalFilesAndWebAddresses)
{
    EXPECT_TRUE(isBrowserAddress("http://example.com/"));
    EXPECT_TRUE(isBrowserAddress("HTTPS://example.com"));
    EXPECT_TRUE(isBrowserAddress("/tmp/preview.html"));
    EXPECT_FALSE(isBrowserAddress(""));
    EXPECT_FALSE(isBrowserAddress("http://"));
    EXPECT_FALSE(isBrowserAddress("javascript:alert(1)"));
    EXPECT_FALSE(isBrowserAddress("--new-window"));
    EXPECT_FALSE(isBrowserAddress("ftp://example.com"));
}

TEST(WriteFile, RelativeNamesAreShownAsFullPaths)
{
    TempDir dir;
    // The current directory belongs to the whole process, so it is remembered here and put back at
    // the end. ADD_FAILURE does not leave the test, so the restoring line is also reached when no
    // error comes.
    auto old = services().currentDirectory();
    services().setCurrentDirectory(dir.path().string());
    try {
        services().writeFile("nowhere/file.html", {'x'});
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file \"" + dir.path().string() + "/nowhere/file.html\". No such file or directory.");
    }
    services().setCurrentDirectory(old);
}

TEST(FakeServices, RecordsInsteadOfStartingAndRestoresTheRealOnes)
{
    {
        // While this object lives, services() returns it; the inner block exists to end its life
        // before the last two checks.
        platform::testing::FakeServices fake;
        EXPECT_EQ(&services(), &fake);
        services().startProgram("temp0a0.exe", "\"X.exe\"");
        services().openInBrowser("http://example.com/");
        // A refused address throws and is still recorded, in a list apart from the opened ones.
        EXPECT_THROW(services().openInBrowser("javascript:x"), Error);
        services().requestQuit();
        EXPECT_EQ(fake.started, (std::vector<platform::testing::StartedProgram>{{"temp0a0.exe", "\"X.exe\""}}));
        EXPECT_EQ(fake.browserAddresses, std::vector<std::string>{"http://example.com/"});
        EXPECT_EQ(fake.refusedBrowserAddresses, std::vector<std::string>{"javascript:x"});
        EXPECT_TRUE(services().quitRequested());
    }
    EXPECT_EQ(&services(), &posixServices());
    // The quit request was made on the fake, so the real services must know nothing of it.
    EXPECT_FALSE(services().quitRequested());
}

using testkit::ScopedEnvironment;

TEST(UserDataRoot, NeverASharedFolder)
{
    // Copied into a string at once, because getpwuid returns a record that a later call may
    // overwrite.
    const std::string passwdHome = ::getpwuid(::geteuid())->pw_dir;
    // An empty optional stands for a variable that is not set. XDG_DATA_HOME wins when it is an
    // absolute path; otherwise HOME with "/.local/share" is used, and a HOME that is unset, empty
    // or relative gives way to the password database. The trailing slash of "/home/me/" must not
    // end up doubled.
    struct Case {
        std::optional<std::string> xdg, home;
        std::string root;
    } cases[] = {
        {"/data/me", "/home/me", "/data/me"},
        {std::nullopt, "/home/me", "/home/me/.local/share"},
        {"relative/data", "/home/me", "/home/me/.local/share"}, // relative values are ignored
        {"", "/home/me/", "/home/me/.local/share"},
        // Without HOME, the home of the password database; never /tmp.
        {std::nullopt, std::nullopt, passwdHome + "/.local/share"},
        {std::nullopt, "", passwdHome + "/.local/share"},
        {std::nullopt, "tmp", passwdHome + "/.local/share"},
    };
    for (const auto& c : cases) {
        ScopedEnvironment env;
        // The tests' own root is the test hooks' business: the platform layer
        // of a shipped program never reads it.
        env.set("SITEKIT_USER_ROOT", "/tests/own/root");
        env.set("XDG_DATA_HOME", c.xdg);
        env.set("HOME", c.home);
        EXPECT_EQ(posixServices().userDataRoot(), c.root) << c.xdg.value_or("-") << " " << c.home.value_or("-");
    }
}

TEST(FileModes, ReadOnlyMeansEveryWriteBitClearAndOwnershipNamesWhoMayChangeIt)
{
    TempDir dir;
    auto file = dir / "f";
    {
        testkit::writeFile(file, "x");
    }
    // One write bit anywhere is enough to make a file not read-only. In 0575 the owner may not
    // write but the group may, so the answer is false; 0555 and 0444 have no write bit at all.
    for (auto [mode, readOnly] : {std::pair{0555, true}, {0444, true}, {0755, false}, {0575, false}, {0200, false}}) {
        ::chmod(file.c_str(), static_cast<mode_t>(mode));
        // The same answers are expected when the tests run as root, so they must come from the
        // mode bits and not from asking whether this process could write.
        EXPECT_EQ(posixServices().isReadOnly(file.string()), readOnly) << std::oct << mode;
    }

    auto& sys = posixServices();
    EXPECT_EQ(sys.ownershipOf((dir / "missing").string(), false), Ownership::Missing);
    ::chmod(file.c_str(), 0755);
    // With 0755 only the owner can write, which makes the file Private; a write bit for the group
    // (0775) or for others (0757) makes it Shared.
    EXPECT_EQ(sys.ownershipOf(file.string(), false), Ownership::Private);
    ::chmod(file.c_str(), 0775);
    EXPECT_EQ(sys.ownershipOf(file.string(), false), Ownership::Shared);
    ::chmod(file.c_str(), 0757);
    EXPECT_EQ(sys.ownershipOf(file.string(), false), Ownership::Shared);
    auto link = dir / "link";
    fs::create_symlink(file, link);
    EXPECT_EQ(sys.ownershipOf(link.string(), false), Ownership::Link);
    // The second argument tells whether a link is followed. Without it the link itself is
    // reported; with it the answer is about the target, which still has mode 0757 from above.
    EXPECT_EQ(sys.ownershipOf(link.string(), true), Ownership::Shared);
    // Only root can give a file to another user, so Foreign is checked just then. The mode goes
    // back to 0755, so the answer rests on the owner and not on a write bit for group or others.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
        ::chmod(file.c_str(), 0755);
        EXPECT_EQ(sys.ownershipOf(file.string(), false), Ownership::Foreign);
    }
    // The link and its target count as one file, so sameFile compares what the paths lead to and
    // not their text.
    EXPECT_TRUE(sys.sameFile(link.string(), file.string()));
    EXPECT_FALSE(sys.sameFile(link.string(), dir.path().string()));
}

// A pipe without a writer would block open() for good; /dev/zero never ends.
TEST(ReadFile, OnlyRegularFilesUpToTheLimitAndNothingWaits)
{
    TempDir dir;
    auto fifo = dir / "pic.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto big = dir / "big.jpg";
    {
        // One byte more than the 2048 allowed below. The same file is read whole with a limit of
        // 2049, which shows that a file of exactly the limit is accepted.
        testkit::writeFile(big, std::string(2049, 'x'));
    }
    ::alarm(20); // a hang ends the test program instead of the whole run
    // A pipe and a device are refused for not being regular files, whatever the limit, while a
    // directory gets the system's own wording. The size message states the limit, 2048 bytes as 2
    // KiB, and not the size of the file.
    struct Case {
        std::string path;
        std::size_t limit;
        std::string message;
    } cases[] = {
        {fifo.string(), kAnySize, "Cannot open file \"" + fifo.string() + "\". It is not a regular file."},
        {"/dev/zero", 16 << 20, "Cannot open file \"/dev/zero\". It is not a regular file."},
        {dir.path().string(), kAnySize, "Cannot open file \"" + dir.path().string() + "\". Is a directory."},
        {big.string(), 2048, "The file \"" + big.string() + "\" is too large: it holds more than 2 KiB."},
    };
    for (const auto& c : cases) {
        try {
            posixServices().readFile(c.path, c.limit);
            ADD_FAILURE() << "read " << c.path;
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
    EXPECT_EQ(posixServices().readFile(big.string(), 2049).size(), 2049u);
    ::alarm(0);
}

// Every call that fails throws the system's refusal: its errno, what was
// tried and on which path, and the text a user reads. What counts as done
// (a missing file deleted, a missing folder removed) does not throw.
TEST(Failures, AFailedCallThrowsTheSystemsRefusalAndItsText)
{
    TempDir dir;
    const std::string folder = (dir / "full").string();
    fs::create_directory(folder);
    // Puts something into the folder, so that removing it further down has to remove its contents
    // as well.
    testkit::writeFile(dir / "full/file", "x");
    const std::string plain = (dir / "plain.txt").string();
    testkit::writeFile(plain, "not a program");
    const std::string missing = (dir / "missing").string();
    auto& sys = posixServices();
    // The calls capture the paths above by reference and run later, in the loop, so those strings
    // must outlive the table.
    struct Case {
        std::function<void()> call;
        SysError refusal;
        std::string message;
    } cases[] = {
        {[&] { sys.readFile(missing); },
         {ENOENT, op::kOpenFile, missing},
         "Cannot open file \"" + missing + "\". No such file or directory."},
        {[&] { sys.deleteFile(folder); },
         {EISDIR, op::kDeleteFile, folder},
         "Cannot delete file \"" + folder + "\". Is a directory."},
        {[&] { sys.createDirectory(folder); },
         {EEXIST, op::kCreateFile, folder},
         "Cannot create file \"" + folder + "\". File exists."},
        {[&] { sys.setCurrentDirectory(missing); },
         {ENOENT, op::kChangeFolder, missing},
         "Cannot change to folder \"" + missing + "\". No such file or directory."},
        {[&] { sys.startProgram(missing, ""); },
         {ENOENT, op::kStartProgram, missing},
         "Cannot start program \"" + missing + "\". No such file or directory."},
        {[&] { sys.startCompanion({"sitekit-no-such-program"}, (dir / "log").string()); },
         {ENOENT, op::kStartProgram, "sitekit-no-such-program"},
         "Cannot start program \"sitekit-no-such-program\". No such file or directory."},
        // The program is found but cannot run: the child's errno comes back.
        {[&] { sys.startCompanion({plain}, (dir / "log").string()); },
         {EACCES, op::kStartProgram, plain},
         "Cannot start program \"" + plain + "\". Permission denied."},
        {[&] { sys.startCompanion({"/bin/true"}, missing + "/log"); },
         {ENOENT, op::kCreateFile, missing + "/log"},
         "Cannot create file \"" + missing + "/log\". No such file or directory."},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.message;
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), c.message);
            // An ASSERT and not an EXPECT, because the next line dereferences the pointer; on null
            // the test ends here.
            ASSERT_NE(e.system(), nullptr) << c.message;
            EXPECT_EQ(*e.system(), c.refusal);
        }
    }
    EXPECT_NO_THROW(sys.deleteFile(missing));
    EXPECT_NO_THROW(sys.removeFolder(missing));
    // The folder still holds a file, so removeFolder must empty it first; the check below confirms
    // that it is gone.
    EXPECT_NO_THROW(sys.removeFolder(folder));
    EXPECT_FALSE(fs::exists(folder));
    // An Error made from text alone carries no system refusal, so callers must test system() for
    // null before using it.
    EXPECT_EQ(Error("a refusal of the program's own").system(), nullptr);
    EXPECT_TRUE(succeeded([] {}));
    // The parent folder is missing, so createDirectory throws, and succeeded() turns that into
    // false.
    EXPECT_FALSE(succeeded([&] { sys.createDirectory(missing + "/deeper"); }));
}

TEST(WriteFile, AProgramImageReplacesALinkAndADocumentFollowsIt)
{
    TempDir dir;
    auto elsewhere = dir / "elsewhere";
    {
        testkit::writeFile(elsewhere, "precious");
    }
    auto exeLink = dir / "temp0a0.exe";
    for (const auto mode : {WriteMode::Executable, WriteMode::SwapCopy}) {
        // The first pass leaves a regular file under this name, so it is removed before the link
        // can be made again for the second mode.
        fs::remove(exeLink);
        fs::create_symlink(elsewhere, exeLink);
        posixServices().writeFile(exeLink.string(), "image", mode);
        EXPECT_FALSE(fs::is_symlink(exeLink)) << "the link itself is replaced";
        EXPECT_EQ(readFile(exeLink), "image");
        EXPECT_EQ(readFile(elsewhere), "precious");
        // A program image gets the permissions of the running test program itself; status()
        // follows /proc/self/exe to that file.
        EXPECT_EQ(fs::status(exeLink).permissions(), fs::status("/proc/self/exe").permissions());
    }

    // A user who keeps a document as a link (into a web folder, say) gets the
    // linked file updated, and the link stays.
    auto docLink = dir / "contact.php";
    fs::create_symlink(elsewhere, docLink);
    posixServices().writeFile(docLink.string(), "script", WriteMode::Document);
    EXPECT_TRUE(fs::is_symlink(docLink));
    EXPECT_EQ(readFile(elsewhere), "script");

    // So does a link to a file not made yet, relative or through another
    // link; a chain that never ends is refused and stays.
    fs::create_directory(dir / "site");
    // A relative target counts from the folder of the link and not from the current directory, so
    // this one means site/new.php under the temporary folder.
    fs::create_symlink("site/new.php", dir / "relative.php");
    fs::create_symlink(dir / "relative.php", dir / "chained.php");
    // Two links that point at each other, so following them never arrives at a file.
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    // The write goes from chained.php to relative.php and on to site/new.php, which is created
    // only now; both links must survive it.
    posixServices().writeFile((dir / "chained.php").string(), "new", WriteMode::Document);
    EXPECT_TRUE(fs::is_symlink(dir / "chained.php"));
    EXPECT_TRUE(fs::is_symlink(dir / "relative.php"));
    EXPECT_EQ(readFile(dir / "site/new.php"), "new");
    EXPECT_THROW(posixServices().writeFile((dir / "loop-a").string(), "x", WriteMode::Document), Error);
    EXPECT_TRUE(fs::is_symlink(dir / "loop-a"));

    // A file that holds a password is the owner's alone, new or replacing
    // one that others could read, and through a link too.
    fs::permissions(elsewhere,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    posixServices().writeFile(docLink.string(), "secret", WriteMode::Secret);
    EXPECT_TRUE(fs::is_symlink(docLink));
    EXPECT_EQ(readFile(elsewhere), "secret");
    // The file was readable by group and others just before (0644) and must now be 0600, so
    // replacing a file with a secret may not keep its old mode.
    EXPECT_EQ(fs::status(elsewhere).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    posixServices().writeFile((dir / "new-secret").string(), "secret", WriteMode::Secret);
    EXPECT_EQ(fs::status(dir / "new-secret").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(WriteFile, NothingButARegularFileIsReplacedByAProgramAndAPipeIsNeverWaitedFor)
{
    TempDir dir;
    auto fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ::alarm(20);
    // Opening a pipe for writing can block until a reader comes. The alarm set above ends the
    // program in that case, and each mode must throw and leave the pipe in place.
    for (auto mode : {WriteMode::Executable, WriteMode::SwapCopy, WriteMode::Document}) {
        EXPECT_THROW(posixServices().writeFile(fifo.string(), "x", mode), Error);
        EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
    }
    ::alarm(0);
    try {
        // The loop has already shown that this call throws; it is repeated to compare the text of
        // the message.
        posixServices().writeFile(fifo.string(), "x", WriteMode::Executable);
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file \"" + fifo.string() + "\". Something other than a regular file is in its place.");
    }
    // A device a user picks on purpose is still written.
    EXPECT_NO_THROW(posixServices().writeFile("/dev/null", "x", WriteMode::Document));
    // The pipe must be the one entry in the folder, so a refused write may leave no temporary file
    // behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(RandomBytes, AsManyAsAskedAndNewEachTime)
{
    const Bytes first = randomBytes(32), second = randomBytes(32);
    EXPECT_EQ(first.size(), 32u);
    // Two draws of 32 bytes agree by chance about once in 2^256, so an equal pair means the source
    // repeats itself.
    EXPECT_NE(first, second);
    // Catches a buffer that was sized but never filled.
    EXPECT_NE(first, Bytes(32, '\0'));
    EXPECT_EQ(randomBytes(0), Bytes());
}
