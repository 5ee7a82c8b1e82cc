// SPDX-License-Identifier: MIT
#include "testing/Files.h"
#include "text/LineList.h"
#include "text/TextTemplate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace sitekit::text;
using platform::Error;
using testkit::readFile;
using testkit::TempDir;

// Checks template expansion in memory, then the writing of line lists against real files in
// temporary directories. The file tests compare exact bytes, modes and error texts, and count
// directory entries so that a leftover file shows. The last test forks, and its child reports to
// the parent through the exit status alone.
TEST(TextTemplate, MarksTakeTheirValuesAsGivenAndTabMarksOnlyInTheTemplate)
{
    constexpr std::string_view text = R"~(
⇥a ⟦One⟧ b ⟦Two⟧⟦One⟧

 ⟦Two⟧⇥
)~";
    // The value of Two holds a mark and a tab mark and comes out unchanged, while the ⇥ behind it
    // in the template becomes a tab.
    EXPECT_EQ(expandTemplate(text, {{"One", "1"}, {"Two", "⟦One⟧⇥"}}), (LineList{"\ta 1 b ⟦One⟧⇥1", "", " ⟦One⟧⇥\t"}));

    LineList lines{"first"};
    // Without its two outer line feeds this text is empty, which still counts as one row, so one
    // empty line is appended.
    appendTemplate(lines, "\n\n");
    appendTemplate(lines, "\nlast\n");
    EXPECT_EQ(lines, (LineList{"first", "", "last"}));

    // In order: a name without a value, a mark not closed in its row, no opening line feed, and a
    // text too short to have both line feeds.
    for (std::string_view broken : {"\n⟦Unknown⟧\n", "\nopen ⟦One\n", "no line of its own\n", "\n"})
        EXPECT_THROW(expandTemplate(broken, {{"One", "1"}}), std::logic_error) << broken;
}

TEST(LineListFile, EveryLineEndsInCrLfAndExistingFileIsReplaced)
{
    TempDir dir;
    auto file = dir / "out.php";
    {
        testkit::writeFile(file, "old content that is longer than the new one");
    }
    ::chmod(file.c_str(), 0640);
    writeLineList({"<?php", "", "?>"}, file.string());
    EXPECT_EQ(readFile(file), "<?php\r\n\r\n?>\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "a replaced file keeps its mode";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
        << "no temporary file is left";
}

TEST(LineListFile, FailuresNameTheFileAndTheReasonAndLeaveNoTrace)
{
    TempDir dir;
    auto regular = dir / "plain";
    {
        testkit::writeFile(regular, "x");
    }

    // The path fails in a different way each time: no parent directory, a regular file used as a
    // directory, a device whose writes report a full disk, and a directory as the target.
    struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {(dir / "missing" / "a.php").string(),
         "Cannot create file \"" + (dir / "missing" / "a.php").string() + "\". No such file or directory."},
        {(regular / "a.php").string(), "Cannot create file \"" + (regular / "a.php").string() + "\". Not a directory."},
        {"/dev/full", "Cannot create file \"/dev/full\". No space left on device."},
        {dir.path().string(), "Cannot create file \"" + dir.path().string() + "\". Is a directory."},
    };
    for (const auto& c : cases) {
        try {
            writeLineList({"line"}, c.path);
            ADD_FAILURE() << "no error for " << c.path;
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
    EXPECT_EQ(readFile(regular), "x");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// Tests run as root, whom no permission stops; the write is tried by a child
// process that has become an ordinary user.
TEST(LineListFile, AWriteProtectedDocumentIsNotReplaced)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to become another user";
    const uid_t nobody = 65534;
    TempDir dir;
    auto file = dir / "protected.php";
    {
        testkit::writeFile(file, "keep me");
    }
    // Owning the directory, the child could replace the file by renaming another over it, so only
    // the file's read-only mode speaks against the write.
    ASSERT_EQ(::chown(dir.path().c_str(), nobody, nobody), 0);
    ASSERT_EQ(::chown(file.c_str(), nobody, nobody), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child ends with _exit, which runs no destructors or exit handlers, so it does not carry
    // on as a second copy of the test run.
    if (child == 0) {
        // The group goes first: once the user is no longer root, the process may not change its
        // group.
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(3);
        try {
            writeLineList({"new"}, file.string());
            ::_exit(1);
        } catch (const Error& e) {
            ::_exit(std::string(e.what()) == "Cannot create file \"" + file.string() + "\". Permission denied." ? 0
                                                                                                                : 2);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: replaced, 2: other message, 3: could not become another user";
    EXPECT_EQ(readFile(file), "keep me");
}
