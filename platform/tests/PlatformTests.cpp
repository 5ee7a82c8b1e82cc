#include "platform/LineList.h"
#include "platform/Services.h"
#include "platform/testing/FakeServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace platform;

namespace {

struct TempDir {
    fs::path path;
    TempDir()
    {
        std::string templ = (fs::temp_directory_path() / "platform-XXXXXX").string();
        path = ::mkdtemp(templ.data());
    }
    ~TempDir() { fs::remove_all(path); }
};

std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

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

TEST(LineListFile, EveryLineEndsInCrLfAndExistingFileIsReplaced)
{
    TempDir dir;
    auto file = dir.path / "out.php";
    { std::ofstream(file) << "old content that is longer than the new one"; }
    ::chmod(file.c_str(), 0640);
    writeLineList({"<?php", "", "?>"}, file.string());
    EXPECT_EQ(slurp(file), "<?php\r\n\r\n?>\r\n");
    struct stat st{};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "a replaced file keeps its mode";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1)
        << "no temporary file is left";
}

TEST(LineListFile, FailuresNameTheFileAndTheReasonAndLeaveNoTrace)
{
    TempDir dir;
    auto regular = dir.path / "plain";
    { std::ofstream(regular) << "x"; }

    struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {(dir.path / "missing" / "a.php").string(),
         "Cannot create file \"" + (dir.path / "missing" / "a.php").string() + "\". No such file or directory."},
        {(regular / "a.php").string(),
         "Cannot create file \"" + (regular / "a.php").string() + "\". Not a directory."},
        {"/dev/full", "Cannot create file \"/dev/full\". No space left on device."},
        {dir.path.string(), "Cannot create file \"" + dir.path.string() + "\". Is a directory."},
    };
    for (const auto& c : cases) {
        try {
            writeLineList({"line"}, c.path);
            ADD_FAILURE() << "no error for " << c.path;
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
    EXPECT_EQ(slurp(regular), "x");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(WriteFile, RelativeNamesAreShownAsFullPaths)
{
    TempDir dir;
    auto old = services().currentDirectory();
    services().setCurrentDirectory(dir.path.string());
    try {
        writeLineList({"x"}, "nowhere/file.html");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file \"" + dir.path.string() + "/nowhere/file.html\". No such file or directory.");
    }
    services().setCurrentDirectory(old);
}

TEST(FakeServices, RecordsInsteadOfStartingAndRestoresTheRealOnes)
{
    {
        platform::testing::FakeServices fake;
        EXPECT_EQ(&services(), &fake);
        services().startProgram("temp0a0.exe", "\"X.exe\"");
        services().openInBrowser("http://example.com/");
        services().openInBrowser("javascript:x");
        services().requestQuit();
        EXPECT_EQ(fake.started, (std::vector<platform::testing::StartedProgram>{{"temp0a0.exe", "\"X.exe\""}}));
        EXPECT_EQ(fake.browserAddresses, std::vector<std::string>{"http://example.com/"});
        EXPECT_EQ(fake.refusedBrowserAddresses, std::vector<std::string>{"javascript:x"});
        EXPECT_TRUE(services().quitRequested());
    }
    EXPECT_EQ(&services(), &posixServices());
    EXPECT_FALSE(services().quitRequested());
}

// Tests run as root, whom no permission stops; the write is tried by a child
// process that has become an ordinary user.
TEST(LineListFile, AWriteProtectedDocumentIsNotReplaced)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to become another user";
    const uid_t nobody = 65534;
    TempDir dir;
    auto file = dir.path / "protected.php";
    { std::ofstream(file) << "keep me"; }
    ASSERT_EQ(::chown(dir.path.c_str(), nobody, nobody), 0);
    ASSERT_EQ(::chown(file.c_str(), nobody, nobody), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(3);
        try {
            writeLineList({"new"}, file.string());
            ::_exit(1);
        } catch (const Error& e) {
            ::_exit(std::string(e.what()) ==
                            "Cannot create file \"" + file.string() + "\". Permission denied."
                        ? 0
                        : 2);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: replaced, 2: other message, 3: could not become another user";
    EXPECT_EQ(slurp(file), "keep me");
}
