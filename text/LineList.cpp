// SPDX-License-Identifier: MIT
#include "LineList.h"

#include "platform/Services.h"

namespace sitekit::text {

// Flattens a list of lines into one string and hands it whole to the platform's file service.
std::string joinLines(const LineList& lines)
{
    std::string text;
    size_t size = 0;
    // Two more bytes per line for its CR LF; an empty list gives an empty text.
    for (const auto& line : lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void writeLineList(const LineList& lines, const std::string& path, platform::WriteMode mode)
{
    platform::services().writeFile(path, joinLines(lines), mode);
}

} // namespace sitekit::text
