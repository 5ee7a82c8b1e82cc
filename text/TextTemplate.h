// SPDX-License-Identifier: MIT
#pragma once
// Generated text written as a template: the text exactly as it comes out,
// one source line per output line, with ⟦Name⟧ where a value goes and ⇥ for
// a tab (so that tabs and blanks can be told apart in the source). Every
// generator writes its fixed blocks this way; what depends on the settings
// chooses the blocks and fills the marks.

#include "LineList.h"

#include <initializer_list>
#include <span>
#include <string_view>

namespace sitekit::text {

struct TemplateValue {
    std::string_view name;
    std::string_view text;
};

// The template's lines with every mark replaced by its value. The template is
// a raw literal that opens and closes on lines of its own: its first and last
// line feeds are not part of the text. Values are copied, never scanned, so a
// value that holds a mark or a ⇥ stays as given. A mark without a value is a
// fault of the template and throws std::logic_error.
LineList expandTemplate(std::string_view text, std::initializer_list<TemplateValue> values = {});

// The same lines appended to `lines`.
void appendTemplate(LineList& lines, std::string_view text, std::initializer_list<TemplateValue> values = {});
// The same with values gathered at run time.
void appendTemplate(LineList& lines, std::string_view text, std::span<const TemplateValue> values);

} // namespace sitekit::text
