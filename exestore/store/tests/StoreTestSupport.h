// SPDX-License-Identifier: MIT
#pragma once
// Small helpers shared by the section store and protocol tests.

#include "exestore/store/ExeStore.h"
#include "testing/Files.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace exestore::testsupport {

namespace fs = std::filesystem;

using testkit::KeepCurrentDirectory;
using testkit::readFile;
using testkit::TempDir;
using testkit::writeFile;

// Bytes from hexadecimal text ("53 4F ..."), decoded at run time so that the
// bytes themselves never stand in the test program.
inline std::string fromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        i += 2;
    }
    return bytes;
}

// A section as the store writes it.
inline std::string section(const std::string& name, const std::string& data)
{
    return SectionStartMarker(name) + data + SectionEndMarker(name);
}

// A branding trailer: the text, then its length with these four bytes.
inline std::string trailerHolding(const std::string& text)
{
    std::string trailer = text;
    const auto length = static_cast<uint32_t>(text.size() + 4);
    for (int i = 0; i < 4; ++i)
        trailer += static_cast<char>((length >> (8 * i)) & 0xFF);
    return trailer;
}

} // namespace exestore::testsupport
