// SPDX-License-Identifier: MIT
#include "Environment.h"

#include <cstdlib>

namespace testkit {

namespace {

// Changes variables through put and keeps each earlier value in saved_, which the destructor plays
// back.
void put(const std::string& name, const std::optional<std::string>& value)
{
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
}

} // namespace

void ScopedEnvironment::set(const std::string& name, const std::optional<std::string>& value)
{
    const char* old = std::getenv(name.c_str());
    // Copied before put, since setenv may invalidate the pointer from getenv.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    put(name, value);
}

ScopedEnvironment::~ScopedEnvironment()
{
    // Newest first: X=1 set to 2, then 3, goes back to 2, then 1.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
        put(it->first, it->second);
}

} // namespace testkit
