// SPDX-License-Identifier: MIT
#include "Services.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace platform {

namespace {

// The path a chain of links ends in, where no file is yet; throws Error with
// cannotCreateFileMessage for a chain that does not end (ELOOP).
std::string danglingLinkTarget(const std::string& path, const std::string& shown)
{
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::vector<char> named(PATH_MAX + 1);
        const ssize_t length = ::readlink(current.c_str(), named.data(), named.size() - 1);
        if (length < 0)
            throw Error(cannotCreateFileMessage(shown, errno));
        const std::string next(named.data(), static_cast<std::size_t>(length));
        current = next.starts_with("/") ? next : folderOf(current) + next;
    }
    throw Error(cannotCreateFileMessage(shown, ELOOP));
}

std::string reasonOf(int err)
{
    std::string text = std::strerror(err);
    while (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

// Children are not waited for; reap those that have ended so none lingers.
std::vector<pid_t>& startedChildren()
{
    static std::vector<pid_t> pids;
    return pids;
}

void reapEndedChildren()
{
    auto& pids = startedChildren();
    std::erase_if(pids, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

bool spawn(const std::string& program, const std::vector<std::string>& args, bool searchPath)
{
    reapEndedChildren();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = searchPath ? posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ)
                        : posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0)
        return false;
    startedChildren().push_back(pid);
    return true;
}

bool writeAll(int fd, const Bytes& data)
{
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

mode_t currentUmask()
{
    mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

// A device cannot be replaced by renaming; it is written directly. A pipe
// without a reader is refused (ENXIO) instead of waited for.
void writeInPlace(const std::string& target, const std::string& shown, const Bytes& data)
{
    int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw Error(cannotCreateFileMessage(shown, errno));
    const int flags = ::fcntl(fd, F_GETFL);
    bool ok = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 && writeAll(fd, data);
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok)
        throw Error(cannotCreateFileMessage(shown, err));
}

class PosixServices final : public Services {
public:
    std::string executablePath() override
    {
        char buf[PATH_MAX + 1];
        ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
        if (n <= 0)
            return {};
        std::string path(buf, static_cast<size_t>(n));
        // The file may have been replaced while we run.
        const std::string deleted = " (deleted)";
        if (path.size() > deleted.size() && path.ends_with(deleted))
            path.resize(path.size() - deleted.size());
        return path;
    }

    uint32_t tickCount() override
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
        return static_cast<uint32_t>(ms);
    }

    bool setCurrentDirectory(const std::string& dir) override { return ::chdir(dir.c_str()) == 0; }

    std::string currentDirectory() override
    {
        char buf[PATH_MAX + 1];
        return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
    }

    bool fileExists(const std::string& path) override
    {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0;
    }

    bool isReadOnly(const std::string& path) override
    {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            return false;
        return (st.st_mode & 0222) == 0;
    }

    bool clearReadOnly(const std::string& path) override
    {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            return false;
        return ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
    }

    bool mayWrite(const std::string& path) override { return ::access(path.c_str(), W_OK) == 0; }

    bool deleteFile(const std::string& path) override { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

    bool createDirectory(const std::string& path) override { return ::mkdir(path.c_str(), 0700) == 0; }

    std::string userDataRoot() override
    {
        if (const char* own = std::getenv("SITEKIT_USER_ROOT"); own && *own)
            return own;
        // Relative values are to be ignored, as the base directory rules say.
        if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
            return xdg;
        std::string home;
        if (const char* env = std::getenv("HOME"); env && *env == '/') {
            home = env;
        } else {
            // Never a shared folder such as /tmp: a program planted there by
            // another user would run as this one.
            std::vector<char> buf(16384);
            passwd entry{};
            passwd* found = nullptr;
            if (::getpwuid_r(::geteuid(), &entry, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir
                && found->pw_dir[0] == '/')
                home = found->pw_dir;
        }
        if (home.empty())
            throw Error("There is no home folder for the user (number " + std::to_string(::geteuid())
                        + "): HOME is not set and the password database names none, so there is no folder of "
                          "the user's own for the program's data.");
        return home + (home.ends_with('/') ? "" : "/") + ".local/share";
    }

    Ownership ownershipOf(const std::string& path, bool followLinks) override
    {
        struct stat st {};
        if ((followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0)
            return Ownership::Missing;
        if (S_ISLNK(st.st_mode))
            return Ownership::Link;
        if (st.st_uid != ::geteuid())
            return Ownership::Foreign;
        if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
            return Ownership::Shared;
        return Ownership::Private;
    }

    bool sameFile(const std::string& a, const std::string& b) override
    {
        struct stat sa {
        }, sb{};
        return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev
            && sa.st_ino == sb.st_ino;
    }

    bool isRegularFile(const std::string& path) override
    {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }

    std::vector<std::string> folderEntries(const std::string& folder) override
    {
        std::vector<std::string> names;
        DIR* dir = ::opendir(folder.c_str());
        if (!dir)
            return names;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
        return names;
    }

    bool lockFolder(const std::string& folder, bool forChain) override
    {
        releaseFolderLock();
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | (forChain ? 0 : O_CLOEXEC));
        if (fd < 0)
            return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        lockFd_ = fd;
        if (forChain)
            ::setenv(kChainLockVariable, std::to_string(fd).c_str(), 1);
        return true;
    }

    bool holdsFolderLock() override
    {
        if (lockFd_ < 0)
            adoptChainLock();
        return lockFd_ >= 0;
    }

    void releaseFolderLock() override
    {
        if (lockFd_ < 0)
            adoptChainLock();
        if (lockFd_ >= 0)
            ::close(lockFd_);
        lockFd_ = -1;
        ::unsetenv(kChainLockVariable);
    }

    Bytes readFile(const std::string& path, std::size_t maxSize) override
    {
        // Without O_NONBLOCK, opening a pipe waits for a writer for good.
        int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            throw Error(cannotOpenFileMessage(path, errno));
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            int err = errno;
            ::close(fd);
            throw Error(cannotOpenFileMessage(path, err));
        }
        if (!S_ISREG(st.st_mode)) {
            ::close(fd);
            throw Error(cannotOpenFileMessage(path, S_ISDIR(st.st_mode) ? EISDIR : 0));
        }
        auto tooLarge = [&] {
            ::close(fd);
            return Error("The file \"" + absolutePath(path) + "\" is too large: it holds more than " + sizeText(maxSize)
                         + ".");
        };
        if (static_cast<unsigned long long>(st.st_size) > maxSize)
            throw tooLarge();
        Bytes data;
        data.reserve(static_cast<size_t>(st.st_size));
        char buf[65536];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                int err = errno;
                ::close(fd);
                throw Error(cannotOpenFileMessage(path, err));
            }
            if (n == 0)
                break;
            // The file may grow while it is read.
            if (static_cast<size_t>(n) > maxSize - data.size())
                throw tooLarge();
            data.append(buf, static_cast<size_t>(n));
        }
        ::close(fd);
        return data;
    }

    MappedFile mapFile(const std::string& path) override
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            throw Error(cannotOpenFileMessage(path, errno));
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
            ::close(fd);
            throw Error(cannotOpenFileMessage(path, err));
        }
        if (st.st_size == 0) {
            ::close(fd);
            return {};
        }
        const auto size = static_cast<size_t>(st.st_size);
        void* address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        const int err = errno;
        ::close(fd); // the mapping keeps the file
        if (address == MAP_FAILED)
            throw Error(cannotOpenFileMessage(path, err));
        return MappedFile(address, size);
    }

    void writeFile(const std::string& path, const Bytes& data, WriteMode mode) override
    {
        const std::string shown = absolutePath(path);
        std::string target = path;
        struct stat st {};
        bool exists = false;
        const bool program = mode != WriteMode::Document;
        if (program) {
            // A program image replaces the directory entry: a link there is
            // replaced, and the file it names stays as it is.
            exists = ::lstat(target.c_str(), &st) == 0;
            if (exists && S_ISLNK(st.st_mode))
                exists = false;
            else if (exists && S_ISDIR(st.st_mode))
                throw Error(cannotCreateFileMessage(shown, EISDIR));
            else if (exists && !S_ISREG(st.st_mode))
                throw Error("Cannot create file \"" + shown
                            + "\". Something other than a regular file is in its place.");
        } else {
            exists = ::stat(target.c_str(), &st) == 0;
            struct stat lst {};
            const bool link = ::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode);
            if (exists) {
                // A user's document reached through a link is updated where it
                // lives, and the link stays.
                char real[PATH_MAX + 1];
                if (link && ::realpath(path.c_str(), real))
                    target = real;
            } else if (link) {
                // So is one whose link names a file not made yet: replacing the
                // link would cut it off from where the user keeps the file.
                target = danglingLinkTarget(path, shown);
            }
            if (exists && S_ISDIR(st.st_mode))
                throw Error(cannotCreateFileMessage(shown, EISDIR));
            if (exists && !S_ISREG(st.st_mode)) {
                writeInPlace(target, shown, data);
                return;
            }
        }

        // Renaming over a file needs no write permission on the file itself;
        // a user's document that is write-protected stays protected.
        if (exists && mode == WriteMode::Document && ::access(target.c_str(), W_OK) != 0)
            throw Error(cannotCreateFileMessage(shown, errno));

        mode_t perms = 0666 & ~currentUmask();
        if (program) {
            struct stat self {};
            if (::stat("/proc/self/exe", &self) == 0)
                perms = self.st_mode & 07777;
        } else if (exists) {
            perms = st.st_mode & 07777;
        }

        std::string temp = folderOf(target) + "." + fileNameOf(target) + ".XXXXXX";
        std::vector<char> tempName(temp.begin(), temp.end());
        tempName.push_back('\0');
        int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
        if (fd < 0)
            throw Error(cannotCreateFileMessage(shown, errno));
        const bool flush = mode != WriteMode::SwapCopy;
        bool ok = writeAll(fd, data) && ::fchmod(fd, perms) == 0 && (!flush || ::fsync(fd) == 0);
        int err = errno;
        if (::close(fd) != 0 && ok) {
            ok = false;
            err = errno;
        }
        if (ok && ::rename(tempName.data(), target.c_str()) != 0) {
            ok = false;
            err = errno;
        }
        if (!ok) {
            ::unlink(tempName.data());
            throw Error(cannotCreateFileMessage(shown, err));
        }
        if (!flush)
            return;
        std::string folder = folderOf(target);
        int dirfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirfd >= 0) {
            ::fsync(dirfd);
            ::close(dirfd);
        }
    }

    bool startProgram(const std::string& file, const std::string& parameters) override
    {
        if (file.empty())
            return false;
        std::string program = file.find('/') == std::string::npos ? "./" + file : file;
        return spawn(program, splitParameters(parameters), false);
    }

    bool openInBrowser(const std::string& address) override
    {
        if (!isBrowserAddress(address))
            return false;
        std::string program = "xdg-open";
        if (const char* browser = std::getenv("BROWSER"); browser && *browser) {
            program = browser;
            // $BROWSER may list several programs separated by colons; take the first.
            if (auto colon = program.find(':'); colon != std::string::npos)
                program.resize(colon);
        }
        return spawn(program, {address}, true);
    }

    void requestQuit() override { quit_ = true; }
    bool quitRequested() override { return quit_; }

    int startCompanion(const std::vector<std::string>& argv, const std::string& outputFile) override;
    bool companionRunning(int pid) override;
    void stopCompanion(int pid, int graceMs) override;
    std::string findInPath(const std::string& name) override;
    std::string createPrivateFolder(const std::string& prefix) override;
    bool removeFolder(const std::string& path) override;

private:
    static constexpr char kChainLockVariable[] = "SITEKIT_CHAIN_LOCK_FD";

    // The lock a chain's earlier process passed on: an open folder that is
    // still locked by that open file description.
    void adoptChainLock()
    {
        const char* value = std::getenv(kChainLockVariable);
        if (!value || !*value)
            return;
        char* end = nullptr;
        const long fd = std::strtol(value, &end, 10);
        struct stat st {};
        if (*end != '\0' || fd < 0 || fd > INT_MAX || ::fstat(static_cast<int>(fd), &st) != 0 || !S_ISDIR(st.st_mode)) {
            ::unsetenv(kChainLockVariable);
            return;
        }
        lockFd_ = static_cast<int>(fd);
    }

    int lockFd_ = -1;
    std::atomic<bool> quit_{false};
};

// Only async-signal-safe calls between fork and exec: the GUI process has
// other threads. A failed exec reports its errno through the close-on-exec
// pipe, so the caller knows at once whether the program runs.
int PosixServices::startCompanion(const std::vector<std::string>& argv, const std::string& outputFile)
{
    if (argv.empty() || argv.front().empty()) {
        errno = EINVAL;
        return -1;
    }
    std::string program = argv.front();
    if (program.find('/') == std::string::npos) {
        program = findInPath(program);
        if (program.empty()) {
            errno = ENOENT;
            return -1;
        }
    }
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    int output = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (output < 0)
        return -1;
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        int err = errno;
        ::close(output);
        errno = err;
        return -1;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The parent may have died before the signal was armed.
        if (::getppid() != parent)
            ::_exit(127);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        int input = ::open("/dev/null", O_RDONLY);
        if (input >= 0 && ::dup2(input, 0) >= 0 && ::dup2(output, 1) >= 0 && ::dup2(output, 2) >= 0) {
            // Only the report pipe stays open above 2, and it closes on exec.
            const unsigned keep = static_cast<unsigned>(report[1]);
            if (keep > 3)
                ::close_range(3, keep - 1, 0);
            ::close_range(keep + 1, ~0U, 0);
            ::execv(program.c_str(), args.data());
        }
        int err = errno;
        (void)!::write(report[1], &err, sizeof err);
        ::_exit(127);
    }
    int err = errno;
    ::close(output);
    ::close(report[1]);
    if (pid < 0) {
        ::close(report[0]);
        errno = err;
        return -1;
    }
    int childErr = 0;
    ssize_t n;
    do
        n = ::read(report[0], &childErr, sizeof childErr);
    while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (n > 0) {
        ::waitpid(pid, nullptr, 0);
        errno = childErr;
        return -1;
    }
    return pid;
}

bool PosixServices::companionRunning(int pid)
{
    if (pid <= 0)
        return false;
    int status = 0;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    return r == 0;
}

void PosixServices::stopCompanion(int pid, int graceMs)
{
    if (pid <= 0)
        return;
    ::kill(-pid, SIGTERM);
    const uint32_t start = tickCount();
    while (::waitpid(pid, nullptr, WNOHANG) == 0) {
        if (static_cast<int>(tickCount() - start) >= graceMs) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            break;
        }
        ::poll(nullptr, 0, 10);
    }
    // Whatever of the group outlived its leader.
    ::kill(-pid, SIGKILL);
}

std::string PosixServices::findInPath(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return {};
    const char* path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (dir.empty())
            dir = ".";
        std::string candidate = dir + "/" + name;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate.starts_with("/") ? candidate : absolutePath(candidate);
        start = end + 1;
    }
    return {};
}

std::string PosixServices::createPrivateFolder(const std::string& prefix)
{
    std::string base = "/tmp";
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp == '/') {
        std::string own = tmp;
        bool plain = std::all_of(own.begin(), own.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("/._+-", c);
        });
        if (plain)
            base = own;
    }
    while (base.size() > 1 && base.ends_with("/"))
        base.pop_back();
    std::string pattern = base + "/" + prefix + "XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw Error(cannotCreateFileMessage(base + "/" + prefix + "XXXXXX", errno));
    return pattern;
}

namespace {

bool removeTree(int parentFd, const char* name)
{
    if (::unlinkat(parentFd, name, 0) == 0 || errno == ENOENT)
        return true;
    if (errno != EISDIR && errno != EPERM)
        return false;
    int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    while (dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        ok = removeTree(::dirfd(dir), entry->d_name) && ok;
    }
    ::closedir(dir);
    return (::unlinkat(parentFd, name, AT_REMOVEDIR) == 0 || errno == ENOENT) && ok;
}

} // namespace

bool PosixServices::removeFolder(const std::string& path)
{
    if (path.empty())
        return false;
    return removeTree(AT_FDCWD, path.c_str());
}

Services*& current()
{
    static Services* s = nullptr;
    return s;
}

} // namespace

MappedFile::~MappedFile()
{
    if (address_)
        ::munmap(const_cast<void*>(address_), size_);
}

void MappedFile::forget(std::string_view part) const
{
    const auto begin = reinterpret_cast<std::uintptr_t>(part.data());
    const auto end = begin + part.size();
    const auto mapped = reinterpret_cast<std::uintptr_t>(address_);
    if (!address_ || begin < mapped || end > mapped + size_)
        return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (begin + page - 1) / page * page;
    // The mapping reaches to the end of its last page, so a part that ends
    // with the file takes that page along.
    const std::uintptr_t last = end == mapped + size_ ? (end + page - 1) / page * page : end / page * page;
    // A private mapping that was never written: dropped pages come back from
    // the file unchanged.
    if (first < last)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : address_(std::exchange(other.address_, nullptr))
    , size_(std::exchange(other.size_, 0))
{
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept
{
    if (this != &other) {
        MappedFile old(std::move(*this));
        address_ = std::exchange(other.address_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

std::string cannotCreateFileMessage(const std::string& path, int err)
{
    return "Cannot create file \"" + path + "\". " + reasonOf(err) + ".";
}

std::string cannotOpenFileMessage(const std::string& path, int err)
{
    // 0: something that is no regular file, such as a pipe or a device.
    const std::string reason = err == 0 ? "It is not a regular file" : reasonOf(err);
    return "Cannot open file \"" + absolutePath(path) + "\". " + reason + ".";
}

std::string sizeText(std::size_t bytes)
{
    constexpr std::size_t KiB = 1024, MiB = 1024 * KiB;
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
    return previous ? previous : &posixServices();
}

std::vector<std::string> splitParameters(const std::string& parameters)
{
    std::vector<std::string> args;
    std::string arg;
    bool inArg = false, quoted = false;
    for (char c : parameters) {
        if (c == '"') {
            quoted = !quoted;
            inArg = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inArg)
                args.push_back(arg);
            arg.clear();
            inArg = false;
        } else {
            arg += c;
            inArg = true;
        }
    }
    if (inArg)
        args.push_back(arg);
    return args;
}

bool isWebAddress(const std::string& address)
{
    auto startsNoCase = [&](const char* prefix) {
        size_t n = std::strlen(prefix);
        if (address.size() <= n)
            return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(address[i])) != prefix[i])
                return false;
        return true;
    };
    return startsNoCase("http://") || startsNoCase("https://");
}

bool isBrowserAddress(const std::string& address)
{
    return address.starts_with("/") || address.starts_with("file:///") || isWebAddress(address);
}

std::string folderOf(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string fileNameOf(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string absolutePath(const std::string& path)
{
    if (path.starts_with("/"))
        return path;
    std::string cwd = services().currentDirectory();
    if (cwd.empty())
        return path;
    return cwd + (cwd.ends_with("/") ? "" : "/") + path;
}

} // namespace platform
