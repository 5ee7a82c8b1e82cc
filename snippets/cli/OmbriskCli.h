// SPDX-License-Identifier: MIT
#pragma once
// ombrisk-cli: the snippet generators from the command line.
//
//     ombrisk-cli KIND [--FIELD=VALUE]... [-o FILE]

#include <iosfwd>
#include <string>
#include <vector>

namespace snippets::cli {

// Exit statuses besides 0.
inline constexpr int ExitUsage = 2;       // unknown kind, option the kind does not take, bad syntax
inline constexpr int ExitWriteFailed = 1; // the output file could not be written

// Runs the front end on the arguments after the program name. The snippet
// goes to `out` (or to the -o file) as a LineList, messages to `err`.
int RunOmbriskCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace snippets::cli
