// SPDX-License-Identifier: MIT
#pragma once
// A real redis-server on 127.0.0.1, on a port and in a folder of its own,
// keeping nothing on disk; started by the constructor, stopped by the
// destructor. Commands go to it through redis-cli.

#include "contactform/testing/LocalPorts.h"
#include "contactform/testing/ServerProcess.h"
#include "testing/Files.h"
#include "testing/Processes.h"

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace redistest {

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
            const std::string log = dir_.file("redis.log");
            // Another process may take the free port first: try a new one.
            if (process_.start(
                    args, log, [port] { return webtest::Accepts(port); }, std::chrono::seconds(20)))
                port_ = port;
            else
                log_ = testkit::readFile(log);
        }
        if (port_ == 0)
            throw std::runtime_error("redis-server did not start: " + log_);
    }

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

    void stop() { process_.stop(); }

private:
    testkit::TempDir dir_{"redis-server"};
    webtest::ServerProcess process_; // stopped before its folder goes
    int port_ = 0;
    std::string log_;
};

} // namespace redistest
