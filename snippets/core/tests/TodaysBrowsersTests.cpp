// SPDX-License-Identifier: MIT
// The versions for today's browsers and the facts the window, ombrisk-cli and
// the browser tests share. What the versions do in a browser is proved in
// snippets_verdicts_in_browser.py; here: where the values land and that
// the facts hang together.

#include "snippets/core/Snippets.h"
#include "snippets/core/TodaysBrowsers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace snippets {
namespace {

std::string Joined(const LineList& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

struct TodayCase {
    SnippetKind kind;
    std::function<LineList()> build;
    // Lines (whole) that odd values must produce, as typed.
    std::vector<std::string> lines;
};

const std::vector<TodayCase>& TodayCases()
{
    static const std::vector<TodayCase> cases = {
        {SnippetKind::BreakFrames,
         [] { return BuildBreakFramesToday(); },
         {"       Content-Security-Policy: frame-ancestors 'self'",
          "    window.top.location.replace(window.location.href);"}},
        {SnippetKind::BookmarkUs,
         [] {
             return BuildBookmarkUsToday({"u\"1 ", "Joe's <b>"});
         },
         {"<p id=\"bookmark-us\">Don't forget to bookmark <a href=\"u\"1 \">Joe's <b></a>!</p>"}},
        {SnippetKind::SetHomepage,
         [] { return BuildSetHomepageToday({"H'1"}); },
         {"     Be sure to change \"H'1\" to the page you want as their home page.  -->",
          "<a href=\"H'1\">H'1</a> and add it in your browser's settings,"}},
        {SnippetKind::LogoBranding,
         [] {
             return BuildLogoBrandingToday({"it's \"on\"", "L", -5, 0, "I"});
         },
         {"<a href=\"L\" title=\"it's \"on\"\"><img src=\"I\" width=\"-5\" height=\"0\" alt=\"it's \"on\"\"></a>"}},
        {SnippetKind::FramelessPopup,
         [] {
             return BuildFramelessPopupToday({"U", "", "6'0", "false"});
         },
         {"var windowW = ; // wide", "var windowH = 6'0; // high", "var urlPop = \"U\";", "var autoclose = false;",
          "<a href=\"U\" target=\"_blank\" onclick=\"openFrameless(event)\">Click Here</a>"}},
        {SnippetKind::BrowserEntry,
         [] {
             return BuildBrowserEntryToday({"", " n "});
         },
         {"if (document.documentMode) window.location.replace(\"\");", "else window.location.replace(\" n \");",
          "<noscript><a href=\" n \">Enter the site</a></noscript>"}},
        // The delay is a number of seconds, no longer text with "000" glued on.
        {SnippetKind::PopupPage,
         [] {
             return BuildPopupPageToday({"P", "2.5", "640", "480"});
         },
         {"var popupPageUrl = \"P\";", "var popupPageDelay = 2.5; // seconds, decimals allowed (2.5)",
          "var popupPageWidth = 640;", "var popupPageHeight = 480;"}},
    };
    return cases;
}

TEST(TodaysVersions, ValuesLandAsTypedInPlainStandardCode)
{
    for (const TodayCase& c : TodayCases()) {
        SCOPED_TRACE(FactsOf(c.kind).name);
        const LineList lines = c.build();
        for (const std::string& want : c.lines)
            EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << want;
        const std::string text = Joined(lines);
        EXPECT_EQ(text.find("\xE2\x9F\xA6"), std::string::npos); // an unfilled mark
        EXPECT_EQ(text.find('\r'), std::string::npos);
        // What today's browsers no longer have or are removing.
        for (const char* gone : {"document.all", "document.layers", "navigator.appName ==", "window.status", "onunload",
                                 "addEventListener(\"unload\"", "LANGUAGE=", "eval("})
            EXPECT_EQ(text.find(gone), std::string::npos) << gone;
        EXPECT_EQ(lines.front().rfind("<!-- ", 0), 0u) << "opens with the installation steps";
    }
}

TEST(TodaysVersions, ExistExactlyWhereTheFactsSay)
{
    std::vector<SnippetKind> withVersion;
    for (const TodayCase& c : TodayCases())
        withVersion.push_back(c.kind);
    for (int i = 0; i < SnippetKindCount; ++i) {
        const auto kind = static_cast<SnippetKind>(i);
        const TodaysBrowsers& facts = FactsOf(kind);
        SCOPED_TRACE(facts.name);
        EXPECT_EQ(facts.kind, kind);
        const bool listed = std::find(withVersion.begin(), withVersion.end(), kind) != withVersion.end();
        EXPECT_EQ(HasTodayVersion(kind), listed);
        // An original broken in either engine must have a version that works.
        if (facts.chromium == Verdict::Broken || facts.firefox == Verdict::Broken) {
            EXPECT_TRUE(HasTodayVersion(kind));
        }
        // One line each: the panel shows it on one line of its own.
        for (const std::string_view line : {facts.original, facts.today}) {
            EXPECT_EQ(line.find('\n'), std::string_view::npos);
            EXPECT_LE(line.size(), 110u) << line;
        }
        EXPECT_FALSE(facts.original.empty());
    }
}

} // namespace
} // namespace snippets
