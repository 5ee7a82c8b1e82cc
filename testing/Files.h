// SPDX-License-Identifier: MIT
#pragma once
// Temporary folders and whole files, for tests.

#include <filesystem>
#include <string>
#include <string_view>

namespace testkit {

// A new empty folder below $TMPDIR (or /tmp), removed with all it holds.
class TempDir {
public:
    // prefix: the start of the folder's name, so that a folder left behind
    // tells which test made it.
    explicit TempDir(std::string_view prefix = "sitekit-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
    // The path of the name in the folder, as text.
    std::string file(std::string_view name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// The whole file; a file that cannot be read throws std::runtime_error.
std::string readFile(const std::filesystem::path& path);
// Creates or replaces the file with these bytes; a failure throws.
void writeFile(const std::filesystem::path& path, std::string_view bytes);
// Puts a program (or any file) in place as an installer does: the bytes go
// into a new file beside the path, which gets the mode and is renamed over
// the path. A program that has just ended may still hold its file busy, and
// writing into it then fails (ETXTBSY); a failure throws.
void installFile(const std::filesystem::path& path, std::string_view bytes,
                 std::filesystem::perms mode = std::filesystem::perms(0755));
// True when something (a file, a folder, a link that leads somewhere) is there.
bool fileExists(const std::filesystem::path& path);

// Restores the working folder when it goes (code under test may change it).
class KeepCurrentDirectory {
public:
    KeepCurrentDirectory() = default;
    ~KeepCurrentDirectory();
    KeepCurrentDirectory(const KeepCurrentDirectory&) = delete;
    KeepCurrentDirectory& operator=(const KeepCurrentDirectory&) = delete;

private:
    std::filesystem::path saved_ = std::filesystem::current_path();
};

} // namespace testkit
