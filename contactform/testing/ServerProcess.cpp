// SPDX-License-Identifier: MIT
#include "ServerProcess.h"

#include "Fail.h"

#include "testing/Processes.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace webtest {

// Runs one child process at a time: start() ends an earlier child, forks a new one and polls it
// every 20 ms until the ready check passes, the child ends or the limit is over. pid_ links both
// methods and is above zero only while a child is owned, so a repeated stop() does nothing.
bool ServerProcess::start(std::vector<std::string> argv, const std::string& logPath, const std::function<bool()>& ready,
                          std::chrono::seconds limit, int stopSignal)
{
    stop();
    auto cArgs = testkit::execArguments(argv);
    const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (log < 0)
        Fail("cannot create " + logPath);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(log);
        Fail("fork");
    }
    // If execvp fails, the child exits with 127 and the parent sees an ended process.
    if (pid == 0) {
        ::setpgid(0, 0);
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        ::dup2(log, 1);
        ::dup2(log, 2);
        ::execvp(cArgs[0], cArgs.data());
        ::_exit(127);
    }
    ::close(log);
    pid_ = pid;
    stopSignal_ = stopSignal;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        int status;
        // Tested before ready(), which might get its answer from another process on the same port.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            pid_ = -1; // it ended
            return false;
        }
        if (ready())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stopSignal_ = SIGKILL; // it hangs
    stop();
    return false;
}

void ServerProcess::stop()
{
    if (pid_ > 0) {
        ::kill(pid_, stopSignal_);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

} // namespace webtest
