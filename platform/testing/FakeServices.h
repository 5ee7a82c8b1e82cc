// SPDX-License-Identifier: MIT
#pragma once
// Services for tests: every call goes to the real implementation unless the
// test sets a hook for it; programs started, browser addresses and quit
// requests are recorded instead of carried out. A failure is reported as the
// real services report it: Error carrying a SysError.

#include "platform/Paths.h"
#include "platform/Services.h"

#include <cerrno>
#include <functional>
#include <map>
#include <set>

namespace platform::testing {

// Lets a test watch and steer what code does through services(). A FakeServices installs itself
// when constructed and puts the earlier services back when destroyed, so its scope is the span in
// which it is in force. Calls pass to posixServices() unless a hook or a recording takes their
// place. StartedProgram is one recorded start, comparable as a whole so that a test can check the
// list against expected entries.
struct StartedProgram {
    std::string file;
    std::string parameters;
    bool operator==(const StartedProgram&) const = default;
};

class FakeServices : public Services {
public:
    // Installing hands back what was in force before, which is never null. Fakes may be nested,
    // provided they end in the reverse order of their construction.
    FakeServices() : previous_(installServices(this)) {}
    // A folder lock taken through the fake ends with it, so that no test
    // leaves one behind for the next.
    ~FakeServices() override
    {
        posixServices().releaseFolderLock();
        // The real services are restored as nullptr, the state in which nothing is installed, and
        // not as a replacement of their own.
        installServices(previous_ == &posixServices() ? nullptr : previous_);
    }
    // A copy would restore previous_ a second time when it ended, while the original might still
    // be in use.
    FakeServices(const FakeServices&) = delete;
    FakeServices& operator=(const FakeServices&) = delete;

    // Hooks; unset ones use the real services. A hook of a call that can
    // fail (clearReadOnly, deleteFile, createDirectory) returns false to make
    // the call fail as the system refuses it: with EACCES.
    std::function<std::string()> onExecutablePath;
    // Seen only by callers that go through services(). The real stopCompanion() reads its own
    // clock, so a hook here does not change its grace time.
    std::function<uint32_t()> onTickCount;
    std::function<bool(const std::string&)> onIsReadOnly;
    std::function<bool(const std::string&)> onClearReadOnly;
    std::function<bool(const std::string&)> onMayWrite;
    std::function<bool(const std::string&)> onDeleteFile;
    std::function<bool(const std::string&)> onCreateDirectory;
    std::function<void(const std::string&, const Bytes&, WriteMode)> onWriteFile;
    // Gets the path alone; whether links are to be followed is not passed on.
    std::function<Ownership(const std::string&)> onOwnershipOf;
    // The real startCompanion() does its own lookup in PATH, so this hook does not redirect the
    // companion it starts.
    std::function<std::string(const std::string&)> onFindInPath;
    std::string userRoot; // when set, userDataRoot() gives it

    // Records.
    std::vector<StartedProgram> started;
    std::vector<std::string> browserAddresses;
    std::vector<std::string> refusedBrowserAddresses;
    std::vector<std::string> deleted;
    std::vector<std::string> written;
    bool quit = false;
    bool realPrograms = false; // start programs for real as well
    bool browserStarts = true; // false: no browser can be started (ENOENT)

    // The Error a refused call throws.
    static Error refusal(const char* operation, const std::string& path, int code = EACCES)
    {
        return Error(SysError{code, operation, absolutePath(path)});
    }

    std::string executablePath() override
    {
        return onExecutablePath ? onExecutablePath() : posixServices().executablePath();
    }
    uint32_t tickCount() override { return onTickCount ? onTickCount() : posixServices().tickCount(); }
    void setCurrentDirectory(const std::string& dir) override { posixServices().setCurrentDirectory(dir); }
    std::string currentDirectory() override { return posixServices().currentDirectory(); }
    bool fileExists(const std::string& path) override { return posixServices().fileExists(path); }
    bool isReadOnly(const std::string& path) override
    {
        return onIsReadOnly ? onIsReadOnly(path) : posixServices().isReadOnly(path);
    }
    void clearReadOnly(const std::string& path) override
    {
        if (!onClearReadOnly)
            posixServices().clearReadOnly(path);
        else if (!onClearReadOnly(path))
            throw refusal(op::kChangeMode, path);
    }
    bool mayWrite(const std::string& path) override
    {
        return onMayWrite ? onMayWrite(path) : posixServices().mayWrite(path);
    }
    void deleteFile(const std::string& path) override
    {
        deleted.push_back(path);
        if (!onDeleteFile)
            posixServices().deleteFile(path);
        else if (!onDeleteFile(path))
            throw refusal(op::kDeleteFile, path);
    }
    void createDirectory(const std::string& path) override
    {
        if (!onCreateDirectory)
            posixServices().createDirectory(path);
        else if (!onCreateDirectory(path))
            throw refusal(op::kCreateFile, path);
    }
    std::string userDataRoot() override { return userRoot.empty() ? posixServices().userDataRoot() : userRoot; }
    Ownership ownershipOf(const std::string& path, bool followLinks) override
    {
        return onOwnershipOf ? onOwnershipOf(path) : posixServices().ownershipOf(path, followLinks);
    }
    bool sameFile(const std::string& a, const std::string& b) override { return posixServices().sameFile(a, b); }
    bool isRegularFile(const std::string& path) override { return posixServices().isRegularFile(path); }
    std::vector<std::string> folderEntries(const std::string& folder) override
    {
        return posixServices().folderEntries(folder);
    }
    bool lockFolder(const std::string& folder, bool forChain) override
    {
        return posixServices().lockFolder(folder, forChain);
    }
    bool holdsFolderLock() override { return posixServices().holdsFolderLock(); }
    void releaseFolderLock() override { posixServices().releaseFolderLock(); }
    Bytes readFile(const std::string& path, std::size_t maxSize) override
    {
        return posixServices().readFile(path, maxSize);
    }
    MappedFile mapFile(const std::string& path) override { return posixServices().mapFile(path); }
    void writeFile(const std::string& path, const Bytes& data, WriteMode mode) override
    {
        written.push_back(path);
        if (onWriteFile)
            onWriteFile(path, data, mode);
        else
            posixServices().writeFile(path, data, mode);
    }
    void startProgram(const std::string& file, const std::string& parameters) override
    {
        started.push_back({file, parameters});
        if (realPrograms)
            posixServices().startProgram(file, parameters);
    }
    void openInBrowser(const std::string& address) override
    {
        if (!isBrowserAddress(address)) {
            refusedBrowserAddresses.push_back(address);
            throw Error(SysError{EINVAL, op::kOpenInBrowser, address});
        }
        if (!browserStarts)
            throw Error(SysError{ENOENT, op::kStartProgram, "xdg-open"});
        browserAddresses.push_back(address);
    }
    void requestQuit() override { quit = true; }
    bool quitRequested() override { return quit; }

    // Companions are real: the programs they run are part of what is tested.
    int startCompanion(const std::vector<std::string>& argv, const std::string& outputFile) override
    {
        return posixServices().startCompanion(argv, outputFile);
    }
    bool companionRunning(int pid) override { return posixServices().companionRunning(pid); }
    void stopCompanion(int pid, int graceMs) override { posixServices().stopCompanion(pid, graceMs); }
    std::string findInPath(const std::string& name) override
    {
        return onFindInPath ? onFindInPath(name) : posixServices().findInPath(name);
    }
    std::string createPrivateFolder(const std::string& prefix) override
    {
        return posixServices().createPrivateFolder(prefix);
    }
    void removeFolder(const std::string& path) override { posixServices().removeFolder(path); }

private:
    Services* previous_;
};

} // namespace platform::testing
