// SPDX-License-Identifier: MIT
#include "Escaping.h"

#include <cstdio>

namespace contactform::detail {

namespace {

// Inside a PHP double-quoted string: `\`, `"` and `$` (which would start an
// escape, end the string or interpolate a variable) get a backslash.
std::string PhpDoubleQuoted(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Every other byte, line breaks included, goes through as it is: `a$b` becomes `a\$b`, and
        // a typed backslash and n become `\\n`, which PHP reads as those two characters.
        if (c == '\\' || c == '"' || c == '$')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace

std::string PhpString(std::string_view text)
{
    return "\"" + PhpDoubleQuoted(text) + "\"";
}

std::string HtmlEscaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // One pass over the input, so the `&` of a reference just written is not escaped again: `<&`
    // gives `&lt;&amp;`. The apostrophe stays as it is, so the result does not fit a single-quoted
    // attribute.
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string FileAddressAttribute(std::string_view fileName)
{
    std::string address;
    for (char c : fileName) {
        // Plain char may be signed: without the cast, UTF-8 bytes from 0x80 up would compare as
        // below 0x20 and be percent-encoded.
        auto byte = static_cast<unsigned char>(c);
        if (c == '%' || c == '#' || c == '?' || c == '\\' || byte < 0x20 || byte == 0x7f) {
            char encoded[4];
            std::snprintf(encoded, sizeof encoded, "%%%02X", byte);
            address += encoded;
        } else {
            address += c;
        }
    }
    return HtmlEscaped(address);
}

} // namespace contactform::detail
