// SPDX-License-Identifier: MIT
#include "ProgramInfo.h"

#include "Paths.h"
#include "Services.h"

#include <string_view>

namespace platform {

const char kInstallMark[] = SITEKIT_INSTALL_MARK;

namespace {

std::string& rememberedStartFolder()
{
    static std::string folder;
    return folder;
}

} // namespace

std::optional<int> AnswerHelpOrVersion(int argc, const char* const* argv, const ProgramInfo& program, std::ostream& out)
{
    if (argc != 2)
        return std::nullopt;
    const std::string_view argument = argv[1];
    if (argument == "--version")
        out << program.name << " " << kVersion << "\n";
    else if (argument == "--help")
        out << program.help;
    else
        return std::nullopt;
    out.flush();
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
    if (path.starts_with('/') || folder.empty())
        return path;
    return folder.ends_with('/') ? folder + path : folder + "/" + path;
}

} // namespace platform
