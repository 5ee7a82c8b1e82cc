// SPDX-License-Identifier: MIT
// The swap chain with real processes in a temporary folder: swapdemo runs the
// start-up protocol as the programs do, and is killed at every step.

#include "StoreTestSupport.h"
#include "testing/BuiltPrograms.h"

#include "exestore/store/ExeStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <iostream>
#include <set>
#include <spawn.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

using namespace exestore;
using namespace exestore::testsupport;

namespace {

struct ChainFixture : ::testing::Test {
    TempDir dir;
    std::string folder = dir / "My Tools";
    std::string exe = folder + "/X.exe";
    std::string swapCopy = folder + "/temp0a0.exe";
    std::string log = dir / "log";
    std::string oldImage = readFile(testkit::built::swapdemo());
    std::string banner = "banner-v1";
    std::string newImage = oldImage + section("JPG2", ScrambleBytes(banner));

    static void SetUpTestSuite()
    {
        // Orphaned processes of the chain come to us, so each run can wait
        // for all of them.
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    }

    ChainFixture()
    {
        fs::create_directory(folder);
        installProgram(exe);
        writeFile(folder + "/banner.jpg", banner);
    }

    void installProgram(const std::string& path) { testkit::installFile(path, oldImage); }

    // Starts the program in a process group of its own, optionally kills the
    // whole group after `killAfter`, and waits until every process of the
    // chain has ended. Returns the first process's exit status.
    int run(const std::string& program, const std::vector<std::string>& args, const std::string& die = {},
            std::chrono::microseconds killAfter = std::chrono::microseconds(-1))
    {
        std::vector<std::string> env = {"SWAPDEMO_LOG=" + log, "XDG_DATA_HOME=" + dir.file("root")};
        if (!die.empty())
            env.push_back("SWAPDEMO_DIE=" + die);
        for (char** e = environ; *e; ++e)
            if (!std::string(*e).starts_with("SWAPDEMO_") && !std::string(*e).starts_with("XDG_DATA_HOME="))
                env.emplace_back(*e);
        std::vector<char*> envp, argv{const_cast<char*>(program.c_str())};
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> argStore = args;
        for (auto& a : argStore)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
        pid_t pid = 0;
        int rc = posix_spawn(&pid, program.c_str(), nullptr, &attr, argv.data(), envp.data());
        posix_spawnattr_destroy(&attr);
        if (rc != 0) {
            ADD_FAILURE() << "cannot start " << program << ": " << rc;
            return -1;
        }
        if (killAfter.count() >= 0) {
            std::this_thread::sleep_for(killAfter);
            ::kill(-pid, SIGKILL);
        }
        int firstStatus = -1;
        for (;;) {
            int status = 0;
            pid_t ended = ::waitpid(-pid, &status, 0);
            if (ended < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (ended == pid)
                firstStatus = status;
        }
        return firstStatus;
    }

    // What the processes logged; a chain killed early may have logged nothing.
    std::multiset<std::string> logLines()
    {
        std::multiset<std::string> lines;
        std::istringstream in(testkit::fileExists(log) ? readFile(log) : std::string());
        for (std::string line; std::getline(in, line);)
            lines.insert(line);
        fs::remove(log);
        return lines;
    }

    std::vector<std::string> folderContents()
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The folder holds the program under its own name, complete (the old or
    // the new image, byte for byte) and runnable.
    void expectCompleteRunnableProgram(const std::string& context)
    {
        SCOPED_TRACE(context);
        ASSERT_TRUE(fs::exists(exe));
        const std::string image = readFile(exe);
        EXPECT_TRUE(image == oldImage || image == newImage) << "size " << image.size();
        logLines();
        const int status = run(exe, {});
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        const std::string expected = image == newImage ? "X.exe normal " + banner : "X.exe normal ";
        EXPECT_EQ(logLines(), std::multiset<std::string>{expected});
    }
};

} // namespace

TEST_F(ChainFixture, TheWholeChainSwapsInTheNewSectionAndCleansUp)
{
    // The banner's relative name resolves in the program's folder, not in
    // the folder it was started from.
    const int status = run(exe, {"--store", "banner.jpg"});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(logLines(),
              (std::multiset<std::string>{"X.exe store banner.jpg", "temp0a0.exe quit ", "X.exe normal " + banner}));
    EXPECT_EQ(readFile(exe), newImage);
    EXPECT_FALSE(fs::exists(swapCopy));
    EXPECT_EQ(folderContents(), (std::vector<std::string>{"X.exe", "banner.jpg"}));
    EXPECT_EQ(fs::status(exe).permissions(), fs::perms(0755));

    // Storing again replaces the section instead of adding one.
    writeFile(folder + "/banner.jpg", "banner-v2");
    run(exe, {"--store", "banner.jpg"});
    EXPECT_EQ(readFile(exe), oldImage + section("JPG2", ScrambleBytes("banner-v2")));
    EXPECT_FALSE(fs::exists(swapCopy));
}

TEST_F(ChainFixture, AMissingBannerFileIsReportedAndNothingRestarts)
{
    run(exe, {"--store", "missing.jpg"});
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines.begin()->starts_with("X.exe error Cannot open file \"" + folder + "/missing.jpg\"."))
        << *lines.begin();
    EXPECT_EQ(folderContents(), (std::vector<std::string>{"X.exe", "banner.jpg"}));
}

TEST_F(ChainFixture, KillingTheChainAtAnyStepLeavesACompleteProgram)
{
    struct Case {
        const char* die;
        bool newProgram;
        bool swapCopyLeft;
    } cases[] = {
        {"write:temp0a0.exe:before", false, false}, // P1
        {"write:temp0a0.exe:after", false, true},   // P1, before starting P2
        {"start:temp0a0.exe:after", true, false},   // P1, P2 carries on
        {"write:X.exe:before", false, true},        // P2
        {"write:X.exe:after", true, true},          // P2, before starting P3
        {"start:X.exe:after", true, false},         // P2, P3 carries on
        {"delete:temp0a0.exe:before", true, true},  // P3
        {"delete:temp0a0.exe:after", true, false},  // P3
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.die);
        installProgram(exe);
        fs::remove(swapCopy);
        run(exe, {"--store", "banner.jpg"}, c.die);
        EXPECT_EQ(readFile(exe) == newImage, c.newProgram);
        EXPECT_EQ(fs::exists(swapCopy), c.swapCopyLeft);
        expectCompleteRunnableProgram(c.die);
    }
}

TEST_F(ChainFixture, KillingTheWholeChainAtAnyMomentLeavesACompleteProgram)
{
    using std::chrono::microseconds;
    const auto begin = std::chrono::steady_clock::now();
    run(exe, {"--store", "banner.jpg"});
    const auto whole = std::chrono::duration_cast<microseconds>(std::chrono::steady_clock::now() - begin);
    ASSERT_EQ(readFile(exe), newImage);

    std::set<std::pair<bool, bool>> outcomes; // (new program, swap copy left)
    std::string seen;
    const auto killAfter = [&](microseconds after) {
        installProgram(exe);
        fs::remove(swapCopy);
        run(exe, {"--store", "banner.jpg"}, {}, after);
        const bool isNew = readFile(exe) == newImage, left = fs::exists(swapCopy);
        outcomes.insert({isNew, left});
        seen += " " + std::to_string(after.count()) + "us:" + (isNew ? "new" : "old") + (left ? "+swap" : "");
        expectCompleteRunnableProgram("killed after " + std::to_string(after.count()) + " us");
    };
    const auto swapped = [&] { return outcomes.count({true, false}) || outcomes.count({true, true}); };

    // Kills spread over one uninterrupted run and half as far again (a kill
    // after the chain's end is harmless); the first lands before the program
    // has run at all.
    constexpr int steps = 24;
    const auto last = whole * 3 / 2;
    for (int i = 0; i <= steps; ++i)
        killAfter(last * i / steps);
    // On a busy machine the chain may take far longer than the run measured
    // above, so that every kill came before the swap: later kills follow, up
    // to long after any sound chain has ended.
    auto later = last;
    for (int tries = 0; !swapped() && tries < 10; ++tries)
        killAfter(later = std::min<microseconds>(later * 2 + microseconds(1000), std::chrono::seconds(30)));

    RecordProperty("outcomes", seen);
    std::cout << "kills:" << seen << "\n";
    EXPECT_TRUE(outcomes.count({false, false})) << "never killed before the swap copy was written";
    EXPECT_TRUE(swapped()) << "never killed after the swap";
}

TEST_F(ChainFixture, DeltempWithoutASwapCopyStartsNormally)
{
    const int status = run(exe, {"deltemp"});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(logLines(), std::multiset<std::string>{"X.exe normal "});
    EXPECT_EQ(folderContents(), (std::vector<std::string>{"X.exe", "banner.jpg"}));
}

TEST_F(ChainFixture, ASwapCopyGivenAPathOutsideItsFolderChangesNoFile)
{
    installProgram(swapCopy);
    fs::create_directory(dir / "elsewhere");
    writeFile(dir / "elsewhere/victim", "precious");
    for (const std::string& target : std::vector<std::string>{"../elsewhere/victim", dir / "elsewhere/victim", ".."}) {
        SCOPED_TRACE(target);
        run(swapCopy, {target});
        EXPECT_EQ(logLines(), std::multiset<std::string>{"temp0a0.exe normal "});
        EXPECT_EQ(readFile(dir / "elsewhere/victim"), "precious");
        EXPECT_EQ(readFile(exe), oldImage);
        EXPECT_EQ(folderContents(), (std::vector<std::string>{"X.exe", "banner.jpg", "temp0a0.exe"}));
    }
}

TEST_F(ChainFixture, AReadOnlyProgramHasItsBitCleared)
{
    fs::permissions(exe, fs::perms(0555));
    run(exe, {});
    EXPECT_EQ(fs::status(exe).permissions(), fs::perms(0755));
    EXPECT_EQ(logLines(), std::multiset<std::string>{"X.exe normal "});
    EXPECT_FALSE(fs::exists(dir / "root"));
}
