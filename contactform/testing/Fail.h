// SPDX-License-Identifier: MIT
#pragma once
// How the harness's pieces give up: an exception that says what failed and,
// when a system call did, why (errno; clear it first for other failures).

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace webtest {

[[noreturn]] inline void Fail(const std::string& what)
{
    throw std::runtime_error("web test harness: " + what + (errno ? std::string(": ") + std::strerror(errno) : ""));
}

} // namespace webtest
