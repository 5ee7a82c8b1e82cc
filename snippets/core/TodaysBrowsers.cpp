// SPDX-License-Identifier: MIT
#include "TodaysBrowsers.h"

#include <array>

namespace snippets {

namespace {

using enum Verdict;

// Rows follow the order of the SnippetKind enumerators, because FactsOf indexes by the kind's
// value and never compares it with the kind stored in the row. Moving or inserting an enumerator
// means moving its row as well. An empty last text marks a snippet without a version for today's
// browsers.
constexpr std::array<TodaysBrowsers, SnippetKindCount> Facts = {{
    {SnippetKind::BreakFrames, "break-frames", Broken, Broken,
     "Browsers refuse it in a frame of another site, the case it is for; it only leaves frames of your own site.",
     "Keeps other sites from framing the page with the frame-ancestors header, and leaves frames of your own "
     "site."},
    {SnippetKind::BookmarkUs, "bookmark-us", Broken, Broken,
     "No browser lets a page add a bookmark: every visitor gets the reminder with CTRL-D, Mac users too.",
     "A reminder with the keys of the visitor's own system: Ctrl+D, Cmd+D on a Mac, the menu on a phone."},
    {SnippetKind::EmailThisPage, "email-this-page", Works, Works,
     "Works: replace the placeholder address with a real form-to-mail service.", ""},
    {SnippetKind::SetHomepage, "set-homepage", Broken, Broken,
     "No browser lets a page set the home page: visitors get a link to drag onto a Home button most hide.",
     "No browser allows a home-page link, so it gives the address and says where the visitor's browser sets it."},
    {SnippetKind::LogoBranding, "logo-branding", Broken, Broken,
     "Broken: the script stops with a TypeError at its first move, and the logo stays out of sight.",
     "CSS keeps the logo in the lower right corner at any window size and while the visitor scrolls."},
    {SnippetKind::FramelessPopup, "frameless-popup", Works, Works,
     "Opens an ordinary window, never a frameless one; closing it relies on unload, which browsers are removing.",
     "Opens a pop-up of the size set from the visitor's click, and closes it on pagehide."},
    {SnippetKind::BrowserEntry, "browser-entry", Broken, Broken,
     "Every browser today calls itself Netscape: all go to the second page, the Explorer page is never used.",
     "Tells Internet Explorer by document.documentMode; every other browser goes to the second page."},
    {SnippetKind::LanguageRedirect, "language", Works, Works,
     "Works: sends the visitor to the page of the browser's language.", ""},
    {SnippetKind::Metasearch, "metasearch", Works, Works,
     "Works: replace the placeholder address with the search service's own.", ""},
    {SnippetKind::PopupPage, "popup-page", Broken, Broken,
     "Blocked: browsers stop a window that a timer opens without the visitor's click.",
     "After the delay it shows the page in a dialog on yours, with a button to open it in a window."},
}};

} // namespace

// The reference points into the constant table, so it stays valid for the whole run and callers
// need no copy.
const TodaysBrowsers& FactsOf(SnippetKind kind)
{
    // The index isn't range-checked, so kind must be a declared enumerator: SetHomepage has the
    // value 3 and picks the fourth row.
    return Facts[static_cast<size_t>(kind)];
}

// The answer comes from the text, not from the verdicts: FramelessPopup is marked Works twice and
// still yields true, while Metasearch yields false. Filling in or emptying that text therefore
// changes the result.
bool HasTodayVersion(SnippetKind kind)
{
    return !FactsOf(kind).today.empty();
}

// The view refers to a string literal, so it never dangles.
std::string_view VerdictName(Verdict verdict)
{
    // Every value other than Works reads as "broken", which would include an enumerator added
    // later.
    return verdict == Works ? "works" : "broken";
}

} // namespace snippets
