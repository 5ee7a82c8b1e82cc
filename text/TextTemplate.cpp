// SPDX-License-Identifier: MIT
#include "TextTemplate.h"

#include <stdexcept>
#include <string>

namespace sitekit::text {

namespace {

// Expands templates row by row into a line list: template text around the marks gets its tab marks
// replaced, while values are looked up by name and appended unscanned. Every entry point ends in
// the span overload of appendTemplate. When that throws on a bad row, the rows before it are
// already in the caller's list.
constexpr std::string_view MarkOpen = "⟦";
constexpr std::string_view MarkClose = "⟧";
constexpr std::string_view TabMark = "⇥";

// Template text between two marks: only here does ⇥ become a tab.
void appendTemplateText(std::string& line, std::string_view text)
{
    for (size_t at; (at = text.find(TabMark)) != std::string_view::npos; text.remove_prefix(at + TabMark.size())) {
        line.append(text.substr(0, at));
        line += '\t';
    }
    line.append(text);
}

// With duplicate names the first one wins. The reference points into the caller's values.
const TemplateValue& valueNamed(std::string_view name, std::span<const TemplateValue> values)
{
    for (const TemplateValue& value : values)
        if (value.name == name)
            return value;
    throw std::logic_error("template names an unknown value: " + std::string(name));
}

} // namespace

void appendTemplate(LineList& lines, std::string_view text, std::initializer_list<TemplateValue> values)
{
    appendTemplate(lines, text, std::span<const TemplateValue>(values.begin(), values.size()));
}

void appendTemplate(LineList& lines, std::string_view text, std::span<const TemplateValue> values)
{
    // A lone line feed is refused by the size check, as it cannot be both the opening and the
    // closing one.
    if (text.size() < 2 || text.front() != '\n' || text.back() != '\n')
        throw std::logic_error("template does not open and close on lines of its own");
    text.remove_prefix(1);
    text.remove_suffix(1);

    for (;;) {
        const size_t end = text.find('\n');
        std::string_view row = text.substr(0, end);
        std::string line;
        for (size_t open; (open = row.find(MarkOpen)) != std::string_view::npos;) {
            // Searched within the row only, so a mark cannot span lines; a closing mark with no
            // opening one before it stays ordinary text.
            const size_t close = row.find(MarkClose, open);
            if (close == std::string_view::npos)
                throw std::logic_error("unclosed mark in template");
            appendTemplateText(line, row.substr(0, open));
            line.append(valueNamed(row.substr(open + MarkOpen.size(), close - open - MarkOpen.size()), values).text);
            row.remove_prefix(close + MarkClose.size());
        }
        appendTemplateText(line, row);
        lines.push_back(std::move(line));
        // Checked after the push, so the last row, which has no line feed behind it, is kept even
        // when empty.
        if (end == std::string_view::npos)
            return;
        text.remove_prefix(end + 1);
    }
}

LineList expandTemplate(std::string_view text, std::initializer_list<TemplateValue> values)
{
    LineList lines;
    appendTemplate(lines, text, values);
    return lines;
}

} // namespace sitekit::text
