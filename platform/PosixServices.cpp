#include "Services.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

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
        struct stat st{};
        return ::stat(path.c_str(), &st) == 0;
    }

    bool isReadOnly(const std::string& path) override
    {
        struct stat st{};
        if (::stat(path.c_str(), &st) != 0)
            return false;
        return (st.st_mode & S_IWUSR) == 0 || ::access(path.c_str(), W_OK) != 0;
    }

    bool clearReadOnly(const std::string& path) override
    {
        struct stat st{};
        if (::stat(path.c_str(), &st) != 0)
            return false;
        return ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
    }

    bool deleteFile(const std::string& path) override
    {
        return ::unlink(path.c_str()) == 0 || errno == ENOENT;
    }

    bool createDirectory(const std::string& path) override { return ::mkdir(path.c_str(), 0777) == 0; }

    std::string userDataRoot() override
    {
        if (const char* own = std::getenv("SITEKIT_USER_ROOT"); own && *own)
            return own;
        if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
            return xdg;
        const char* home = std::getenv("HOME");
        return std::string(home && *home ? home : "/tmp") + "/.local/share";
    }

    Bytes readFile(const std::string& path) override
    {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw Error(cannotOpenFileMessage(path, errno));
        Bytes data;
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
            data.append(buf, static_cast<size_t>(n));
        }
        ::close(fd);
        return data;
    }

    void writeFile(const std::string& path, const Bytes& data, WriteMode mode) override
    {
        const std::string shown = absolutePath(path);
        std::string target = path;
        struct stat st{};
        bool exists = ::stat(target.c_str(), &st) == 0;
        if (exists) {
            // Write through a symbolic link to the file it names, keeping the link.
            char real[PATH_MAX + 1];
            struct stat lst{};
            if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode) && ::realpath(path.c_str(), real))
                target = real;
        }
        if (exists && S_ISDIR(st.st_mode))
            throw Error(cannotCreateFileMessage(shown, EISDIR));
        if (exists && !S_ISREG(st.st_mode)) {
            // A device or pipe cannot be replaced by renaming; write to it directly.
            int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (fd < 0)
                throw Error(cannotCreateFileMessage(shown, errno));
            bool ok = writeAll(fd, data);
            int err = errno;
            if (::close(fd) != 0 && ok) {
                ok = false;
                err = errno;
            }
            if (!ok)
                throw Error(cannotCreateFileMessage(shown, err));
            return;
        }

        // Renaming over a file needs no write permission on the file itself;
        // a user's document that is write-protected stays protected.
        if (exists && mode == WriteMode::Document && ::access(target.c_str(), W_OK) != 0)
            throw Error(cannotCreateFileMessage(shown, errno));

        mode_t perms = 0666 & ~currentUmask();
        if (mode == WriteMode::Executable) {
            struct stat self{};
            if (::stat("/proc/self/exe", &self) == 0)
                perms = self.st_mode & 07777;
        } else if (exists) {
            perms = st.st_mode & 07777;
        }

        std::string temp = folderOf(target) + "." + fileNameOf(target) + ".XXXXXX";
        std::vector<char> tempName(temp.begin(), temp.end());
        tempName.push_back('\0');
        int fd = ::mkstemp(tempName.data());
        if (fd < 0)
            throw Error(cannotCreateFileMessage(shown, errno));
        bool ok = writeAll(fd, data) && ::fchmod(fd, perms) == 0 && ::fsync(fd) == 0;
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

private:
    std::atomic<bool> quit_{false};
};

Services*& current()
{
    static Services* s = nullptr;
    return s;
}

} // namespace

std::string cannotCreateFileMessage(const std::string& path, int err)
{
    return "Cannot create file \"" + path + "\". " + reasonOf(err) + ".";
}

std::string cannotOpenFileMessage(const std::string& path, int err)
{
    return "Cannot open file \"" + absolutePath(path) + "\". " + reasonOf(err) + ".";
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
