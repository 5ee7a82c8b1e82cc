// SPDX-License-Identifier: MIT
#include "PosixServices.h"

#include "Paths.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts other programs and looks after one kind of them, the companion. Programs and browsers go
// through spawn(), which keeps their process ids only so that a later start can reap them. A
// companion is forked by hand because its group, signals and open files must be arranged before
// exec; its id goes back to the caller, who passes it to companionRunning() or stopCompanion().
// Either of these may reap it.
extern char** environ;

namespace platform {

namespace {

// Children are not waited for; reap those that have ended so none lingers.
std::vector<pid_t>& startedChildren()
{
    static std::vector<pid_t> pids;
    return pids;
}

void reapEndedChildren()
{
    auto& pids = startedChildren();
    // waitpid gives 0 only while the child still runs. The id of an ended child and -1 for one
    // that is no longer ours both drop the entry, so an id is not asked for again after it may
    // have been reused.
    std::erase_if(pids, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

// Throws Error with SysError "start program" naming `shown`.
void spawn(const std::string& program, const std::vector<std::string>& args, bool searchPath, const std::string& shown)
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
        throw Error(SysError{rc, op::kStartProgram, shown});
    startedChildren().push_back(pid);
}

} // namespace

void PosixServices::startProgram(const std::string& file, const std::string& parameters)
{
    if (file.empty())
        throw Error(SysError{ENOENT, op::kStartProgram, file});
    std::string program = file.find('/') == std::string::npos ? "./" + file : file;
    spawn(program, splitParameters(parameters), false, absolutePath(file));
}

void PosixServices::openInBrowser(const std::string& address)
{
    if (!isBrowserAddress(address))
        throw Error(SysError{EINVAL, op::kOpenInBrowser, address});
    std::string program = "xdg-open";
    if (const char* browser = std::getenv("BROWSER"); browser && *browser) {
        program = browser;
        // $BROWSER may list several programs separated by colons; take the first.
        if (auto colon = program.find(':'); colon != std::string::npos)
            program.resize(colon);
    }
    spawn(program, {address}, true, program);
}

// Only async-signal-safe calls between fork and exec: the GUI process has
// other threads. A failed exec reports its errno through the close-on-exec
// pipe, so the caller knows at once whether the program runs.
int PosixServices::startCompanion(const std::vector<std::string>& argv, const std::string& outputFile)
{
    if (argv.empty() || argv.front().empty())
        throw Error(SysError{EINVAL, op::kStartProgram, ""});
    const auto refused = [&](int err) { return Error(SysError{err, op::kStartProgram, argv.front()}); };
    std::string program = argv.front();
    if (program.find('/') == std::string::npos) {
        program = findInPath(program);
        if (program.empty())
            throw refused(ENOENT);
    }
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    int output = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (output < 0)
        throw Error(SysError{errno, op::kCreateFile, absolutePath(outputFile)});
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        int err = errno;
        ::close(output);
        throw refused(err);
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
        throw refused(err);
    }
    int childErr = 0;
    ssize_t n;
    do
        n = ::read(report[0], &childErr, sizeof childErr);
    while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (n > 0) {
        ::waitpid(pid, nullptr, 0);
        throw refused(childErr);
    }
    return pid;
}

bool PosixServices::companionRunning(int pid)
{
    // To waitpid, 0 and negative numbers mean a group or any child, so they are turned away first.
    if (pid <= 0)
        return false;
    int status = 0;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    return r == 0;
}

void PosixServices::stopCompanion(int pid, int graceMs)
{
    // For 0, kill(-pid) would signal this process's own group.
    if (pid <= 0)
        return;
    ::kill(-pid, SIGTERM);
    const uint32_t start = tickCount();
    while (::waitpid(pid, nullptr, WNOHANG) == 0) {
        // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32
        // ms.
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
    // "<=" lets a trailing colon count as a last, empty entry: "/bin:" gives "/bin" and then ".",
    // since an empty entry means the current directory.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (dir.empty())
            dir = ".";
        std::string candidate = dir + "/" + name;
        struct stat st {};
        // Folders usually carry the execute bit too, so access alone would accept one.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate.starts_with("/") ? candidate : absolutePath(candidate);
        start = end + 1;
    }
    return {};
}

} // namespace platform
