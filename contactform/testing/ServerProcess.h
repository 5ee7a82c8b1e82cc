// SPDX-License-Identifier: MIT
#pragma once
// A server program that a test runs beside it (php -S, redis-server, the
// test mail server): in a process group of its own, reading nothing, its
// standard output and error in a log file.

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

namespace webtest {

class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess() { stop(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts `argv` (argv[0] looked up in PATH) with its output in `logPath`
    // and waits until `ready` says it serves. False, with the process gone,
    // when it ends first (a port already taken, a bad option) or is not ready
    // within `limit`; the log says why. stop() ends it with `stopSignal`.
    bool start(std::vector<std::string> argv, const std::string& logPath, const std::function<bool()>& ready,
               std::chrono::seconds limit, int stopSignal = SIGKILL);

    // Ends the process and waits for it; nothing when none runs.
    void stop();

private:
    int pid_ = -1;
    int stopSignal_ = SIGKILL;
};

} // namespace webtest
