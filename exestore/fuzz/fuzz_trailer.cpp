// SPDX-License-Identifier: MIT
// The trailer reader on any file content, and the trailer writer against it.

#include "FuzzCheck.h"

#include "exestore/branding/Branding.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const platform::Bytes file(reinterpret_cast<const char*>(data), size);

    const exestore::TrailerPlace place = exestore::LocateTrailer(file);
    if (place.present)
        FUZZ_CHECK(place.textOffset + place.textSize + 4 == file.size());

    const std::string text = exestore::TrailerTextOf(file);
    FUZZ_CHECK(exestore::ShapeTrailerText(text) == text);
    FUZZ_CHECK(text.find('\0') == std::string::npos);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r')
            FUZZ_CHECK(i + 1 < text.size() && text[i + 1] == '\n');
        if (text[i] == '\n')
            FUZZ_CHECK(i > 0 && text[i - 1] == '\r');
    }
    FUZZ_CHECK(text.empty() || text.ends_with("\r\n"));
    exestore::BrandingFromText(text);

    // The input read as up to three texts (split at byte 1) must read back
    // exactly as written behind the input, whatever the input ends in.
    std::vector<std::string> fields;
    std::string field;
    for (char c : file) {
        if (c == '\x01' && fields.size() < 2) {
            fields.push_back(field);
            field.clear();
        } else if (c != '\r' && c != '\n' && c != '\0') {
            field += c;
        }
    }
    fields.push_back(field);
    const platform::Bytes branded = file + exestore::MakeTrailer(fields);
    FUZZ_CHECK(exestore::SplitDelimited('|', exestore::TrailerTextOf(branded)) == fields);
    return 0;
}
