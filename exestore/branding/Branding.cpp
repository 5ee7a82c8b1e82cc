// SPDX-License-Identifier: MIT
#include "Branding.h"

#include <limits>

namespace exestore {

namespace {

// Reads and writes the branding at the end of a program file. Reading goes in steps: the trailer
// is located in the image, its text is cut and given uniform line breaks, then split into fields,
// of which the first three fill a BrandingInfo. Writing quotes the fields and appends the length,
// so that the same steps give the fields back.
bool isBlank(char c)
{
    // Plain char may be signed; without the cast, bytes above 127 would turn negative. Zero is not
    // a blank.
    auto u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}

// A quoted field starting at the opening quote; pos ends after the closing
// quote, or at the end of the text when the quote is never closed.
std::string quotedField(const std::string& text, std::size_t& pos)
{
    // Two quotes in a row add one and go on; a single quote ends the field. From "a""b" comes a"b.
    std::string field;
    ++pos;
    while (pos < text.size()) {
        if (text[pos] != '"') {
            field += text[pos++];
        } else if (pos + 1 < text.size() && text[pos + 1] == '"') {
            field += '"';
            pos += 2;
        } else {
            ++pos;
            break;
        }
    }
    return field;
}

} // namespace

std::string ShapeTrailerText(std::string_view raw)
{
    const std::string_view text = raw.substr(0, raw.find('\0'));
    std::string shaped;
    shaped.reserve(text.size() + 2);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        shaped.append(text, pos, end - pos);
        shaped += "\r\n";
        pos = end;
        // CR is tested before LF, so CR LF is taken as one break, while LF CR takes two rounds and
        // gives an empty line.
        if (pos < text.size() && text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;
    }
    return shaped;
}

std::string TrailerTextOf(std::string_view image)
{
    TrailerPlace place = LocateTrailer(image);
    if (!place.present)
        return {};
    return ShapeTrailerText(image.substr(place.textOffset, place.textSize));
}

std::string ReadTrailerText(const std::string& path)
{
    auto& services = platform::services();
    if (!services.fileExists(path))
        return {};
    return TrailerTextOf(services.readFile(path));
}

std::vector<std::string> SplitDelimited(char delimiter, const std::string& value)
{
    const std::string text = value.substr(0, value.find('\0'));
    std::vector<std::string> fields;
    std::size_t pos = 0;
    auto skipBlanks = [&] {
        while (pos < text.size() && isBlank(text[pos]))
            ++pos;
    };
    skipBlanks();
    // Each round takes at least one character: a field that is empty because a delimiter stands at
    // pos is followed by that delimiter being skipped.
    while (pos < text.size()) {
        if (text[pos] == '"') {
            fields.push_back(quotedField(text, pos));
        } else {
            std::size_t start = pos;
            while (pos < text.size() && !isBlank(text[pos]) && text[pos] != delimiter)
                ++pos;
            fields.push_back(text.substr(start, pos - start));
        }
        skipBlanks();
        if (pos < text.size() && text[pos] == delimiter) {
            // A delimiter as the very last character adds an empty field: "a|" gives "a" and "",
            // but "a| " only "a", since a blank still follows.
            if (pos + 1 == text.size())
                fields.emplace_back();
            ++pos;
            skipBlanks();
        }
    }
    return fields;
}

BrandingInfo BrandingFromText(const std::string& trailerText)
{
    std::vector<std::string> fields = SplitDelimited('|', trailerText);
    BrandingInfo info;
    std::optional<std::string>* slots[] = {&info.title, &info.linkCaption, &info.linkAddress};
    // Missing fields leave their slots unset, which differs from a field that is present but
    // empty.
    for (std::size_t i = 0; i < fields.size() && i < std::size(slots); ++i)
        *slots[i] = std::move(fields[i]);
    return info;
}

BrandingInfo LoadBranding(const std::string& path)
{
    return BrandingFromText(ReadTrailerText(path));
}

platform::Bytes MakeTrailer(const std::vector<std::string>& fields)
{
    std::string text;
    for (const std::string& field : fields) {
        // The explicit length 3 keeps the zero byte in the search set.
        if (field.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
            throw platform::Error("A branding text must be one line: \"" + field
                                  + "\" holds a line break or a zero byte.");
        // Text is empty only before the first field, as even an empty field adds two quotes.
        if (!text.empty())
            text += '|';
        text += '"';
        for (char c : field) {
            if (c == '"')
                text += '"';
            text += c;
        }
        text += '"';
    }
    if (!fields.empty())
        text += "\r\n";
    // Leaves room for the four length bytes, so the sum below fits a signed 32-bit number.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) - 4)
        throw platform::Error("The branding texts are too long.");
    // The length counts its own four bytes: the fields a"b and c make 12 bytes of text, so 16 is
    // stored.
    return text + TrailerLengthBytes(static_cast<std::int32_t>(text.size() + 4));
}

platform::Bytes TrailerLengthBytes(std::int32_t length)
{
    // Shifting the unsigned value makes negative lengths come out as their two's complement bytes.
    auto bits = static_cast<std::uint32_t>(length);
    platform::Bytes bytes;
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((bits >> (8 * i)) & 0xFF);
    return bytes;
}

} // namespace exestore
