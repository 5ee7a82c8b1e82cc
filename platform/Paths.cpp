// SPDX-License-Identifier: MIT
#include "Paths.h"

#include <cctype>
#include <cstring>

namespace platform {

// Works by scanning characters, with no state kept between calls. Parameters are split at blanks
// outside quotes, addresses are judged by their prefix, and paths are cut at the last slash.
std::vector<std::string> splitParameters(const std::string& parameters)
{
    std::vector<std::string> args;
    std::string arg;
    bool inArg = false, quoted = false;
    for (char c : parameters) {
        if (c == '"') {
            // Quotes are dropped but still start an argument: "" gives an empty one, and a"b c"d
            // gives ab cd.
            quoted = !quoted;
            inArg = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inArg)
                args.push_back(arg);
            arg.clear();
            inArg = false;
        } else {
            arg += c;
            inArg = true;
        }
    }
    if (inArg)
        args.push_back(arg);
    return args;
}

bool isWebAddress(const std::string& address)
{
    auto startsNoCase = [&](const char* prefix) {
        size_t n = std::strlen(prefix);
        if (address.size() <= n)
            return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(address[i])) != prefix[i])
                return false;
        return true;
    };
    return startsNoCase("http://") || startsNoCase("https://");
}

bool isBrowserAddress(const std::string& address)
{
    return address.starts_with("/") || address.starts_with("file:///") || isWebAddress(address);
}

std::string folderOf(const std::string& path)
{
    auto slash = path.rfind('/');
    // The slash stays with the folder, so folderOf plus fileNameOf gives the path back.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string fileNameOf(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace platform
