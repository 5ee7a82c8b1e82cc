// SPDX-License-Identifier: MIT
#include "StoreTestSupport.h"

#include "exestore/store/ExeStore.h"
#include "exestore/store/StartupProtocol.h"
#include "platform/testing/FakeServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace exestore;
using namespace exestore::testsupport;
using platform::testing::FakeServices;
using platform::testing::StartedProgram;

namespace {

// Another chain under way in the folder: it holds the folder's lock through
// an open file description of its own.
struct ChainHoldingTheFolder {
    int fd;
    // Locks the folder itself, without a lock file. A flock lock belongs to the open file
    // description, so this separate open conflicts with the protocol's own even inside one
    // process.
    explicit ChainHoldingTheFolder(const std::string& folder) : fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY))
    {
        // LOCK_NB makes a lock that is already taken fail the check at once instead of hanging the
        // test.
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    }
    // Closing the only descriptor of this open file description releases the lock, so the chain
    // ends with the object's scope.
    ~ChainHoldingTheFolder() { ::close(fd); }
    // A copy would close the same descriptor a second time and could hit one opened since.
    ChainHoldingTheFolder(const ChainHoldingTheFolder&) = delete;
    ChainHoldingTheFolder& operator=(const ChainHoldingTheFolder&) = delete;
};

// A program folder with the executable X.exe, a per-user root that does not
// exist yet, read-only state simulated (the tests run as root, who may write
// anything) and a tick counter that moves on quickly.
struct ProtocolFixture : ::testing::Test {
    // Declared first and so destroyed last, after the temporary folder, which the protocol makes
    // the current directory.
    KeepCurrentDirectory keepCwd;
    TempDir dir;
    std::string folder = dir / "My Tools";
    std::string exe = folder + "/X.exe";
    std::string swapCopy = folder + "/temp0a0.exe";
    std::string root = dir / "home/.local/share";
    // What the fake reports as the running executable. A test plays another process of the chain
    // by pointing it at another file.
    std::string running = exe;
    FakeServices fake;

    std::set<std::string> readOnly;      // read-only files
    // Counts only together with readOnly: a file listed here alone is reported as writable, so
    // tests set both.
    std::set<std::string> keepsReadOnly; // ... whose bit cannot be cleared
    std::set<std::string> undeletable;
    uint32_t tick = 1000;

    // Deletes the file as the system would, unless the test keeps it.
    bool deletes(const std::string& p)
    {
        return !undeletable.count(p) && !readOnly.count(p)
            && platform::succeeded([&] { platform::posixServices().deleteFile(p); });
    }

    ProtocolFixture()
    {
        fs::create_directory(folder);
        writeFile(exe, "X image");
        fake.onExecutablePath = [this] { return running; };
        fake.userRoot = root;
        fake.onTickCount = [this] { return tick += 5; };
        fake.onIsReadOnly = [this](const std::string& p) { return readOnly.count(p) > 0; };
        fake.onClearReadOnly = [this](const std::string& p) {
            if (!keepsReadOnly.count(p))
                readOnly.erase(p);
            return !readOnly.count(p);
        };
        fake.onDeleteFile = [this](const std::string& p) { return deletes(p); };
        OwnImage().clear();
    }
    ~ProtocolFixture() override { OwnImage().clear(); }

    // The copy gets a folder named after the program. A program running as temp0a0.exe has its
    // copy at temp0a0.exe/temp0a0.exe instead.
    std::string driveCopy() const { return root + "/X.exe/X.exe"; }

    // Runs as the swap copy, which holds the new image.
    void runAsSwapCopy(const std::string& fileName = "temp0a0.exe")
    {
        // Only sets the scene; the protocol starts with the run() that follows.
        running = folder + "/" + fileName;
        writeFile(running, "new image");
    }

    // Drops the returned message. Tests that check it call RunStartupProtocol directly.
    void run(std::vector<std::string> arguments) { RunStartupProtocol(arguments); }

    // Looks at the calls the fake recorded, not at the files. The records add up over a whole
    // test, so a test that expects some calls earlier has to clear them before using this.
    void expectNothingChanged()
    {
        EXPECT_TRUE(fake.started.empty());
        EXPECT_TRUE(fake.written.empty());
        EXPECT_TRUE(fake.deleted.empty());
        EXPECT_FALSE(fake.quit);
    }
};

} // namespace

// The arguments come close to the clean-up call without being it: none at all, a picture, the word
// in capitals, and the word in second place.
TEST_F(ProtocolFixture, APlainStartOnlySetsTheCurrentDirectory)
{
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"banner.jpg"}, {"DELTEMP"}, {"x", "deltemp"}}) {
        fs::current_path(dir.path());
        // With the folder locked, the normal start skips its own removal of leftovers. Without the
        // lock it would delete the swap copy, and the check below could not tell that from the
        // deltemp case.
        ChainHoldingTheFolder chain(folder);
        writeFile(swapCopy, "another chain's");
        run(args);
        EXPECT_EQ(fs::current_path(), fs::path(folder));
        expectNothingChanged();
        EXPECT_TRUE(fs::exists(swapCopy)) << "only the exact first argument deltemp cleans up";
        fs::remove(swapCopy);
    }
}

// What a killed chain leaves behind goes at the next normal start, unless a
// chain is under way in the folder; nothing else is touched.
TEST_F(ProtocolFixture, ANormalStartRemovesWhatAKilledChainLeftWhenNoChainHoldsTheFolder)
{
    // Temporary files are recognized by their full shape: a dot, the name of the swap copy or of
    // this program, a dot and exactly six characters. The kept names miss it by one detail each,
    // such as three or seven characters, another program's name, or capitals.
    const std::vector<std::string> stale = {"temp0a0.exe", ".temp0a0.exe.a1B2c3", ".X.exe.Zz09xY"};
    const std::vector<std::string> kept = {"X.exe",          "TEMP0A0.EXE",   ".temp0a0.exe.abc",
                                           ".X.exe.abcdefg", ".other.abcdef", "notes.txt"};
    for (const bool chainUnderWay : {true, false}) {
        for (const auto& name : stale)
            writeFile(folder + "/" + name, "left");
        for (const auto& name : kept)
            if (name != "X.exe")
                writeFile(folder + "/" + name, "mine");
        // Holds the lock in the first pass only and releases it at the end of that pass. The same
        // folder then serves for the second, where the leftovers must go.
        std::optional<ChainHoldingTheFolder> chain;
        if (chainUnderWay)
            chain.emplace(folder);
        run({});
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        std::set<std::string> expected(kept.begin(), kept.end());
        if (chainUnderWay)
            expected.insert(stale.begin(), stale.end());
        EXPECT_EQ(names, expected) << (chainUnderWay ? "chain under way" : "no chain");
        EXPECT_FALSE(fake.quit);
    }
}

// An installed program (marked by the install beside its folder) is never
// rewritten and writes or deletes nothing beside itself, read-only or not.
TEST_F(ProtocolFixture, I_AnInstalledProgramRunsInPlaceAndTouchesNothingBesideItself)
{
    // The marker is looked up from the folder beside the program's own: for "My Tools/X.exe" it is
    // share/sitekit/installed next to "My Tools".
    fs::create_directories(dir / "share/sitekit");
    writeFile(dir / "share/sitekit/installed", "mark");
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"banner.jpg"}, {"deltemp"}}) {
        for (const bool readOnlyFile : {false, true}) {
            writeFile(swapCopy, "left by a killed chain");
            readOnly = keepsReadOnly = {};
            if (readOnlyFile)
                readOnly = keepsReadOnly = {exe};
            run(args);
            expectNothingChanged();
            // Even with deltemp the swap copy stays, because an installed program takes no part in
            // the swap at all.
            EXPECT_TRUE(fs::exists(swapCopy));
            EXPECT_FALSE(fs::exists(root)) << "no copy is made at a start";
        }
    }
    // Run as the swap copy, it replaces nothing either.
    writeFile(folder + "/temp0a0.exe", "new image");
    // The installed state belongs to the folder, so it also holds for a process running as the
    // swap copy: the valid target X.exe is left as it is.
    running = swapCopy;
    run({"X.exe"});
    expectNothingChanged();
    EXPECT_EQ(readFile(exe), "X image");
}

// Once the user has stored a banner, which goes to their own copy, a start
// without arguments runs that copy; a start with a picture runs in place.
TEST_F(ProtocolFixture, I_AnInstalledProgramStoresInTheUsersCopyAndRunsItFromThenOn)
{
    fs::create_directories(dir / "share/sitekit");
    writeFile(dir / "share/sitekit/installed", "mark");
    run({"banner.jpg"});
    // Storing makes the copy and its folders but starts nothing; the path is returned so that the
    // caller can.
    EXPECT_EQ(StoreSectionInUsersCopy("JPG2", "banner"), driveCopy());
    EXPECT_EQ(readFile(driveCopy()), "X image" + section("JPG2", "banner"));
    EXPECT_EQ(readFile(exe), "X image");
    // Mode 0700 shuts out group and others, which the later check of the folder depends on.
    EXPECT_EQ(fs::status(root + "/X.exe").permissions(), fs::perms(0700));

    // The copy already holds a JPG2 section. Adding a second one would leave the older one first,
    // and reading gives the first.
    EXPECT_EQ(StoreSectionInUsersCopy("JPG2", "another"), driveCopy());
    EXPECT_EQ(readFile(driveCopy()), "X image" + section("JPG2", "another")) << "the section is replaced";

    // Clears the writes of the two stores, so the checks below see only what the starts do.
    fake.written.clear();
    // A picture argument is not handed to the copy, so this start has to stay in the installed
    // program even though a copy exists.
    run({"another.jpg"});
    expectNothingChanged();
    run({});
    EXPECT_EQ(fake.started, (std::vector<StartedProgram>{{driveCopy(), ""}}));
    EXPECT_TRUE(fake.quit);
    EXPECT_TRUE(fake.written.empty()) << "the copy is this program already";
    EXPECT_EQ(readFile(exe), "X image");
}

TEST_F(ProtocolFixture, R1_AReadOnlyBitThatCanBeClearedIsClearedAndTheStartGoesOn)
{
    readOnly = {exe};
    run({});
    // Once the bit can be cleared no per-user copy is needed, so the program goes on in place and
    // starts nothing.
    EXPECT_TRUE(readOnly.empty());
    expectNothingChanged();
}

TEST_F(ProtocolFixture, R1_WithTheRealFileMode)
{
    // Without the two hooks the file's real mode decides. The test looks at permission bits, not
    // at whether a write would succeed, because root may write to a 0555 file anyway.
    fake.onIsReadOnly = nullptr;
    fake.onClearReadOnly = nullptr;
    fs::permissions(exe, fs::perms(0555));
    run({});
    // Only the owner's write bit is added; group and others do not gain write access.
    EXPECT_EQ(fs::status(exe).permissions(), fs::perms(0755));
    EXPECT_FALSE(fake.quit);
}

TEST_F(ProtocolFixture, R2_AnExistingUserCopyOfThisProgramIsStartedWithoutArgumentsAndNotRewritten)
{
    readOnly = keepsReadOnly = {exe};
    fs::create_directories(root + "/X.exe");
    // The same program, with the user's banner stored in it.
    const std::string copy = "X image" + section("JPG2", "user banner");
    // The copy differs from the running file only by the appended section. Comparing whole files
    // would take it for another build and write it again.
    writeFile(driveCopy(), copy);
    run({"banner.jpg"});
    // The copy is started with empty parameters: banner.jpg is not passed on.
    EXPECT_EQ(fake.started, (std::vector<StartedProgram>{{driveCopy(), ""}}));
    EXPECT_TRUE(fake.quit);
    EXPECT_TRUE(fake.written.empty());
    EXPECT_EQ(readFile(driveCopy()), copy);
}

// An upgrade (or a return to an older build) of a read-only installed program:
// its per-user copy becomes this program, and keeps what the user stored.
TEST_F(ProtocolFixture, R2_AUserCopyOfAnotherBuildBecomesThisProgramKeepingItsBannerAndTrailer)
{
    // The second piece is built with an explicit length, since its zero bytes would end a plain
    // literal.
    const std::string trailer = "\"Acme\"\r\n" + std::string("\x0c\0\0\0", 4);
    struct Case {
        std::string running, oldCopy, newCopy;
    } cases[] = {
        {"new build", "old build" + section("JPG2", "mine") + trailer, "new build" + section("JPG2", "mine") + trailer},
        {"old build", "new build" + section("JPG2", "mine"), "old build" + section("JPG2", "mine")},
        {"new build", "old build" + trailer, "new build" + trailer},
        // What the running program has appended (its distributor's banner) does not go in.
        {"new build" + section("JPG2", "theirs") + trailer, "old build", "new build"},
    };
    for (const auto& c : cases) {
        // Each case changes the running program's own file, which plays the newly installed build,
        // and then the copy it finds.
        writeFile(exe, c.running);
        readOnly = keepsReadOnly = {exe};
        fs::create_directories(root + "/X.exe");
        writeFile(driveCopy(), c.oldCopy);
        fake.started.clear();
        run({});
        EXPECT_EQ(readFile(driveCopy()), c.newCopy) << c.running;
        EXPECT_EQ(fake.started, (std::vector<StartedProgram>{{driveCopy(), ""}}));
        EXPECT_TRUE(fake.quit);
    }
}

// Three ways a foreign file can sit at the copy's path: writable by others, owned by another user,
// or a symbolic link. None may be started, and since its contents cannot be relied on, its banner
// is not taken over as it is in an ordinary upgrade.
TEST_F(ProtocolFixture, R2_ACopySomeoneElseCouldHavePutThereIsWrittenAnewNeverStartedAsItIs)
{
    fs::create_directories(root + "/X.exe");
    writeFile(dir / "elsewhere", "planted");
    const std::function<void()> plants[] = {
        [&] {
            writeFile(driveCopy(), "planted" + section("JPG2", "x"));
            ::chmod(driveCopy().c_str(), 0777);
        },
        [&] {
            writeFile(driveCopy(), "planted" + section("JPG2", "x"));
            // Giving a file to another user needs root, which these tests run as.
            ASSERT_EQ(::chown(driveCopy().c_str(), 65534, 65534), 0);
        },
        [&] { fs::create_symlink(dir / "elsewhere", driveCopy()); },
    };
    for (const auto& plant : plants) {
        // Removes a link itself, not the file it names, and does nothing in the first round when
        // no copy exists.
        fs::remove(driveCopy());
        plant();
        readOnly = keepsReadOnly = {exe};
        fake.started.clear();
        run({});
        EXPECT_FALSE(fs::is_symlink(driveCopy()));
        EXPECT_EQ(readFile(driveCopy()), "X image") << "nothing of the planted file is kept";
        EXPECT_EQ(fake.started, (std::vector<StartedProgram>{{driveCopy(), ""}}));
        // The link must be replaced, not written through, or the new copy would land in the file
        // it names.
        EXPECT_EQ(readFile(dir / "elsewhere"), "planted");
    }
}

TEST_F(ProtocolFixture, R_FoldersOthersCanChangeAreRefusedAndNothingStarts)
{
    struct Case {
        // The folder to spoil, which is also the one the error must name. Both the root and the
        // program's folder below it are checked, since whoever can change either one can exchange
        // the copy.
        std::string folder;
        std::function<void(const std::string&)> spoil;
        std::string problem;
    } cases[] = {
        {root, [](const std::string& f) { ::chmod(f.c_str(), 0777); }, "may be changed by other users"},
        {root + "/X.exe", [](const std::string& f) { ::chmod(f.c_str(), 0775); }, "may be changed by other users"},
        {root + "/X.exe", [](const std::string& f) { ASSERT_EQ(::chown(f.c_str(), 65534, 65534), 0); },
         "belongs to another user"},
        {root + "/X.exe",
         [this](const std::string& f) {
             // Puts a link to a real folder in place of the program's folder, so only a check that
             // does not follow links can notice it.
             fs::remove_all(f);
             fs::create_directory(dir / "other");
             fs::create_symlink(dir / "other", f);
         },
         "is a symbolic link"},
    };
    for (const auto& c : cases) {
        // Builds the tree anew for each case, so that a mode, owner or link from the case before
        // cannot cause the error.
        fs::remove_all(dir / "home");
        fs::remove_all(dir / "other");
        fs::create_directories(root + "/X.exe");
        // The copy itself is a good one, so the refusal can come only from the folder.
        writeFile(driveCopy(), "X image");
        c.spoil(c.folder);
        readOnly = keepsReadOnly = {exe};
        try {
            run({});
            // Reports the problem but lets the remaining cases run.
            ADD_FAILURE() << "no error for " << c.problem;
        } catch (const platform::Error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "The program's file \"" + exe + "\" is read-only, and its copy cannot be run safely from \""
                          + driveCopy() + "\": the folder \"" + c.folder + "\" " + c.problem + ".");
        }
        EXPECT_TRUE(fake.started.empty());
        EXPECT_FALSE(fake.quit);
    }
}

// When the running file is the per-user copy, there is nowhere left to move. Handing over to the
// copy would start the same file again at each start.
TEST_F(ProtocolFixture, R_AProgramThatIsItsOwnUserCopyRunsAsItIsAndSaysSoOnce)
{
    fs::create_directories(root + "/X.exe");
    writeFile(driveCopy(), "X image");
    running = driveCopy();
    readOnly = keepsReadOnly = {driveCopy()};
    // Calls the protocol directly, because run() would drop the notice.
    const std::string notice = RunStartupProtocol(std::vector<std::string>{});
    EXPECT_EQ(notice,
              "The program's file \"" + driveCopy()
                  + "\" is read-only and cannot be made writable. It runs as it is; a new banner cannot be "
                    "stored in it.");
    expectNothingChanged();
}

TEST_F(ProtocolFixture, R3_TheImageIsCopiedToTheUserRootAndStarted)
{
    readOnly = keepsReadOnly = {exe};
    run({});
    // The root did not exist before, so the start has to create the whole path down to the copy.
    EXPECT_EQ(readFile(driveCopy()), "X image");
    EXPECT_EQ(fs::status(driveCopy()).permissions(), fs::status(fs::path("/proc/self/exe")).permissions());
    EXPECT_EQ(fake.started, (std::vector<StartedProgram>{{driveCopy(), ""}}));
    EXPECT_TRUE(fake.quit);
    EXPECT_EQ(readFile(exe), "X image");
}

TEST_F(ProtocolFixture, R3_ACopyThatCannotBeWrittenIsReportedAndNothingStarts)
{
    readOnly = keepsReadOnly = {exe};
    // An ordinary file named home stands where a folder is needed, so creating the path below it
    // fails, even for root.
    writeFile(dir / "home", "a file where the folder should be");
    try {
        run({});
        FAIL() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_NE(std::string(e.what()).find("\"" + driveCopy() + "\""), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("read-only"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fake.started.empty());
    EXPECT_FALSE(fake.quit);
}

TEST_F(ProtocolFixture, D_TheSwapCopyIsDeletedAndTheStartGoesOn)
{
    writeFile(swapCopy, "new image");
    run({"deltemp"});
    EXPECT_FALSE(fs::exists(swapCopy));
    // Exactly one request, with the full path: once the file has gone, the normal start behind it
    // finds no leftover to delete.
    EXPECT_EQ(fake.deleted, std::vector<std::string>{swapCopy});
    EXPECT_TRUE(fake.started.empty());
    EXPECT_FALSE(fake.quit);
    EXPECT_EQ(readFile(exe), "X image");
}

TEST_F(ProtocolFixture, D_WithoutASwapCopyStartsNormallyAtOnce)
{
    run({"deltemp"});
    // A swap copy that is not there counts as removed at the first try, so no waiting follows.
    EXPECT_EQ(fake.deleted.size(), 1u);
    EXPECT_FALSE(fake.quit);
}

TEST_F(ProtocolFixture, D_RetriesUntilTheSwapCopyGoesClearingItsReadOnlyBit)
{
    writeFile(swapCopy, "new image");
    readOnly = {swapCopy};
    undeletable = {swapCopy};
    int tries = 0;
    fake.onDeleteFile = [&](const std::string& p) {
        // The previous process lets go of the file after a while.
        if (++tries == 4)
            undeletable.clear();
        return deletes(p);
    };
    const uint32_t before = tick;
    run({"deltemp"});
    EXPECT_EQ(tries, 4);
    EXPECT_FALSE(fs::exists(swapCopy));
    EXPECT_TRUE(readOnly.empty());
    EXPECT_GE(tick - before, 3u * kFileRetryPauseMs) << "waited between tries";
    EXPECT_FALSE(fake.quit);
}

TEST_F(ProtocolFixture, D_GivesUpAfterItsBoundAndStartsNormallyLeavingTheSwapCopyAndSayingSo)
{
    writeFile(swapCopy, "new image");
    undeletable = {swapCopy};
    // Giving up is no error: the program is already updated, so the start goes on and only returns
    // a message.
    EXPECT_EQ(RunStartupProtocol(std::vector<std::string>{"deltemp"}),
              "The program was updated, but its swap copy \"" + swapCopy
                  + "\" could not be removed. It is removed at a later start.");
    // The tries of case D, then the normal start's own try at the leftover.
    EXPECT_EQ(fake.deleted.size(), static_cast<size_t>(kFileRetryLimit) + 1);
    EXPECT_TRUE(fs::exists(swapCopy));
    EXPECT_FALSE(fake.quit);
    EXPECT_TRUE(fake.started.empty());
}

TEST_F(ProtocolFixture, T_TheSwapCopyPutsItsImageInPlaceAndStartsItWithDeltemp)
{
    // Collects the write mode, which the fake's list of written paths does not show.
    std::vector<platform::WriteMode> modes;
    fake.onWriteFile = [&](const std::string& path, const platform::Bytes& data, platform::WriteMode mode) {
        modes.push_back(mode);
        platform::posixServices().writeFile(path, data, mode);
    };
    // The running program counts as the swap copy whatever the case of its name, whereas the
    // removal of leftovers goes by the exact lower-case name.
    for (const std::string name : {"temp0a0.exe", "TEMP0A0.EXE", "Temp0A0.Exe"}) {
        fake.started.clear();
        fake.quit = false;
        modes.clear();
        writeFile(exe, "X image");
        runAsSwapCopy(name);
        // The image must come from the swap copy's own file, so one already in memory has to be
        // thrown away first. Otherwise the stale bytes would become the program.
        OwnImage() = "stale image";
        run({"X.exe"});
        EXPECT_EQ(readFile(exe), "new image") << name << ": the image is reloaded";
        EXPECT_EQ(modes, std::vector{platform::WriteMode::Executable}) << name << ": the program is flushed to disk";
        EXPECT_EQ(fake.started, (std::vector<StartedProgram>{{exe, "deltemp"}})) << name;
        EXPECT_TRUE(fake.quit) << name;
        // Deleting first would leave no program at all if the process were killed before the write
        // finished.
        EXPECT_TRUE(fake.deleted.empty()) << name << ": the target is replaced, never deleted first";
        EXPECT_TRUE(fs::exists(running)) << name << ": the swap copy stays for the restarted program";
        fs::remove(running);
    }
}

TEST_F(ProtocolFixture, T_AMissingTargetIsWrittenAnyway)
{
    // An absent target is different from one that is no regular file: there is nothing to lose, so
    // the write goes ahead.
    fs::remove(exe);
    runAsSwapCopy();
    run({"X.exe"});
    EXPECT_EQ(readFile(exe), "new image");
    EXPECT_EQ(fake.started, (std::vector<StartedProgram>{{exe, "deltemp"}}));
}

// Each of these is refused quietly, and the swap copy then runs as a normal program. The list
// covers an empty name, paths upward, downward and absolute, the folder names . and .., and the
// swap copy's own name in either case.
TEST_F(ProtocolFixture, T_OnlyABareFileNameInItsOwnFolderIsATarget)
{
    fs::create_directory(dir / "elsewhere");
    fs::create_directory(folder + "/sub");
    writeFile(dir / "elsewhere/victim", "precious");
    writeFile(folder + "/sub/X.exe", "precious");
    for (const std::string& target :
         std::vector<std::string>{"", "../elsewhere/victim", dir / "elsewhere/victim", "sub/X.exe", "./X.exe", ".",
                                  "..", "temp0a0.exe", "TEMP0A0.exe", "/"}) {
        // Writes the swap copy again for each target, so a round that damaged it cannot spoil the
        // next one.
        runAsSwapCopy();
        run({target});
        expectNothingChanged();
        EXPECT_EQ(readFile(dir / "elsewhere/victim"), "precious") << target;
        EXPECT_EQ(readFile(folder + "/sub/X.exe"), "precious") << target;
        EXPECT_EQ(readFile(exe), "X image") << target;
        // The swap copy holds the new image, so neither the refused swap nor the removal of
        // leftovers in a normal start may touch it.
        EXPECT_EQ(readFile(running), "new image") << target;
    }
}

TEST_F(ProtocolFixture, T_AReadOnlyTargetIsClearedThenReplaced)
{
    runAsSwapCopy();
    // The bit is set on the target, not on the running swap copy, so it is the swap itself that
    // has to clear it.
    readOnly = {exe};
    run({"X.exe"});
    EXPECT_EQ(readFile(exe), "new image");
    EXPECT_TRUE(fake.quit);
}

TEST_F(ProtocolFixture, T_ATargetThatStaysReadOnlyEndsWithoutWritingOrStartingAnythingAndSaysSo)
{
    runAsSwapCopy();
    readOnly = keepsReadOnly = {exe};
    const uint32_t before = tick;
    try {
        run({"X.exe"});
        ADD_FAILURE() << "no error";
    } catch (const platform::Error& e) {
        // The message names the swap copy, because the only file with the new banner is the one
        // left there.
        EXPECT_EQ(std::string(e.what()),
                  "\"" + exe + "\" stays read-only. The program \"" + exe + "\" was not updated; the update stays in \""
                      + swapCopy + "\".");
    }
    EXPECT_EQ(readFile(exe), "X image");
    EXPECT_TRUE(fake.written.empty());
    EXPECT_TRUE(fake.started.empty());
    // 500 tries have 499 pauses between them, so at least 4990 ticks must have passed.
    EXPECT_GE(tick - before, (kFileRetryLimit - 1) * kFileRetryPauseMs) << "waited for the bit in between";
}

TEST_F(ProtocolFixture, T_AFailedWriteIsReportedLeavingTargetAndSwapCopy)
{
    runAsSwapCopy();
    fake.onWriteFile = [](const std::string& p, const platform::Bytes&, platform::WriteMode) {
        throw platform::Error(platform::SysError{ENOSPC, platform::op::kCreateFile, p});
    };
    try {
        run({"X.exe"});
        FAIL() << "no error";
    } catch (const platform::Error& e) {
        const std::string text = e.what();
        EXPECT_TRUE(text.starts_with("Cannot create file \"" + exe + "\". No space left on device.")) << text;
        EXPECT_NE(text.find(swapCopy), std::string::npos) << text;
    }
    EXPECT_EQ(fake.written.size(), 1u) << "a write error is not retried";
    EXPECT_TRUE(fake.started.empty());
    EXPECT_FALSE(fake.quit);
    EXPECT_EQ(readFile(exe), "X image");
    EXPECT_EQ(readFile(swapCopy), "new image");
}

// The dangling link is the telling case: a check that follows links would see no file there and
// write, as it does for an absent target. The directory and the FIFO show that the type itself is
// tested, not just whether something is a link.
TEST_F(ProtocolFixture, T_OnlyARegularFileIsReplacedNeverALinkOrWhatItNames)
{
    writeFile(dir / "victim", "precious");
    const std::function<void()> spoil[] = {
        [&] { fs::create_symlink(dir / "victim", exe); },
        [&] { fs::create_symlink("missing", exe); },
        [&] { fs::create_directory(exe); },
        [&] { ::mkfifo(exe.c_str(), 0600); },
    };
    for (const auto& make : spoil) {
        // Also removes the empty directory or the link left by the round before, so the next kind
        // can be made under the same name.
        fs::remove(exe);
        make();
        runAsSwapCopy();
        EXPECT_THROW(run({"X.exe"}), platform::Error);
        EXPECT_TRUE(fake.written.empty());
        EXPECT_TRUE(fake.started.empty());
        EXPECT_EQ(readFile(dir / "victim"), "precious");
        EXPECT_EQ(readFile(swapCopy), "new image");
    }
}

TEST_F(ProtocolFixture, OneChainAtATimePerFolder)
{
    // Stays locked to the end of the test, so both halves of the chain meet a taken folder.
    ChainHoldingTheFolder other(folder);
    // A new chain does not start ...
    OwnImage() = "X image with a banner";
    try {
        RestartThroughSwap();
        ADD_FAILURE() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The program in \"" + folder
                      + "/\" is being updated by another start of it right now (a new "
                        "banner is being stored). Try again when that has finished.");
    }
    // ... and a swap copy of another chain does not write.
    runAsSwapCopy();
    // The swap copy is valid and its target is writable, so only the lock can stop it. Writing
    // anyway could mix the images of two chains.
    EXPECT_THROW(run({"X.exe"}), platform::Error);
    EXPECT_TRUE(fake.written.empty());
    EXPECT_TRUE(fake.started.empty());
    EXPECT_FALSE(fake.quit);
    EXPECT_EQ(readFile(exe), "X image");
}

// One pass tests the cases in the order R, D, T; one process can meet several.
TEST_F(ProtocolFixture, R1AndD_BitClearedSwapCopyDeletedNormalStart)
{
    // The read-only step ends in clearing the bit, so the same pass goes on to the deltemp step.
    readOnly = {exe};
    writeFile(swapCopy, "new image");
    run({"deltemp"});
    EXPECT_TRUE(readOnly.empty());
    EXPECT_FALSE(fs::exists(swapCopy));
    EXPECT_TRUE(fake.started.empty());
    EXPECT_FALSE(fake.quit);
}

TEST_F(ProtocolFixture, R3AndD_CopyStartedSwapCopyStillDeleted)
{
    // Here the read-only step starts the per-user copy and asks to quit, but the pass does not
    // return there. Stopping early would leave the swap copy behind.
    readOnly = keepsReadOnly = {exe};
    writeFile(swapCopy, "new image");
    run({"deltemp"});
    EXPECT_EQ(fake.started, (std::vector<StartedProgram>{{driveCopy(), ""}}));
    EXPECT_FALSE(fs::exists(swapCopy));
    EXPECT_TRUE(fake.quit);
}

TEST_F(ProtocolFixture, R1AndT_ReadOnlySwapCopyClearedThenSwaps)
{
    runAsSwapCopy();
    // The file marked here is the swap copy that is running, not the target, so the read-only step
    // deals with it before the swap begins.
    readOnly = {running};
    run({"X.exe"});
    EXPECT_TRUE(readOnly.empty());
    EXPECT_EQ(readFile(exe), "new image");
    EXPECT_EQ(fake.started, (std::vector<StartedProgram>{{exe, "deltemp"}}));
}

TEST_F(ProtocolFixture, R2AndT_UserCopyStartedFirstThenTheSwapStillRuns)
{
    runAsSwapCopy();
    readOnly = keepsReadOnly = {running};
    // The copy's folder follows the name of the running file, here the swap copy, not that of the
    // target X.exe.
    const std::string copy = root + "/temp0a0.exe/temp0a0.exe";
    fs::create_directories(root + "/temp0a0.exe");
    writeFile(copy, "copy");
    run({"X.exe"});
    // The list also fixes the order: first the per-user copy from the read-only step, then the
    // updated program from the swap.
    EXPECT_EQ(fake.started, (std::vector<StartedProgram>{{copy, ""}, {exe, "deltemp"}}));
    EXPECT_EQ(readFile(exe), "new image");
    EXPECT_TRUE(fake.quit);
}

TEST_F(ProtocolFixture, AnArgvStyleCallSkipsTheProgramName)
{
    writeFile(swapCopy, "new image");
    // The first entry is dropped, so deltemp becomes the first argument, the only place where it
    // counts. The closing null pointer follows the usual form of argv and is not part of the count
    // of 2.
    const char* argv[] = {"X.exe", "deltemp", nullptr};
    RunStartupProtocol(2, argv);
    EXPECT_FALSE(fs::exists(swapCopy));
}

// The file to clean up is the one that is running, and it may be the only place that holds the new
// image. So it is kept both by the deltemp step and by the removal of leftovers.
TEST_F(ProtocolFixture, ASwapCopyStartedWithDeltempDoesNotDeleteItself)
{
    runAsSwapCopy();
    run({"deltemp"});
    EXPECT_EQ(readFile(swapCopy), "new image");
    // Checks the requests as well as the file, so that a deletion which was tried but failed would
    // show too.
    EXPECT_TRUE(std::find(fake.deleted.begin(), fake.deleted.end(), swapCopy) == fake.deleted.end());
}
