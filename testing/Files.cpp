// SPDX-License-Identifier: MIT
#include "Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testkit {

namespace fs = std::filesystem;

namespace {

// Adds the system's error text only when errno is non-zero, so callers zero errno first; otherwise
// an older, unrelated error could end up in the message.
[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what + (errno ? std::string(": ") + std::strerror(errno) : std::string()));
}

} // namespace

TempDir::TempDir(std::string_view prefix)
{
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; mkdtemp then replaces the six X's in place, so pattern ends
    // up holding the real name.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + std::string(prefix) + ".XXXXXX";
    errno = 0;
    if (!::mkdtemp(pattern.data()))
        fail("cannot create a temporary folder " + pattern);
    path_ = pattern;
}

TempDir::~TempDir()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would end the test process.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string readFile(const fs::path& path)
{
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail("cannot read " + path.string());
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFile(const fs::path& path, std::string_view bytes)
{
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write leaves the stream failed, so this one check covers them as well as
    // the flush.
    if (!out.flush())
        fail("cannot write " + path.string());
}

void installFile(const fs::path& path, std::string_view bytes, fs::perms mode)
{
    // Same folder as the target, because rename cannot cross file systems.
    std::string name = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
    errno = 0;
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        fail("cannot create a file beside " + path.string());
    // mkstemp creates the file with owner-only access; fchmod sets the exact mode, unaffected by
    // the umask.
    bool written = ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
    for (std::size_t done = 0; written && done < bytes.size();) {
        // A write may be partial: if 6 of 10 bytes go out, the next pass starts at 6 with 4 left.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        done += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    // close comes first in the condition so that the descriptor is released even after a failed
    // write.
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(name.c_str(), path.c_str()) != 0) {
        // unlink may change errno, which fail still has to report.
        const int saved = errno;
        ::unlink(name.c_str());
        errno = saved;
        fail("cannot install " + path.string());
    }
}

bool fileExists(const fs::path& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

KeepCurrentDirectory::~KeepCurrentDirectory()
{
    std::error_code ignored;
    fs::current_path(saved_, ignored);
}

} // namespace testkit
