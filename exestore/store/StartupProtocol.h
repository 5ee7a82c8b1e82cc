// SPDX-License-Identifier: MIT
#pragma once
// The receiving end of the swap chain, run first thing in every process of
// either program, before any window exists:
//
//   P1  X.exe            stores a section, writes temp0a0.exe, starts it with "X.exe", ends
//   P2  temp0a0.exe X.exe  writes its own image as X.exe, starts "X.exe deltemp", ends
//   P3  X.exe deltemp    deletes temp0a0.exe, starts normally
//
// It also moves a program whose file stays read-only (no write permission
// bits, and they cannot be set) to a copy under the per-user root, which
// only this user can change. When it asks the process to end
// (platform::services().quitRequested()), main must return before running its
// event loop.

#include <string>
#include <string_view>
#include <vector>

namespace exestore {

inline constexpr char kCleanUpArgument[] = "deltemp";

// Tries and pause of the two waits for a file: about five seconds in all.
inline constexpr int kFileRetryLimit = 500;
inline constexpr unsigned kFileRetryPauseMs = 10;

// arguments: the command-line arguments after the program name.
// Throws platform::Error when the per-user copy or the swapped-in executable
// cannot be written, the per-user copy cannot be trusted, or the swap copy
// gives up (its target stays read-only, is no regular file, or another chain
// holds the folder); the caller shows it and ends. Returns a message to show
// once the program runs (its file stays read-only and it is its own per-user
// copy; the swap copy could not be removed), or nothing.
//
// One chain at a time per folder: its processes hand on an advisory lock of
// the folder, and a normal start that finds the lock free removes what a
// killed chain left behind (the swap copy and temporary files).
std::string RunStartupProtocol(const std::vector<std::string>& arguments);
std::string RunStartupProtocol(int argc, const char* const* argv);

// An installed program stores a section (the banner) in the user's own copy
// instead of itself: the copy is made or refreshed from this program, with the
// section, and runs from then on. Returns the copy's path; throws
// platform::Error when it cannot be written or trusted.
std::string StoreSectionInUsersCopy(std::string_view name, std::string_view data);

// A target the swap copy may replace: a bare file name in its own folder,
// other than the swap copy itself.
bool IsSwapTargetName(const std::string& name);

} // namespace exestore
