// SPDX-License-Identifier: MIT
#pragma once
// The system services on Linux: one class, defined in a file per concern:
// PosixFiles.cpp (files, mapping and writing, folders), PosixProcesses.cpp
// (started programs, the browser, companions), FolderLock.cpp (the folder
// lock a swap chain holds) and PosixServices.cpp (the rest and services()).
// Only those files include this header.

#include "Services.h"

#include <atomic>

namespace platform {

class PosixServices final : public Services {
public:
    std::string executablePath() override;
    uint32_t tickCount() override;
    void setCurrentDirectory(const std::string& dir) override;
    std::string currentDirectory() override;

    bool fileExists(const std::string& path) override;
    bool isReadOnly(const std::string& path) override;
    void clearReadOnly(const std::string& path) override;
    bool mayWrite(const std::string& path) override;
    void deleteFile(const std::string& path) override;
    void createDirectory(const std::string& path) override;
    std::string userDataRoot() override;
    Ownership ownershipOf(const std::string& path, bool followLinks) override;
    bool sameFile(const std::string& a, const std::string& b) override;
    bool isRegularFile(const std::string& path) override;
    std::vector<std::string> folderEntries(const std::string& folder) override;

    bool lockFolder(const std::string& folder, bool forChain) override;
    bool holdsFolderLock() override;
    void releaseFolderLock() override;

    Bytes readFile(const std::string& path, std::size_t maxSize) override;
    MappedFile mapFile(const std::string& path) override;
    void writeFile(const std::string& path, const Bytes& data, WriteMode mode) override;

    void startProgram(const std::string& file, const std::string& parameters) override;
    void openInBrowser(const std::string& address) override;

    void requestQuit() override;
    bool quitRequested() override;

    int startCompanion(const std::vector<std::string>& argv, const std::string& outputFile) override;
    bool companionRunning(int pid) override;
    void stopCompanion(int pid, int graceMs) override;
    std::string findInPath(const std::string& name) override;
    std::string createPrivateFolder(const std::string& prefix) override;
    void removeFolder(const std::string& path) override;

private:
    static constexpr char kChainLockVariable[] = "SITEKIT_CHAIN_LOCK_FD";

    // The lock a chain's earlier process passed on: an open folder that is
    // still locked by that open file description.
    void adoptChainLock();

    int lockFd_ = -1;
    std::atomic<bool> quit_{false};
};

} // namespace platform
