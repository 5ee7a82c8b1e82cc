// SPDX-License-Identifier: MIT
// The splitter on any text; the first byte is the delimiter.

#include "FuzzCheck.h"

#include "exestore/branding/Branding.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const char delimiter = static_cast<char>(data[0]);
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::vector<std::string> fields = exestore::SplitDelimited(delimiter, text);

    const std::string cut = text.substr(0, text.find('\0'));
    FUZZ_CHECK(fields.size() <= cut.size() + 1);
    std::size_t total = 0;
    for (const std::string& field : fields) {
        FUZZ_CHECK(field.find('\0') == std::string::npos);
        total += field.size();
    }
    FUZZ_CHECK(total <= cut.size());
    // Nothing after the first zero byte counts.
    FUZZ_CHECK(exestore::SplitDelimited(delimiter, cut) == fields);
    return 0;
}
