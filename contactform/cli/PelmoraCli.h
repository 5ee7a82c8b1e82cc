// SPDX-License-Identifier: MIT
#pragma once
// pelmora-cli: the contact form build without the window, for site builds
// that are scripted. Same generators, same refusals, same files.
//
//     pelmora-cli --script PATH [--markup FILE] [--settings FILE.json] [options]

#include <iosfwd>
#include <string>
#include <vector>

namespace contactform::cli {

// Exit status of a refusal, a bad settings file or value, or a file that
// cannot be written; usage errors get CLI11's own non-zero status.
inline constexpr int ExitRefused = 1;

// Runs the front end on the arguments after the program name. The markup
// goes to `out` unless --markup names a file; messages go to `err`.
int RunPelmoraCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace contactform::cli
