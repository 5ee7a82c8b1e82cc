// SPDX-License-Identifier: MIT
#include "StartupProtocol.h"

#include "ExeStore.h"

#include "platform/Paths.h"
#include "platform/ProgramInfo.h"

#include <algorithm>
#include <cctype>

namespace exestore {

namespace {

bool isSwapCopyName(const std::string& fileName)
{
    return UpperAscii(fileName) == UpperAscii(kSwapCopyName);
}

// Clears the read-only state where it can; true when the file is writable now.
bool makeWritable(const std::string& path)
{
    auto& sys = platform::services();
    if (!sys.isReadOnly(path))
        return true;
    platform::succeeded([&] { sys.clearReadOnly(path); });
    return !sys.isReadOnly(path);
}

// Retries `attempt` every few milliseconds, clearing the file's read-only
// state between tries, until it succeeds or the tries run out.
template <typename Attempt> bool retryOnFile(const std::string& path, Attempt attempt)
{
    for (int tries = 1;; ++tries) {
        if (attempt())
            return true;
        if (tries >= kFileRetryLimit)
            return false;
        if (platform::services().isReadOnly(path))
            platform::succeeded([&] { platform::services().clearReadOnly(path); });
        WaitPumpingMessages(kFileRetryPauseMs);
    }
}

// Creates every missing folder of the path; failures show later, when the
// folders are checked.
void createFolders(const std::string& folder)
{
    auto& sys = platform::services();
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        platform::succeeded([&] { sys.createDirectory(folder.substr(0, slash)); });
    platform::succeeded([&] { sys.createDirectory(folder); });
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder.ends_with('/'))
        return folder + name;
    return folder + "/" + name;
}

// Why a file or folder of the per-user copy cannot be trusted; empty when
// only this user can change it.
std::string untrustedBecause(platform::Ownership ownership)
{
    switch (ownership) {
    case platform::Ownership::Private:
        return {};
    case platform::Ownership::Missing:
        return "does not exist and cannot be created";
    case platform::Ownership::Foreign:
        return "belongs to another user";
    case platform::Ownership::Shared:
        return "may be changed by other users";
    case platform::Ownership::Link:
        return "is a symbolic link";
    }
    return "cannot be checked";
}

// The per-user copy as it should be: the running program itself, keeping
// what the user stored in an earlier copy (the banner section, the branding
// trailer), so that an upgrade of the program keeps the user's banner.
// Empty when the copy there is already made from this program.
Bytes refreshedCopy(const Bytes& oldCopy)
{
    const std::string_view own = OwnImage();
    const std::string_view program = own.substr(0, ProgramPartSize(own));
    const size_t oldProgram = ProgramPartSize(oldCopy);
    if (std::string_view(oldCopy).substr(0, oldProgram) == program)
        return {};
    return Bytes(program) + oldCopy.substr(oldProgram);
}

// Where a program runs from when its own file may not be changed.
struct UsersCopy {
    std::string root, folder, path;
};

UsersCopy usersCopyOf(const std::string& exeName)
{
    const std::string root = WindowsDriveRoot();
    const std::string folder = joinPath(root, exeName);
    return {root, folder, joinPath(folder, exeName)};
}

// The per-user copy runs as this user, so it is trusted only when nobody else
// can have put it there: the copy and its folders must be this user's and
// writable by nobody else. `why` says why the program runs from a copy.
void makeTrustedFolders(const UsersCopy& copy, const std::string& why)
{
    auto& sys = platform::services();
    createFolders(copy.folder);
    for (const auto& [folder, followLinks] : {std::pair{copy.root, true}, std::pair{copy.folder, false}}) {
        const std::string problem = untrustedBecause(sys.ownershipOf(folder, followLinks));
        if (!problem.empty())
            throw platform::Error(why + ", and its copy cannot be run safely from \"" + copy.path + "\": the folder \""
                                  + folder + "\" " + problem + ".");
    }
}

// The copy's image as it should be: a copy that is missing, or that someone
// else put there, is made anew from this program; nothing of it is kept.
Bytes usersCopyImage(const UsersCopy& copy)
{
    auto& sys = platform::services();
    LoadOwnImage();
    if (sys.ownershipOf(copy.path, false) != platform::Ownership::Private)
        return Bytes(OwnImage().view());
    Bytes old = sys.readFile(copy.path);
    Bytes refreshed = refreshedCopy(old);
    return refreshed.empty() ? old : refreshed;
}

// Refreshes the per-user copy from this program and hands over to it.
void startUsersCopy(const UsersCopy& copy, const std::string& why)
{
    auto& sys = platform::services();
    makeTrustedFolders(copy, why);
    try {
        LoadOwnImage();
        // Nothing is written when the copy is made from this program already.
        const Bytes image = sys.ownershipOf(copy.path, false) == platform::Ownership::Private
            ? refreshedCopy(sys.readFile(copy.path))
            : Bytes(OwnImage().view());
        WriteBytesToFile(image, copy.path);
    } catch (const platform::Error& e) {
        throw platform::Error(why + ", and it cannot copy itself to \"" + copy.path + "\" to run from there. "
                              + e.what());
    }
    platform::succeeded([&] { sys.startProgram(copy.path, ""); });
    sys.requestQuit();
}

std::string installedBecause(const std::string& exePath)
{
    return "The program \"" + exePath + "\" is installed and is never changed";
}

// Case R: a program whose file stays read-only runs from its per-user copy.
// A copy of the wrong build or origin is replaced by this program's image;
// folders that are not the user's are refused.
std::string moveReadOnlyExecutable(const std::string& exePath, const std::string& exeName)
{
    if (makeWritable(exePath))
        return {};
    auto& sys = platform::services();
    const std::string readOnly = "The program's file \"" + exePath + "\" is read-only";
    UsersCopy copy;
    try {
        copy = usersCopyOf(exeName);
    } catch (const platform::Error& e) {
        throw platform::Error(readOnly + ", and there is no folder of the user's own to run a copy from. " + e.what());
    }

    // Starting the copy would only start this program again, and so on.
    if (copy.path == exePath || sys.sameFile(copy.path, exePath))
        return readOnly + " and cannot be made writable. It runs as it is; a new banner cannot be stored in it.";

    startUsersCopy(copy, readOnly);
    return {};
}

// Case I: an installed program is never rewritten, whoever runs it. It runs
// in place until the user stores a banner, which goes into the user's own
// copy (StoreSectionInUsersCopy); from then on a start without arguments runs
// that copy, refreshed from this program as for a read-only one. A start with
// arguments (a picture to store) runs in place.
void runInstalledProgram(const std::string& exePath, const std::string& exeName, bool withArguments)
{
    if (withArguments)
        return;
    auto& sys = platform::services();
    UsersCopy copy;
    try {
        copy = usersCopyOf(exeName);
    } catch (const platform::Error&) {
        return; // no home: nothing of the user's to run
    }
    if (sys.ownershipOf(copy.path, false) != platform::Ownership::Private || sys.sameFile(copy.path, exePath))
        return;
    startUsersCopy(copy, installedBecause(exePath));
}

// Case D: the swapped-in executable removes the swap copy that wrote it,
// and the chain lets go of the folder.
std::string deleteSwapCopy(const std::string& folder, const std::string& exeName)
{
    // A swap copy started with the clean-up argument would delete itself,
    // which only this platform allows; its image is still needed below.
    if (isSwapCopyName(exeName))
        return {};
    auto& sys = platform::services();
    const std::string swapCopy = folder + std::string(kSwapCopyName);
    // When the tries run out the swap copy stays; the normal start follows,
    // and a later start removes it.
    const bool deleted = retryOnFile(swapCopy, [&] { return platform::succeeded([&] { sys.deleteFile(swapCopy); }); });
    sys.releaseFolderLock();
    if (deleted)
        return {};
    return "The program was updated, but its swap copy \"" + swapCopy
        + "\" could not be removed. It is removed at a later start.";
}

// Files a chain killed halfway leaves behind: the swap copy, and the
// temporary files of a write that never got renamed into place.
bool isStaleFile(const std::string& name, const std::string& exeName)
{
    if (name == kSwapCopyName)
        return true;
    for (const std::string& prefix : {"." + std::string(kSwapCopyName) + ".", "." + exeName + "."}) {
        if (name.size() == prefix.size() + 6 && name.starts_with(prefix)
            && std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                           [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
            return true;
    }
    return false;
}

// A normal start removes what a killed chain left behind, but only while no
// chain holds the folder.
void removeStaleFiles(const std::string& folder, const std::string& exeName)
{
    auto& sys = platform::services();
    if (!sys.lockFolder(folder, false))
        return;
    for (const std::string& name : sys.folderEntries(folder))
        if (isStaleFile(name, exeName))
            platform::succeeded([&] { sys.deleteFile(folder + name); });
    sys.releaseFolderLock();
}

// Case T: the swap copy puts its own image in place of the target.
//
// The target is replaced by renaming a complete new file over it, never
// deleted first: a running executable can be unlinked at once here, so
// delete-then-write would leave the folder without the program if the chain
// were killed in between. A rename does not wait for the old process either,
// so the only thing that can hold the replacement back is a target that stays
// read-only; that is waited for, clearing the bit between tries. Write errors
// are not retried: rewriting the whole image again cannot mend a full disk or
// a folder without write permission, and the target is unchanged by a failed
// write anyway.
void replaceTarget(const std::string& folder, const std::string& target)
{
    LoadOwnImage();
    if (!IsSwapTargetName(target))
        return;
    const std::string targetPath = folder + target;
    const std::string swapCopy = folder + std::string(kSwapCopyName);
    const std::string notUpdated = " The program \"" + targetPath + "\" was not updated; the update stays in \""
        + swapCopy + "\".";
    auto& sys = platform::services();
    if (!sys.holdsFolderLock() && !sys.lockFolder(folder, true))
        throw FolderBusyError(folder);
    // Only a program file itself is replaced: never a link, folder or device
    // that took its name.
    if (sys.ownershipOf(targetPath, false) != platform::Ownership::Missing && !sys.isRegularFile(targetPath))
        throw platform::Error("\"" + targetPath + "\" is not a regular file." + notUpdated);
    // Out of tries: end without writing or starting anything, and say so.
    if (!retryOnFile(targetPath, [&] { return !sys.isReadOnly(targetPath); }))
        throw platform::Error("\"" + targetPath + "\" stays read-only." + notUpdated);
    try {
        WriteBytesToFile(OwnImage(), targetPath);
    } catch (const platform::Error& e) {
        throw platform::Error(e.what() + notUpdated);
    }
    platform::succeeded([&] { sys.startProgram(targetPath, kCleanUpArgument); });
    sys.requestQuit();
}

} // namespace

std::string StoreSectionInUsersCopy(std::string_view name, std::string_view data)
{
    auto& sys = platform::services();
    const std::string exePath = sys.executablePath();
    const std::string why = installedBecause(exePath);
    UsersCopy copy;
    try {
        copy = usersCopyOf(platform::fileNameOf(exePath));
    } catch (const platform::Error& e) {
        throw platform::Error(why + ", and there is no folder of the user's own for a copy of it. " + e.what());
    }
    makeTrustedFolders(copy, why);
    Bytes image = usersCopyImage(copy);
    RemoveImageSection(name, image);
    AppendImageSection(name, data, image);
    WriteBytesToFile(image, copy.path);
    return copy.path;
}

bool IsSwapTargetName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos && !isSwapCopyName(name);
}

std::string RunStartupProtocol(const std::vector<std::string>& arguments)
{
    auto& sys = platform::services();
    const std::string exePath = sys.executablePath();
    const std::string folder = platform::folderOf(exePath);
    const std::string exeName = platform::fileNameOf(exePath);
    const std::string firstArgument = arguments.empty() ? std::string() : arguments.front();

    platform::rememberStartFolder();
    platform::succeeded([&] { sys.setCurrentDirectory(folder); });
    if (platform::isInstalledProgram()) {
        // Nothing beside it is deleted or written: no swap chain runs there.
        runInstalledProgram(exePath, exeName, !arguments.empty());
        return {};
    }
    std::string notice = moveReadOnlyExecutable(exePath, exeName);
    if (firstArgument == kCleanUpArgument) {
        const std::string left = deleteSwapCopy(folder, exeName);
        notice += (notice.empty() || left.empty() ? "" : " ") + left;
    }
    if (isSwapCopyName(exeName))
        replaceTarget(folder, firstArgument);
    else if (!sys.quitRequested())
        removeStaleFiles(folder, exeName);
    return notice;
}

std::string RunStartupProtocol(int argc, const char* const* argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return RunStartupProtocol(arguments);
}

} // namespace exestore
