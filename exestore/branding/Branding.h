// SPDX-License-Identifier: MIT
#pragma once
// The distributor's branding at the end of a program file: the trailer that
// holds the title, link caption and link address, and the splitter that
// takes it apart. Nothing here needs a window system.
//
// A trailer is the trailer text followed by its length, T + 4, as a
// little-endian signed 32-bit number; it is always the last thing in the file.

#include "exestore/store/ExeStore.h"
#include "platform/Services.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace exestore {

// Up to three texts; a later one exists only when the earlier ones do.
struct BrandingInfo {
    std::optional<std::string> title;
    std::optional<std::string> linkCaption;
    std::optional<std::string> linkAddress;

    bool operator==(const BrandingInfo&) const = default;
};

// LocateTrailer and TrailerPlace come with the section store (ExeStore.h):
// where sections may lie depends on where the trailer begins.

// The text as the programs see it: cut at the first zero byte, every line
// break (CR LF, lone CR, lone LF) made CR LF, every line, the last one
// included, ending in CR LF. An empty text stays empty.
std::string ShapeTrailerText(std::string_view raw);

// The shaped trailer text of an image held in memory; empty without a trailer.
std::string TrailerTextOf(std::string_view image);

// The shaped trailer text of the file at the path; empty when there is no
// such file or it has no trailer. Throws platform::Error when the file
// cannot be read. Nothing is written beside the file.
std::string ReadTrailerText(const std::string& path);

// The fields of delimited text: blanks (codes 1 to 32) outside double quotes
// separate fields as the delimiter does, a quoted field keeps its blanks and
// reads two double quotes as one, the text ends at its first zero byte, and
// a quote that is never closed runs to the end of the text.
std::vector<std::string> SplitDelimited(char delimiter, const std::string& text);

// The branding of the program file at the path (fields after the third are
// ignored). Throws platform::Error when the file cannot be read.
BrandingInfo LoadBranding(const std::string& path);

// The fields split from a trailer text, as LoadBranding takes them.
BrandingInfo BrandingFromText(const std::string& trailerText);

// A whole trailer for the fields (each in double quotes with inner quotes
// doubled, joined by "|", then CR LF, then the length). No fields give an
// empty trailer, which reads as no branding. Throws platform::Error when a
// field holds a line break or a zero byte, which would not read back as typed.
platform::Bytes MakeTrailer(const std::vector<std::string>& fields);

// The four bytes that end a trailer: its length, little-endian.
platform::Bytes TrailerLengthBytes(std::int32_t length);

} // namespace exestore
