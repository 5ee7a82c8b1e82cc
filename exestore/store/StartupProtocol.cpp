#include "StartupProtocol.h"

#include "ExeStore.h"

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
    sys.clearReadOnly(path);
    return !sys.isReadOnly(path);
}

// Retries `attempt` every few milliseconds, clearing the file's read-only
// state between tries, until it succeeds or the tries run out.
template <typename Attempt>
bool retryOnFile(const std::string& path, Attempt attempt)
{
    for (int tries = 1;; ++tries) {
        if (attempt())
            return true;
        if (tries >= kFileRetryLimit)
            return false;
        if (platform::services().isReadOnly(path))
            platform::services().clearReadOnly(path);
        WaitPumpingMessages(kFileRetryPauseMs);
    }
}

// Creates every missing folder of the path; failures show later, when the
// file in it cannot be written.
void createFolders(const std::string& folder)
{
    auto& sys = platform::services();
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        sys.createDirectory(folder.substr(0, slash));
    sys.createDirectory(folder);
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder.ends_with('/'))
        return folder + name;
    return folder + "/" + name;
}

// Case R: a program whose file stays read-only runs from its per-user copy.
void moveReadOnlyExecutable(const std::string& exePath, const std::string& exeName)
{
    if (makeWritable(exePath))
        return;
    auto& sys = platform::services();
    const std::string copyFolder = joinPath(WindowsDriveRoot(), exeName);
    const std::string copy = joinPath(copyFolder, exeName);
    if (!sys.fileExists(copy)) {
        createFolders(copyFolder);
        try {
            WriteOwnImageTo(copy);
        } catch (const platform::Error& e) {
            throw platform::Error("The program's file is read-only, and it cannot copy itself to \"" + copy
                                  + "\" to run from there. " + e.what());
        }
    }
    sys.startProgram(copy, "");
    sys.requestQuit();
}

// Case D: the swapped-in executable removes the swap copy that wrote it.
void deleteSwapCopy(const std::string& folder, const std::string& exeName)
{
    // A swap copy started with the clean-up argument would delete itself,
    // which only this platform allows; its image is still needed below.
    if (isSwapCopyName(exeName))
        return;
    const std::string swapCopy = folder + std::string(kSwapCopyName);
    // When the tries run out the swap copy stays; the normal start follows.
    retryOnFile(swapCopy, [&] { return platform::services().deleteFile(swapCopy); });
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
    auto& sys = platform::services();
    // Out of tries: end without writing or starting anything.
    if (!retryOnFile(targetPath, [&] { return !sys.isReadOnly(targetPath); })) {
        sys.requestQuit();
        return;
    }
    try {
        WriteBytesToFile(OwnImage(), targetPath);
    } catch (const platform::Error& e) {
        throw platform::Error(std::string(e.what()) + " The program \"" + targetPath
                              + "\" was not updated; the update stays in \"" + folder + std::string(kSwapCopyName)
                              + "\".");
    }
    sys.startProgram(targetPath, kCleanUpArgument);
    sys.requestQuit();
}

} // namespace

bool IsSwapTargetName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
           && !isSwapCopyName(name);
}

void RunStartupProtocol(const std::vector<std::string>& arguments)
{
    auto& sys = platform::services();
    const std::string exePath = sys.executablePath();
    const std::string folder = platform::folderOf(exePath);
    const std::string exeName = platform::fileNameOf(exePath);
    const std::string firstArgument = arguments.empty() ? std::string() : arguments.front();

    sys.setCurrentDirectory(folder);
    moveReadOnlyExecutable(exePath, exeName);
    if (firstArgument == kCleanUpArgument)
        deleteSwapCopy(folder, exeName);
    if (isSwapCopyName(exeName))
        replaceTarget(folder, firstArgument);
}

void RunStartupProtocol(int argc, const char* const* argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    RunStartupProtocol(arguments);
}

} // namespace exestore
