// SPDX-License-Identifier: MIT
#pragma once
// Helpers that only look at the text of a path, an address or a parameter
// string: no system call, no service, so any layer and any test may use them.

#include <string>
#include <vector>

namespace platform {

// Windows-style split of a parameter string.
std::vector<std::string> splitParameters(const std::string& parameters);
// True for an http:// or https:// address (scheme in any letter case).
bool isWebAddress(const std::string& address);
// What openInBrowser accepts: an absolute local path, a file:/// address or a web address.
bool isBrowserAddress(const std::string& address);
// Folder part of a path, with its trailing '/'; empty when there is none.
std::string folderOf(const std::string& path);
// File-name part of a path.
std::string fileNameOf(const std::string& path);

} // namespace platform
