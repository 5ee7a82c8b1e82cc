// SPDX-License-Identifier: MIT
#pragma once
// Changes to the test process's environment that are undone however the test
// ends.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

// Sets or unsets environment variables; puts every one back as it was when
// it goes.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    // std::nullopt unsets the variable.
    void set(const std::string& name, const std::optional<std::string>& value);

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace testkit
