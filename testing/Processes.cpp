// SPDX-License-Identifier: MIT
#include "Processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

// Starts a program by fork and exec with its standard streams on pipes, then feeds the input and
// collects both outputs in a poll loop until the outputs close or the time limit passes. The child
// leads its own process group, so that the limit can kill its descendants too. Failures in the
// parent throw, while a failed exec shows up as exit code 127 with a text on the child's standard
// error.
extern char** environ;

namespace testkit {

namespace {

[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error("running a process: " + what + (errno ? std::string(": ") + std::strerror(errno) : ""));
}

// The current environment with `env` laid over it.
std::vector<std::string> environment(const std::vector<std::string>& env)
{
    std::vector<std::string> result;
    // Entries match by the part before '=': PATH=/x in env drops the inherited PATH, so the child
    // gets one value.
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool replaced = std::any_of(env.begin(), env.end(),
                                    [&](const std::string& x) { return nameOf(x) == nameOf(entry); });
        if (!replaced)
            result.push_back(entry);
    }
    result.insert(result.end(), env.begin(), env.end());
    return result;
}

} // namespace

std::vector<char*> execArguments(std::vector<std::string>& texts)
{
    std::vector<char*> result;
    for (auto& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input,
                         const std::vector<std::string>& env, std::chrono::seconds limit)
{
    int in[2], out[2], err[2];
    // Close-on-exec keeps the original pipe ends out of the started program, where a stray write
    // end would hold off end of file; dup2 clears the flag on the copies at 0, 1 and 2.
    if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC))
        fail("pipe");
    std::vector<std::string> args = argv;
    std::vector<std::string> variables = environment(env);
    auto cArgs = execArguments(args);
    auto cEnv = execArguments(variables);

    pid_t pid = ::fork();
    if (pid < 0)
        fail("fork");
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::setpgid(0, 0);
        ::execvpe(cArgs[0], cArgs.data(), cEnv.data());
        // Reached only when exec failed; descriptor 2 is already the pipe, so the text lands in
        // result.err.
        std::string message = std::string("cannot start ") + cArgs[0] + ": " + std::strerror(errno) + "\n";
        (void)!::write(2, message.data(), message.size());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    ::signal(SIGPIPE, SIG_IGN);

    ProcessResult result;
    size_t written = 0;
    int inFd = in[1];
    if (input.empty()) {
        ::close(inFd);
        // -1 marks a closed descriptor; poll skips negative ones and leaves their revents 0.
        inFd = -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string* sinks[2] = {&result.out, &result.err};
    int fds[2] = {out[0], err[0]};
    while (fds[0] >= 0 || fds[1] >= 0) {
        pollfd polls[3];
        int n = 0;
        for (int i = 0; i < 2; ++i)
            polls[n++] = {fds[i], POLLIN, 0};
        polls[n++] = {inFd, POLLOUT, 0};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            ::kill(-pid, SIGKILL);
            // Output read so far is kept; the descriptors still open are closed after the loop.
            break;
        }
        // An interrupted poll leaves revents at 0, so the loop goes round again with the remaining
        // time recalculated.
        if (::poll(polls, n, static_cast<int>(left.count())) < 0 && errno != EINTR)
            fail("poll");
        for (int i = 0; i < 2; ++i) {
            // POLLHUP counts too, since buffered data may remain; a read of 0 bytes then closes
            // this end.
            if (fds[i] >= 0 && (polls[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                char buffer[65536];
                ssize_t got = ::read(fds[i], buffer, sizeof buffer);
                if (got > 0) {
                    sinks[i]->append(buffer, static_cast<size_t>(got));
                } else if (got == 0 || errno != EINTR) {
                    ::close(fds[i]);
                    fds[i] = -1;
                }
            }
        }
        if (inFd >= 0 && (polls[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t put = ::write(inFd, input.data() + written, input.size() - written);
            if (put > 0)
                written += static_cast<size_t>(put);
            // With SIGPIPE ignored, a program that closes its input early makes write fail; the
            // rest of the input is dropped and output is still collected.
            if (put < 0 || written == input.size()) {
                ::close(inFd);
                inFd = -1;
            }
        }
    }
    for (int fd : {fds[0], fds[1], inFd})
        if (fd >= 0)
            ::close(fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // After a timeout even a normal exit is reported as -1.
    result.exitCode = WIFEXITED(status) && !result.timedOut ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace testkit
