// SPDX-License-Identifier: MIT
#pragma once
// What each snippet does in the browsers of today, kept in this one place:
// the snippet panels show the lines, ombrisk-cli prints them in its help and
// as JSON (--browser-facts), and the browser tests prove each verdict in both
// engines they drive. The README's table says the same.

#include "Snippets.h"

#include <string_view>

namespace snippets {

// Whether a snippet still does its job in an engine of today.
enum class Verdict { Works, Broken };

struct TodaysBrowsers {
    SnippetKind kind;
    std::string_view name; // ombrisk-cli's name of the kind
    // The original, as the browser tests find it in each engine.
    Verdict chromium;
    Verdict firefox;
    std::string_view original; // one line for the user about to copy the original
    std::string_view today;    // one line on the version for today's browsers; empty when there is none
};

// Menu order; every entry of SnippetKind has one.
const TodaysBrowsers& FactsOf(SnippetKind kind);

// The snippets whose original no longer does its job have a version for
// today's browsers (its generator is BuildXxxToday in Snippets.h). Every
// version for today works in both engines: the browser tests prove it.
bool HasTodayVersion(SnippetKind kind);

std::string_view VerdictName(Verdict verdict); // "works", "broken"

} // namespace snippets
