// SPDX-License-Identifier: MIT
#pragma once
// The output of every generator: ordered text lines, bytes kept as typed.

#include "platform/Services.h"

#include <string>
#include <vector>

namespace sitekit::text {

using LineList = std::vector<std::string>;

// Every line followed by CR LF, the last one included.
std::string joinLines(const LineList& lines);

// Writes the lines as joinLines gives them, replacing the file (see
// platform::Services::writeFile for the modes).
// Throws platform::Error ("Cannot create file ...") on failure.
void writeLineList(const LineList& lines, const std::string& path,
                   platform::WriteMode mode = platform::WriteMode::Document);

} // namespace sitekit::text
