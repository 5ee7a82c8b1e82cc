// SPDX-License-Identifier: MIT
#pragma once
// Branded copies of the built programs for the window and process tests: the
// trailers a distributor's tool (or a careless one) leaves, what each should
// show, and the banner section; banner pictures and the real exebrand tool
// come from the rest of testing/.

#include "exestore/branding/Banner.h"
#include "exestore/branding/Branding.h"
#include "exestore/store/ExeStore.h"
#include "testing/BuiltPrograms.h"
#include "testing/Files.h"
#include "testing/JpegBytes.h"

#include <optional>
#include <string>
#include <vector>

namespace exestore::testing {

using exestore::MakeTrailer;
using platform::Bytes;
using testkit::exebrand;
using testkit::jpegBytes;
using testkit::readFile;
using testkit::writeFile;
using ToolResult = testkit::ProcessResult;

// A trailer written by hand: the text, then its length.
inline Bytes rawTrailer(const std::string& text)
{
    return text + TrailerLengthBytes(static_cast<std::int32_t>(text.size() + 4));
}

// What a program shows for the end of its file.
struct TrailerCase {
    const char* name;
    Bytes tail; // appended to the built program
    BrandingInfo shown;
};

inline std::vector<TrailerCase> trailerCases()
{
    using namespace std::string_literals;
    return {
        {"three quoted fields keep their blanks",
         MakeTrailer({"Acme  Web Tools", "Visit Acme", "https://acme.example/"}),
         {"Acme  Web Tools", "Visit Acme", "https://acme.example/"}},
        {"one field: the title only", MakeTrailer({"Solo Title"}), {"Solo Title", {}, {}}},
        {"two fields: no address", MakeTrailer({"Duo", "Our site"}), {"Duo", "Our site", {}}},
        {"four fields: the fourth is ignored",
         rawTrailer("\"Quad\"|\"Go\"|\"http://quad.example/\"|\"extra\"\r\n"),
         {"Quad", "Go", "http://quad.example/"}},
        {"an unquoted title splits at its blank", rawTrailer("Acme Tools\r\n"), {"Acme", "Tools", {}}},
        {"a title holding [*] shows it as written", MakeTrailer({"Tools [*] Shop"}), {"Tools [*] Shop", {}, {}}},
        {"no trailer", "", {}},
        {"length 4: an empty trailer", TrailerLengthBytes(4), {}},
        {"last four bytes zero", "\"Lost\"|\"Gone\"\r\n"s + Bytes(4, '\0'), {}},
    };
}

// The banner section as the programs store it.
inline Bytes bannerSection(const Bytes& data)
{
    Bytes section;
    AppendImageSection(kBannerSection, ScrambleBytes(data), section);
    return section;
}

} // namespace exestore::testing
