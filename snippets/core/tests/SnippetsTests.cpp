// SPDX-License-Identifier: MIT
// The generators against their templates: whole output with the initial
// contents, where each value lands, odd values written as typed, and the
// spin edits' reading of whole numbers.

#include "snippets/core/Snippets.h"
#include "snippets/core/tests/ExpectedSnippets.h"

#include "platform/Services.h"
#include "testing/Files.h"
#include "text/LineList.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <map>

#include <unistd.h>

namespace snippets {
namespace {

// Compares generator output with stored templates, line by line and as exact text. The AllKinds
// table holds a build function and an expected list for each kind, and the template tests loop
// over it with the initial contents. SnippetValues reuses the same expected lists as a base: a
// case names only the lines its settings alter, so a value that leaks into another line fails too.
// ReadWholeNumber is tested on its own and also feeds sizes to the logo cases, which ties the
// reading of typed numbers to the text they end up as.
struct KindCase {
    // Shown in failure messages through SCOPED_TRACE; it plays no part in the comparison.
    const char* name;
    // A function instead of finished lines, so that a test can build the snippet afresh and
    // compare two calls.
    std::function<LineList()> build;
    const LineList* expected;
    // Written by hand apart from the expected list, so a line dropped from both the template and
    // that list still fails.
    size_t lineCount;
};

// The rows pass {} where a generator takes settings, so the defaults of the settings records
// decide the output. A changed default must be matched in the expected list.
const std::vector<KindCase>& AllKinds()
{
    // Built on the first call and shared by the tests after it. The rows keep pointers to the
    // expected lists, not copies.
    static const std::vector<KindCase> kinds = {
        {"BreakFrames", [] { return BuildBreakFrames(); }, &expected::BreakFrames, 15},
        {"BookmarkUs", [] { return BuildBookmarkUs({}); }, &expected::BookmarkUs, 29},
        {"EmailThisPage", [] { return BuildEmailThisPage(); }, &expected::EmailThisPage, 40},
        {"SetHomepage", [] { return BuildSetHomepage({}); }, &expected::SetHomepage, 36},
        {"LogoBranding", [] { return BuildLogoBranding({}); }, &expected::LogoBranding, 65},
        {"FramelessPopup", [] { return BuildFramelessPopup({}); }, &expected::FramelessPopup, 70},
        {"BrowserEntry", [] { return BuildBrowserEntry({}); }, &expected::BrowserEntry, 21},
        {"LanguageRedirect", [] { return BuildLanguageRedirect(); }, &expected::LanguageRedirect, 31},
        {"Metasearch", [] { return BuildMetasearch(); }, &expected::Metasearch, 9},
        {"PopupPage", [] { return BuildPopupPage({}); }, &expected::PopupPage, 24},
    };
    return kinds;
}

TEST(SnippetTemplates, InitialContentsGiveTheTemplatesLineForLine)
{
    // A kind counted in SnippetKindCount but given no row here stops the test before a partial
    // table can pass.
    ASSERT_EQ(AllKinds().size(), size_t(SnippetKindCount));
    for (const KindCase& kind : AllKinds()) {
        SCOPED_TRACE(kind.name);
        const LineList lines = kind.build();
        EXPECT_EQ(lines.size(), kind.lineCount);
        // An ASSERT, because the loop below indexes the expected list by the generated line number
        // and would run past its end if that list were shorter. It leaves the whole test, so the
        // kinds after a mismatch are not compared.
        ASSERT_EQ(lines.size(), kind.expected->size());
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i], (*kind.expected)[i]) << "line " << i + 1;
        // No state between calls: a second call is the same snippet, not a doubled one.
        EXPECT_EQ(kind.build(), lines);
    }
}

// The line-for-line test accepts whatever the expected lists hold, so a mark left in both template
// and list would pass there; this test looks for it on its own.
TEST(SnippetTemplates, NoLineHoldsABreakOrAnUnfilledMark)
{
    for (const KindCase& kind : AllKinds()) {
        SCOPED_TRACE(kind.name);
        for (const std::string& line : kind.build()) {
            // Line ends are added only on saving. A break inside an entry would split it in the
            // file and shift the numbers of the lines after it.
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
            EXPECT_EQ(line.find("\xE2\x9F\xA6"), std::string::npos) << line; // the opening mark
        }
    }
}

TEST(SnippetTemplates, SavedEveryLineEndsInCrLf)
{
    const testkit::TempDir dir;
    const std::string path = dir.file("snippet.html");
    sitekit::text::writeLineList(BuildBreakFrames(), path);
    const std::string text = testkit::readFile(path);

    std::string want;
    for (const std::string& line : expected::BreakFrames)
        want += line + "\r\n";
    EXPECT_EQ(text, want);
}

// Each case changes some fields and names every line (1-based) that must change,
// with its full text; every other line stays as with the initial contents.
struct ValueCase {
    // Becomes the last part of the test's name, so it must be unique within the suite and hold
    // only letters, digits and underscores, as GoogleTest demands.
    const char* name;
    std::function<LineList()> build;
    const LineList* base;
    // Keys run from 1 to the number of lines in base; a larger key is never looked up and so
    // checks nothing. An empty map says the output must equal the initial contents, as in
    // PopupDelayFive.
    std::map<size_t, std::string> changed;
};

// Has no state of its own; it gives TEST_P below the type of its parameter.
class SnippetValues : public testing::TestWithParam<ValueCase> {};

TEST_P(SnippetValues, LandAsTypedAndNothingElseMoves)
{
    const ValueCase& c = GetParam();
    const LineList lines = c.build();
    // No value may add or remove a line, not even an empty one. Stopping here also keeps the loop
    // from indexing past the end of base.
    ASSERT_EQ(lines.size(), c.base->size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto it = c.changed.find(i + 1);
        EXPECT_EQ(lines[i], it != c.changed.end() ? it->second : (*c.base)[i]) << "line " << i + 1;
    }
}

BrowserEntrySettings Entry(std::string explorer, std::string netscape)
{
    return {std::move(explorer), std::move(netscape)};
}

// All four values are text and filled by position, so swapping two of them still compiles.
// PopupHeightBeforeWidth uses 640 and 480 to tell width from height, which the snippet writes in
// the opposite order.
PopupPageSettings Popup(std::string page, std::string delay, std::string width, std::string height)
{
    return {std::move(page), std::move(delay), std::move(width), std::move(height)};
}

FramelessPopupSettings Frameless(std::string url, std::string width, std::string height, std::string autoClose)
{
    return {std::move(url), std::move(width), std::move(height), std::move(autoClose)};
}

LogoBrandingSettings Logo(int32_t width, int32_t height)
{
    LogoBrandingSettings s;
    s.Width = width;
    s.Height = height;
    return s;
}

std::string LogoLine63(const std::string& link, const std::string& status, const std::string& image,
                       const std::string& width, const std::string& height)
{
    return "<a href=\"" + link + "\" onmouseover=\"window.status='" + status
        + "';return true\" onmouseout=\"window.status='';return true\"><center><img src=\"" + image + "\" width=\""
        + width + "\" height=\"" + height + "\" border=\"0\"></center></a></font></td>";
}

// Must stay equal to the initial address of the popup, frameless and bookmark settings:
// PopupDelayFive, for one, passes it and expects no line to change.
const std::string Ex = "http://www.example.com";
const std::string Ex2 = "http://www.example.net";

// Values go in without trimming, escaping or checking, so quotes and blanks reappear exactly as
// given. The popup delay is text placed before "000": "5" gives 5000, "2.5" gives 2.5000 and an
// empty delay gives 000. Logo sizes are numbers first: "1.5" and "" both read as 0, and "007" is
// written as 7. The function at the end names each test after its case, so a failure can be run
// alone by that name.
INSTANTIATE_TEST_SUITE_P(
    Odd, SnippetValues,
    testing::Values(
        ValueCase{"BrowserEntryBothEmpty",
                  [] { return BuildBrowserEntry(Entry("", "")); },
                  &expected::BrowserEntry,
                  {{14, "url=(\"\");"}, {16, "url=(\"\")"}}},
        ValueCase{"BrowserEntryBlanksAndQuotes",
                  [] { return BuildBrowserEntry(Entry("  ie page ", "a\"b'c\\d")); },
                  &expected::BrowserEntry,
                  {{14, "url=(\"  ie page \");"}, {16, "url=(\"a\"b'c\\d\")"}}},
        ValueCase{"PopupDelayFive",
                  [] { return BuildPopupPage(Popup(Ex + "/popup.html", "5", "500", "500")); },
                  &expected::PopupPage,
                  {}},
        ValueCase{"PopupDelayEmpty",
                  [] { return BuildPopupPage(Popup(Ex + "/popup.html", "", "500", "500")); },
                  &expected::PopupPage,
                  {{24, "<BODY onLoad=\"setTimeout('popupPage()', 000);\">"}}},
        ValueCase{"PopupDelayTwoAndAHalf",
                  [] { return BuildPopupPage(Popup(Ex + "/popup.html", "2.5", "500", "500")); },
                  &expected::PopupPage,
                  {{24, "<BODY onLoad=\"setTimeout('popupPage()', 2.5000);\">"}}},
        ValueCase{"PopupHeightBeforeWidth",
                  [] { return BuildPopupPage(Popup(Ex + "/popup.html", "5", "640", "480")); },
                  &expected::PopupPage,
                  {{14, "windowprops = \"height=480,width=640,location=no,\""}}},
        ValueCase{"PopupAllOdd",
                  [] { return BuildPopupPage(Popup(" p\"q ", " 7 ", "", "x")); },
                  &expected::PopupPage,
                  {{13, "var page = \" p\"q \";"},
                   {14, "windowprops = \"height=x,width=,location=no,\""},
                   {24, "<BODY onLoad=\"setTimeout('popupPage()',  7 000);\">"}}},
        ValueCase{"FramelessAutoCloseFalse",
                  [] { return BuildFramelessPopup(Frameless(Ex, "500", "600", "false")); },
                  &expected::FramelessPopup,
                  {{22, "var autoclose = false"}}},
        ValueCase{"FramelessTypedValues",
                  [] { return BuildFramelessPopup(Frameless(" http://a.example.com/x ", "", "6'0", "0")); },
                  &expected::FramelessPopup,
                  {{14, "var windowW= // wide"},
                   {15, "var windowH=6'0 // high"},
                   {18, "var urlPop = \" http://a.example.com/x \""},
                   {22, "var autoclose = 0"}}},
        ValueCase{"BookmarkEmptyName",
                  [] {
                      return BuildBookmarkUs({Ex, ""});
                  },
                  &expected::BookmarkUs,
                  {{12, "var title=\"\";"}}},
        ValueCase{"BookmarkQuotesAndBlanks",
                  [] {
                      // The lone blank stays as the address, and the name keeps its inner quotes
                      // and its trailing blank.
                      return BuildBookmarkUs({" ", "Joe's \"best\" site "});
                  },
                  &expected::BookmarkUs,
                  {{11, "var url=\" \";"}, {12, "var title=\"Joe's \"best\" site \";"}}},
        ValueCase{"HomepageAllFourPlaces",
                  [] { return BuildSetHomepage({"http://b.example.com/'x' "}); },
                  &expected::SetHomepage,
                  {{12, "// Be sure to change the \"http://b.example.com/'x' \\\""},
                   {15,
                    "document.write('<A HREF=\"javascript:history.go(0);\" onClick=\"this.style.behavior="
                    "\\'url(#default#homepage)\\';this.setHomePage(\\'http://b.example.com/'x' \\');\">');"},
                   {20, "// Be sure to change the \"http://b.example.com/'x' \\\""},
                   {23,
                    "  document.write('<a href=\"http://b.example.com/'x' \">Drag this link onto your Home "
                    "button to make this your Home Page.</a>');"}}},
        ValueCase{"HomepageEmpty",
                  [] { return BuildSetHomepage({""}); },
                  &expected::SetHomepage,
                  {{12, "// Be sure to change the \"\\\""},
                   {15,
                    "document.write('<A HREF=\"javascript:history.go(0);\" onClick=\"this.style.behavior="
                    "\\'url(#default#homepage)\\';this.setHomePage(\\'\\');\">');"},
                   {20, "// Be sure to change the \"\\\""},
                   {23,
                    "  document.write('<a href=\"\">Drag this link onto your Home "
                    "button to make this your Home Page.</a>');"}}},
        ValueCase{"LogoTexts",
                  [] {
                      LogoBrandingSettings s;
                      s.StatusText = " It's on ";
                      s.LinkUrl = "";
                      s.ImageUrl = "\"img\"";
                      return BuildLogoBranding(s);
                  },
                  &expected::LogoBranding,
                  {{63, LogoLine63("", " It's on ", "\"img\"", "235", "19")}}},
        ValueCase{
            "LogoSpinReadsOneAndAHalfAndEmpty",
            [] { return BuildLogoBranding(Logo(ReadWholeNumber("1.5"), ReadWholeNumber(""))); },
            &expected::LogoBranding,
            {{14, "imgwidth=0;  // logo width, in pixels"},
             {15, "imgheight=0;  // logo height, in pixels"},
             {63, LogoLine63(Ex2 + "/specials/", "Click here for current specials", Ex2 + "/logo.jpg", "0", "0")}}},
        ValueCase{
            "LogoSpinReadsMinusFiveAndDoubleOhSeven",
            [] { return BuildLogoBranding(Logo(ReadWholeNumber("-5"), ReadWholeNumber("007"))); },
            &expected::LogoBranding,
            {{14, "imgwidth=-5;  // logo width, in pixels"},
             {15, "imgheight=7;  // logo height, in pixels"},
             {63, LogoLine63(Ex2 + "/specials/", "Click here for current specials", Ex2 + "/logo.jpg", "-5", "7")}}},
        ValueCase{"LogoSpinOutOfRangeAndNoBounds",
                  [] { return BuildLogoBranding(Logo(ReadWholeNumber("2147483648"), INT32_MIN)); },
                  &expected::LogoBranding,
                  {{14, "imgwidth=0;  // logo width, in pixels"},
                   {15, "imgheight=-2147483648;  // logo height, in pixels"},
                   {63,
                    LogoLine63(Ex2 + "/specials/", "Click here for current specials", Ex2 + "/logo.jpg", "0",
                               "-2147483648")}}},
        // A value that looks like one of the templates' own marks is text like any other.
        ValueCase{"ValueHoldingAMark",
                  [] { return BuildBrowserEntry(Entry("\xE2\x9F\xA6NetscapeUrl\xE2\x9F\xA7", "n")); },
                  &expected::BrowserEntry,
                  {{14, "url=(\"\xE2\x9F\xA6NetscapeUrl\xE2\x9F\xA7\");"}, {16, "url=(\"n\")"}}}),
    [](const testing::TestParamInfo<ValueCase>& info) { return info.param.name; });

// Pins the defaults that the {} rows of AllKinds rely on, so a changed default is reported here by
// field as well as in a generated line.
TEST(SnippetTemplates, SettingsRecordsStartWithThePanelsInitialContents)
{
    EXPECT_EQ(BookmarkSettings{}.Url, "http://www.example.com");
    EXPECT_EQ(BookmarkSettings{}.SiteName, "My cool site");
    EXPECT_EQ(LogoBrandingSettings{}.Width, 235);
    EXPECT_EQ(LogoBrandingSettings{}.Height, 19);
    EXPECT_EQ(FramelessPopupSettings{}.AutoClose, "true");
    // If the two were equal, one landing in the other's place would go unnoticed.
    EXPECT_NE(FirstExampleSite, SecondExampleSite);
    // Placeholders only: nothing the snippets name may point at a real site.
    for (const std::string& address : {FirstExampleSite, SecondExampleSite, LanguageOtherSiteExample,
                                       MailServiceAddress, MetasearchServiceAddress}) {
        const std::string host = address.substr(address.find("//") + 2);
        // The leading dot matters: without it a host such as "myexample.com" would pass as well.
        EXPECT_TRUE(host.ends_with(".example.com") || host.ends_with(".example.org") || host.ends_with(".example.net"))
            << address;
    }
}

// Blanks around the number are dropped, one sign may stand directly before the digits, and nothing
// else is accepted. Text that breaks this, or a value outside the 32-bit range, gives 0, so the
// result cannot tell a typed "0" from unreadable text. The range applies to the value and not to
// the number of digits: "000000000002147483647" still gives INT32_MAX, while "2147483648" gives 0.
TEST(ReadWholeNumber, ReadsAsTheSpinEditsDo)
{
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"235", 235},
        {"007", 7},
        {"-5", -5},
        {"+5", 5},
        {"0", 0},
        {"-0", 0},
        {" 12 ", 12},
        {"\t-3", -3},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"000000000002147483647", INT32_MAX},
        {"2147483648", 0},
        {"-2147483649", 0},
        {"99999999999999999999999", 0},
        {"1.5", 0},
        {"", 0},
        {"   ", 0},
        {"-", 0},
        {"+", 0},
        {"- 5", 0},
        {"1 2", 0},
        {"+-5", 0},
        {"--5", 0},
        {"5-", 0},
        {"0x10", 0},
        {"1e3", 0},
        {"12abc", 0},
        {"\xD9\xA3", 0}, // a digit of another script
    };
    // The text is printed in quotes so that blank and empty inputs can be told apart in a failure.
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ReadWholeNumber(text), value) << '"' << text << '"';
}

} // namespace
} // namespace snippets
