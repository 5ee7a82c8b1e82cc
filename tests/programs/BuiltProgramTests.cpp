// SPDX-License-Identifier: MIT
// The built executables as files: what the section store and the branding
// reader would make of them before anything is appended.

#include "exestore/store/tests/StoreTestSupport.h"
#include "testing/BuiltPrograms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace exestore::testsupport;

namespace {

// The built programs, and this test.
std::vector<fs::path> builtPrograms()
{
    return {fs::read_symlink("/proc/self/exe"), testkit::built::pelmora(), testkit::built::ombrisk(),
            testkit::built::swapdemo()};
}

// Every marker search takes the first occurrence to be an appended section,
// so no built program may hold a complete marker of its own.
TEST(BuiltPrograms, HoldNoCompleteSectionMarker)
{
    const std::string startMarker = fromHex("53 4F 21 23 4A 50 47 32");
    const std::string endMarker = fromHex("45 4F 21 23 4A 50 47 32");
    for (const auto& program : builtPrograms()) {
        const std::string bytes = readFile(program);
        ASSERT_FALSE(bytes.empty()) << program;
        EXPECT_EQ(bytes.find(startMarker), std::string::npos) << program;
        EXPECT_EQ(bytes.find(endMarker), std::string::npos) << program;
    }
}

// An unbranded program must not end in four bytes that read as a trailer
// length, or part of its own code would be taken as branding texts.
TEST(BuiltPrograms, DoNotEndInATrailerLength)
{
    for (const auto& program : builtPrograms()) {
        const std::string name = program.filename().string();
        if (name != "pelmora" && name != "ombrisk")
            continue;
        const std::string bytes = readFile(program);
        ASSERT_GE(bytes.size(), 4u) << program;
        uint32_t raw = 0;
        for (int i = 1; i <= 4; ++i)
            raw = raw << 8 | static_cast<unsigned char>(bytes[bytes.size() - i]);
        const auto length = static_cast<int32_t>(raw); // little-endian, signed
        EXPECT_TRUE(length < 4 || static_cast<uint64_t>(length) > bytes.size()) << program << " ends in " << length;
    }
}

} // namespace
