#pragma once
// Small helpers shared by the section store and protocol tests.

#include "exestore/store/ExeStore.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdlib.h>
#include <string>
#include <unistd.h>

namespace exestore::testsupport {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path;
    TempDir()
    {
        std::string templ = (fs::temp_directory_path() / "exestore-XXXXXX").string();
        path = ::mkdtemp(templ.data());
    }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

inline std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void spit(const fs::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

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

// Restores the working directory, which the store changes.
struct KeepCurrentDirectory {
    fs::path saved = fs::current_path();
    ~KeepCurrentDirectory()
    {
        std::error_code ec;
        fs::current_path(saved, ec);
    }
};

} // namespace exestore::testsupport
