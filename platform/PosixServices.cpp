// SPDX-License-Identifier: MIT
#include "PosixServices.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

// Answers for the running process (its executable, clock, current folder and quit flag) and keeps
// the process-wide choice of Services. One pointer, null until a replacement is installed, decides
// whether services() leads to that replacement or to the single PosixServices object.
// absolutePath() asks through services(), so a replacement also supplies the folder it builds on.
std::string PosixServices::executablePath()
{
    char buf[PATH_MAX + 1];
    ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
    if (n <= 0)
        return {};
    // readlink writes no terminating zero, so the length must come from n.
    std::string path(buf, static_cast<size_t>(n));
    // The file may have been replaced while we run.
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.ends_with(deleted))
        path.resize(path.size() - deleted.size());
    return path;
}

uint32_t PosixServices::tickCount()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    // The cut keeps the low 32 bits; an unsigned 32-bit difference of two ticks stays right across
    // one wrap.
    return static_cast<uint32_t>(ms);
}

void PosixServices::setCurrentDirectory(const std::string& dir)
{
    if (::chdir(dir.c_str()) != 0)
        throw Error(SysError{errno, op::kChangeFolder, dir});
}

std::string PosixServices::currentDirectory()
{
    char buf[PATH_MAX + 1];
    // Empty on failure, which absolutePath() takes as a reason to return its path unchanged.
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

void PosixServices::requestQuit()
{
    quit_ = true;
}

bool PosixServices::quitRequested()
{
    return quit_;
}

namespace {

Services*& current()
{
    static Services* s = nullptr;
    return s;
}

} // namespace

std::string sizeText(std::size_t bytes)
{
    constexpr std::size_t KiB = 1024, MiB = 1024 * KiB;
    // A unit is used only when it divides evenly, so nothing is rounded: 1572864 gives "1536 KiB",
    // 1500 gives "1500 bytes".
    if (bytes >= MiB && bytes % MiB == 0)
        return std::to_string(bytes / MiB) + " MiB";
    if (bytes >= KiB && bytes % KiB == 0)
        return std::to_string(bytes / KiB) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

int freeLocalPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0; // the system picks a free one
    socklen_t length = sizeof address;
    int port = 0;
    // bind leaves address untouched; getsockname fills in the port the system picked.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

Services& posixServices()
{
    static PosixServices real;
    return real;
}

Services& services()
{
    Services* s = current();
    return s ? *s : posixServices();
}

Services* installServices(Services* replacement)
{
    Services* previous = current();
    current() = replacement;
    // A null pointer means the real services were in use, so the caller never gets null.
    return previous ? previous : &posixServices();
}

std::string absolutePath(const std::string& path)
{
    if (path.starts_with("/"))
        return path;
    std::string cwd = services().currentDirectory();
    if (cwd.empty())
        return path;
    // In the root folder cwd is "/" already: "a" becomes "/a", not "//a".
    return cwd + (cwd.ends_with("/") ? "" : "/") + path;
}

} // namespace platform
