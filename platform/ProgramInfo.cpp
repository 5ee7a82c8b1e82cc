// SPDX-License-Identifier: MIT
#include "ProgramInfo.h"

#include "Paths.h"
#include "Services.h"

#include <string_view>

namespace platform {

// Answers --help and --version, tells whether the program is installed, and resolves paths against
// the start folder. rememberStartFolder() must run before the current folder changes, because
// fromStartFolder() uses the stored copy.
const char kInstallMark[] = SITEKIT_INSTALL_MARK;

namespace {

std::string& rememberedStartFolder()
{
    static std::string folder;
    return folder;
}

} // namespace

std::optional<int> AnswerHelpOrVersion(int argc, const char* const* argv, const ProgramInfo& program, std::FILE* out)
{
    // argv[0] counts too, so 2 means exactly one argument.
    if (argc != 2)
        return std::nullopt;
    const std::string_view argument = argv[1];
    if (argument == "--version")
        std::fprintf(out, "%s %s\n", program.name, kVersion);
    else if (argument == "--help")
        std::fputs(program.help, out);
    else
        return std::nullopt;
    std::fflush(out);
    return 0;
}

bool isInstalledProgram()
{
    auto& sys = services();
    return sys.isRegularFile(folderOf(sys.executablePath()) + kInstallMark);
}

void rememberStartFolder()
{
    rememberedStartFolder() = services().currentDirectory();
}

const std::string& startFolder()
{
    return rememberedStartFolder();
}

std::string fromStartFolder(const std::string& path)
{
    const std::string& folder = startFolder();
    // With nothing remembered, a relative path comes back unchanged and so still depends on the
    // current folder.
    if (path.starts_with('/') || folder.empty())
        return path;
    return folder.ends_with('/') ? folder + path : folder + "/" + path;
}

} // namespace platform
