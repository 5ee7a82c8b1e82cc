// SPDX-License-Identifier: MIT
// The contact form's settings reader on any file content: it gives settings
// or refuses the file, and what it gives is written and read back the same.

#include "FuzzCheck.h"

#include "contactform/core/SettingsFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string content(reinterpret_cast<const char*>(data), size);
    contactform::ContactFormSettings read;
    try {
        read = contactform::SettingsFromJson(content, "/fuzz.json");
    } catch (const contactform::SettingsFileError& e) {
        FUZZ_CHECK(e.path() == "/fuzz.json");
        FUZZ_CHECK(!e.problem().empty());
        return 0;
    }
    FUZZ_CHECK(!contactform::SettingsFileProblem(read));
    FUZZ_CHECK(contactform::SettingsFromJson(contactform::SettingsToJson(read), "/again.json") == read);
    return 0;
}
