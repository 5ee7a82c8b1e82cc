// SPDX-License-Identifier: MIT
#pragma once
// What a program knows of itself beyond its file: `--help` and `--version` of
// the window programs, whether it is installed, and the folder it was started
// in.

#include <cstdio>
#include <optional>
#include <string>

namespace platform {

// The version every program prints, the project's version in CMake.
inline constexpr char kVersion[] = SITEKIT_VERSION;

struct ProgramInfo {
    const char* name; // "pelmora"
    const char* help; // the whole text of --help, usage line first
};

// The exit status when the only argument is exactly "--help" or "--version"
// (and the text has been printed); nothing otherwise. Any other argument
// keeps its meaning to the program: a picture file named "--help.jpg" is
// still a picture. Written through stdio: a window program that includes
// <iostream> sets up the whole C++ locale at every start, for a text it
// prints only when asked.
std::optional<int> AnswerHelpOrVersion(int argc, const char* const* argv, const ProgramInfo& program, std::FILE* out);

// True when the running program is an installed one: the install puts a
// file at kInstallMark, a path from the program's folder
// (share/sitekit/installed beside bin/). An installed program is never
// rewritten and writes nothing beside itself, whoever runs it: it behaves as
// a read-only one.
extern const char kInstallMark[];
bool isInstalledProgram();

// The folder the program was started in, remembered before anything changes
// the current folder (the start-up protocol does); the command line's
// relative paths are relative to it. Empty until remembered.
void rememberStartFolder();
const std::string& startFolder();
// The path made absolute against the start folder.
std::string fromStartFolder(const std::string& path);

} // namespace platform
