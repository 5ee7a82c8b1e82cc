// SPDX-License-Identifier: MIT
#pragma once
// A real redis-server on 127.0.0.1, on a port and in a folder of its own,
// keeping nothing on disk; started by the constructor, stopped by the
// destructor. Commands go to it through redis-cli.

#include "contactform/testing/WebHarness.h"
#include "testing/Files.h"
#include "testing/Processes.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace redistest {

// True when something accepts a connection on 127.0.0.1:port.
inline bool Accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool accepted = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return accepted;
}

class RedisServer {
public:
    // `more`: further configuration, as redis-server takes it on its command
    // line ("--requirepass", "secret").
    explicit RedisServer(std::vector<std::string> more = {})
    {
        for (int attempt = 0; attempt < 5 && port_ == 0; ++attempt) {
            const int port = webtest::FreePort();
            std::vector<std::string> args = {"redis-server",
                                             "--port",
                                             std::to_string(port),
                                             "--bind",
                                             "127.0.0.1",
                                             "--save",
                                             "",
                                             "--appendonly",
                                             "no",
                                             "--dir",
                                             dir_.file(""),
                                             "--daemonize",
                                             "no",
                                             "--logfile",
                                             "",
                                             "--protected-mode",
                                             "no"};
            args.insert(args.end(), more.begin(), more.end());
            auto cArgs = testkit::execArguments(args);
            const std::string log = dir_.file("redis.log");
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::setpgid(0, 0);
                const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                ::dup2(out, 1);
                ::dup2(out, 2);
                ::execvp(cArgs[0], cArgs.data());
                ::_exit(127);
            }
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (std::chrono::steady_clock::now() < deadline) {
                int status;
                if (::waitpid(pid, &status, WNOHANG) == pid)
                    break; // the port was taken, or redis-server failed
                if (Accepts(port)) {
                    pid_ = pid;
                    port_ = port;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (port_ == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
                log_ = testkit::readFile(log);
            }
        }
        if (port_ == 0)
            throw std::runtime_error("redis-server did not start: " + log_);
    }
    ~RedisServer() { stop(); }
    RedisServer(const RedisServer&) = delete;
    RedisServer& operator=(const RedisServer&) = delete;

    int port() const { return port_; }
    std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }

    // redis-cli's answer to one command, without its last line feed.
    std::string command(const std::vector<std::string>& words, const std::string& password = {}) const
    {
        std::vector<std::string> argv = {"redis-cli", "-p", std::to_string(port_), "--no-auth-warning"};
        if (!password.empty())
            argv.insert(argv.end(), {"-a", password});
        argv.insert(argv.end(), words.begin(), words.end());
        std::string out = testkit::runProcess(argv).out;
        if (out.ends_with("\n"))
            out.pop_back();
        return out;
    }

    void stop()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    testkit::TempDir dir_{"redis-server"};
    pid_t pid_ = -1;
    int port_ = 0;
    std::string log_;
};

} // namespace redistest
