// SPDX-License-Identifier: MIT
#pragma once
// Running a program to its end, for tests.

#include <chrono>
#include <string>
#include <vector>

namespace testkit {

struct ProcessResult {
    int exitCode = -1; // -1 when ended by a signal or killed at the time limit
    bool timedOut = false;
    std::string out;
    std::string err;
};

// Runs a program (argv[0] is looked up in PATH) with `input` on standard
// input, the environment extended or overridden by `env` ("NAME=value"), and
// kills it and its process group after `limit`. A program that cannot be
// started ends with 127 and says why on standard error.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input = {},
                         const std::vector<std::string>& env = {},
                         std::chrono::seconds limit = std::chrono::seconds(60));

// The texts as the null-ended array exec takes; they must outlive it.
std::vector<char*> execArguments(std::vector<std::string>& texts);

} // namespace testkit
