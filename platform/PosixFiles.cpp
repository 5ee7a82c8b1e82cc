// SPDX-License-Identifier: MIT
#include "PosixServices.h"

#include "Paths.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

namespace {

// The path a chain of links ends in, where no file is yet; throws Error with
// SysError "create file" for a chain that does not end (ELOOP).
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
            throw Error(SysError{errno, op::kCreateFile, shown});
        const std::string next(named.data(), static_cast<std::size_t>(length));
        current = next.starts_with("/") ? next : folderOf(current) + next;
    }
    throw Error(SysError{ELOOP, op::kCreateFile, shown});
}

// Strips closing full stops, because the message functions add their own.
std::string reasonOf(int err)
{
    std::string text = std::strerror(err);
    while (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

// write may take only part of the data, so the loop goes on from where it stopped and retries
// after a signal. On false, errno still holds the reason for the caller.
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

// The mask can only be read by setting it, so the old value is put back at once.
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
        throw Error(SysError{errno, op::kCreateFile, shown});
    const int flags = ::fcntl(fd, F_GETFL);
    bool ok = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 && writeAll(fd, data);
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok)
        throw Error(SysError{err, op::kCreateFile, shown});
}

} // namespace

bool PosixServices::fileExists(const std::string& path)
{
    struct stat st {};
    // stat follows links, so a link to a missing file counts as not existing.
    return ::stat(path.c_str(), &st) == 0;
}

bool PosixServices::isReadOnly(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    // Read-only means that no write bit is set for anyone: 0444 qualifies, 0644 does not, whoever
    // asks.
    return (st.st_mode & 0222) == 0;
}

void PosixServices::clearReadOnly(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0)
        throw Error(SysError{errno, op::kChangeMode, absolutePath(path)});
}

bool PosixServices::mayWrite(const std::string& path)
{
    return ::access(path.c_str(), W_OK) == 0;
}

void PosixServices::deleteFile(const std::string& path)
{
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw Error(SysError{errno, op::kDeleteFile, absolutePath(path)});
}

void PosixServices::createDirectory(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0)
        throw Error(SysError{errno, op::kCreateFile, absolutePath(path)});
}

std::string PosixServices::userDataRoot()
{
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

// The order of the tests decides the answer: a link is reported before its owner is looked at, and
// a foreign owner before the write bits. With followLinks the file behind the link is judged, so
// Link is not returned. For the user's own file, 0775 gives Shared and 0755 gives Private.
Ownership PosixServices::ownershipOf(const std::string& path, bool followLinks)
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

bool PosixServices::sameFile(const std::string& a, const std::string& b)
{
    struct stat sa {
    }, sb{};
    // Device and inode together identify a file, so hard links and symbolic links to it match. If
    // either path is missing, the answer is false.
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev
        && sa.st_ino == sb.st_ino;
}

bool PosixServices::isRegularFile(const std::string& path)
{
    struct stat st {};
    // lstat looks at the entry itself, so a link to a regular file gives false.
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::string> PosixServices::folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    // A folder that cannot be opened gives the same empty list as an empty one.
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

Bytes PosixServices::readFile(const std::string& path, std::size_t maxSize)
{
    // Without O_NONBLOCK, opening a pipe waits for a writer for good.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw Error(SysError{errno, op::kOpenFile, absolutePath(path)});
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        throw Error(SysError{err, op::kOpenFile, absolutePath(path)});
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw Error(SysError{S_ISDIR(st.st_mode) ? EISDIR : 0, op::kOpenFile, absolutePath(path)});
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
            throw Error(SysError{err, op::kOpenFile, absolutePath(path)});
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

MappedFile PosixServices::mapFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw Error(SysError{errno, op::kOpenFile, absolutePath(path)});
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        throw Error(SysError{err, op::kOpenFile, absolutePath(path)});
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
        throw Error(SysError{err, op::kOpenFile, absolutePath(path)});
    return MappedFile(address, size);
}

void PosixServices::writeFile(const std::string& path, const Bytes& data, WriteMode mode)
{
    const std::string shown = absolutePath(path);
    std::string target = path;
    struct stat st {};
    bool exists = false;
    const bool program = mode == WriteMode::Executable || mode == WriteMode::SwapCopy;
    if (program) {
        // A program image replaces the directory entry: a link there is
        // replaced, and the file it names stays as it is.
        exists = ::lstat(target.c_str(), &st) == 0;
        if (exists && S_ISLNK(st.st_mode))
            exists = false;
        else if (exists && S_ISDIR(st.st_mode))
            throw Error(SysError{EISDIR, op::kCreateFile, shown});
        else if (exists && !S_ISREG(st.st_mode))
            throw Error(SysError{0, op::kCreateFile, shown});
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
            throw Error(SysError{EISDIR, op::kCreateFile, shown});
        if (exists && !S_ISREG(st.st_mode)) {
            writeInPlace(target, shown, data);
            return;
        }
    }

    // Renaming over a file needs no write permission on the file itself;
    // a user's document that is write-protected stays protected.
    if (exists && !program && ::access(target.c_str(), W_OK) != 0)
        throw Error(SysError{errno, op::kCreateFile, shown});

    mode_t perms = 0666 & ~currentUmask();
    if (mode == WriteMode::Secret) {
        perms = 0600; // the temporary file is made 0600: never readable by others, not for a moment
    } else if (program) {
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
        throw Error(SysError{errno, op::kCreateFile, shown});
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
        throw Error(SysError{err, op::kCreateFile, shown});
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
        throw Error(SysError{errno, op::kCreateFile, base + "/" + prefix + "XXXXXX"});
    return pattern;
}

namespace {

// Removes what it can below `name`; the errno of the first thing it could
// not remove, 0 when all is gone.
int removeTree(int parentFd, const char* name)
{
    if (::unlinkat(parentFd, name, 0) == 0 || errno == ENOENT)
        return 0;
    if (errno != EISDIR && errno != EPERM)
        return errno;
    int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int err = errno;
        ::close(fd);
        return err;
    }
    int first = 0;
    while (dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        const int err = removeTree(::dirfd(dir), entry->d_name);
        if (!first)
            first = err;
    }
    ::closedir(dir);
    if (::unlinkat(parentFd, name, AT_REMOVEDIR) != 0 && errno != ENOENT && !first)
        first = errno;
    return first;
}

} // namespace

void PosixServices::removeFolder(const std::string& path)
{
    if (path.empty())
        throw Error(SysError{ENOENT, op::kRemoveFolder, path});
    if (const int err = removeTree(AT_FDCWD, path.c_str()))
        throw Error(SysError{err, op::kRemoveFolder, absolutePath(path)});
}

MappedFile::~MappedFile()
{
    // A moved-from or empty object has a null address and unmaps nothing.
    if (address_)
        ::munmap(const_cast<void*>(address_), size_);
}

// Drops only pages that lie wholly inside the part, since neighbouring data may share the first
// and last. With 4096-byte pages, a part covering offsets 5000 to 13000 frees 8192 to 12288. A
// part outside the mapping is ignored.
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
    // Without this test, a self-move would hand the mapping to old and lose it.
    if (this != &other) {
        // old takes over the current mapping and unmaps it at the end of this block.
        MappedFile old(std::move(*this));
        address_ = std::exchange(other.address_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

std::string SysError::message() const
{
    std::string reason;
    if (code != 0)
        reason = reasonOf(code);
    else if (operation == op::kOpenFile)
        reason = "It is not a regular file"; // such as a pipe or a device
    else
        reason = "Something other than a regular file is in its place";
    return "Cannot " + operation + " \"" + path + "\". " + reason + ".";
}

Error::Error(SysError refusal) : std::runtime_error(refusal.message()), system_(std::move(refusal))
{
}

} // namespace platform
