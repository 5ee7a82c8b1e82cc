// SPDX-License-Identifier: MIT
#pragma once
// Settings texts are typed by the user and may hold any character; each is
// escaped for the place in the generated code where it lands, so that it
// reaches the visitor's browser or the script's string as the very bytes typed.

#include <string>
#include <string_view>

namespace contactform::detail {

// A whole PHP double-quoted string holding exactly `text`, quotes included.
std::string PhpString(std::string_view text);

// HTML text or a double-quoted attribute value: `&`, `<`, `>` and `"` become
// character references.
std::string HtmlEscaped(std::string_view text);

// A relative address naming a file in the page's own folder: the characters
// that would cut it short or change what it names (`%`, `#`, `?`, `\`, control
// characters) are percent-encoded; the result is also HTML-escaped, ready for
// an attribute.
std::string FileAddressAttribute(std::string_view fileName);

} // namespace contactform::detail
