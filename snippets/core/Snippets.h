// SPDX-License-Identifier: MIT
#pragma once
// The ten page snippets: their settings records (initialised to what the
// window's panels show at start), their generators and the generators of
// their versions for today's browsers.

#include "text/LineList.h"

#include <cstdint>
#include <string>

namespace snippets {

using sitekit::text::LineList;

// Menu order.
enum class SnippetKind {
    BreakFrames,
    BookmarkUs,
    EmailThisPage,
    SetHomepage,
    LogoBranding,
    FramelessPopup,
    BrowserEntry,
    LanguageRedirect,
    Metasearch,
    PopupPage,
};
inline constexpr int SnippetKindCount = 10;

// The example addresses of the user's own site (scheme and host only).
inline const std::string FirstExampleSite = "http://www.example.com";
inline const std::string SecondExampleSite = "http://www.example.net";

// Addresses the templates name that the user does not set. The Language
// snippet's comment offers an absolute address on another site as an example;
// the tell-a-friend form posts to a form-to-mail service at "/mail.pl"; the
// metasearch box loads "/includes/search.js" from its service. All three are
// placeholders the user replaces.
inline const std::string LanguageOtherSiteExample = "http://www.example.org";
inline const std::string MailServiceAddress = "http://mail.example.org";
inline const std::string MetasearchServiceAddress = "http://search.example.org";

struct BookmarkSettings {
    std::string Url = FirstExampleSite;
    std::string SiteName = "My cool site";
};

struct HomepageSettings {
    std::string Url = FirstExampleSite;
};

struct LogoBrandingSettings {
    std::string StatusText = "Click here for current specials";
    std::string LinkUrl = SecondExampleSite + "/specials/";
    int32_t Width = 235;
    int32_t Height = 19;
    std::string ImageUrl = SecondExampleSite + "/logo.jpg";
};

struct FramelessPopupSettings {
    std::string Url = FirstExampleSite;
    std::string Width = "500";
    std::string Height = "600";
    std::string AutoClose = "true";
};

struct BrowserEntrySettings {
    std::string ExplorerUrl = FirstExampleSite + "/ie.html";
    std::string NetscapeUrl = FirstExampleSite + "/netscape.html";
};

struct PopupPageSettings {
    std::string PageUrl = FirstExampleSite + "/popup.html";
    std::string DelaySeconds = "5";
    std::string Width = "500";
    std::string Height = "500";
};

LineList BuildBreakFrames();
LineList BuildBookmarkUs(const BookmarkSettings& settings);
LineList BuildEmailThisPage();
LineList BuildSetHomepage(const HomepageSettings& settings);
LineList BuildLogoBranding(const LogoBrandingSettings& settings);
LineList BuildFramelessPopup(const FramelessPopupSettings& settings);
LineList BuildBrowserEntry(const BrowserEntrySettings& settings);
LineList BuildLanguageRedirect();
LineList BuildMetasearch();
LineList BuildPopupPage(const PopupPageSettings& settings);

// The versions for today's browsers of the snippets whose original no longer
// does its job (HasTodayVersion in TodaysBrowsers.h), from the same settings.
LineList BuildBreakFramesToday();
LineList BuildBookmarkUsToday(const BookmarkSettings& settings);
LineList BuildSetHomepageToday(const HomepageSettings& settings);
LineList BuildLogoBrandingToday(const LogoBrandingSettings& settings);
LineList BuildFramelessPopupToday(const FramelessPopupSettings& settings);
LineList BuildBrowserEntryToday(const BrowserEntrySettings& settings);
LineList BuildPopupPageToday(const PopupPageSettings& settings);

// How the spin edits read their text: a whole number in the signed 32-bit
// range, anything else 0. One sign ("-5", "+5") directly before the digits and
// blanks or tabs around the number are accepted; leading zeros are ignored.
int32_t ReadWholeNumber(const std::string& text);

} // namespace snippets
