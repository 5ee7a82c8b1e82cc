// SPDX-License-Identifier: MIT
#include "SnippetPanels.h"

#include "DesignFonts.h"
#include "ui_SnippetPanel1.h"
#include "ui_SnippetPanel10.h"
#include "ui_SnippetPanel2.h"
#include "ui_SnippetPanel3.h"
#include "ui_SnippetPanel4.h"
#include "ui_SnippetPanel5.h"
#include "ui_SnippetPanel6.h"
#include "ui_SnippetPanel7.h"
#include "ui_SnippetPanel8.h"
#include "ui_SnippetPanel9.h"

#include "text/QtText.h"

#include <QComboBox>
#include <QLineEdit>

namespace snippets {

// Ties each snippet kind to its page and turns what the user entered there into the snippet's
// lines. The constructor makes no controls: it only gives each page a maker, which fills the
// matching panel pointer when the page is made. BuildSnippet first has the page made, then copies
// its fields into a settings struct and passes that to the kind's builder. The pages are held by
// plain pointer and not owned, so they must outlive their use here.
SnippetPanels::SnippetPanels(const std::array<sitekit::gui::LazyPage*, SnippetKindCount>& pages) : pages_(pages)
{
    Design(panel1_, SnippetKind::BreakFrames);
    Design(panel2_, SnippetKind::BookmarkUs);
    Design(panel3_, SnippetKind::EmailThisPage);
    Design(panel4_, SnippetKind::SetHomepage);
    Design(panel5_, SnippetKind::LogoBranding);
    Design(panel6_, SnippetKind::FramelessPopup);
    Design(panel7_, SnippetKind::BrowserEntry);
    Design(panel8_, SnippetKind::LanguageRedirect);
    Design(panel9_, SnippetKind::Metasearch);
    Design(panel10_, SnippetKind::PopupPage);
}

// Defaulted here rather than in the header, where the Ui classes are only declared: unique_ptr
// needs the complete types to delete them.
SnippetPanels::~SnippetPanels() = default;

sitekit::gui::LazyPage& SnippetPanels::Frame(SnippetKind kind) const
{
    // The kind's number is the index, so the array must follow the enum's order and hold no null.
    // A value out of range throws std::out_of_range.
    return *pages_.at(static_cast<size_t>(kind));
}

template <class PanelUi> void SnippetPanels::Design(std::unique_ptr<PanelUi>& panel, SnippetKind kind)
{
    // The maker runs later and writes through this reference into the member itself, so this
    // object must stay in place and alive until then; it cannot be copied for that reason too.
    Frame(kind).setMaker([&panel](sitekit::gui::LazyPage& page) {
        panel = std::make_unique<PanelUi>();
        // The controls become children of the page, which deletes them; the Ui object only points
        // to them. The two steps below search the page's children, so they must come after this.
        panel->setupUi(&page);
        applyDesignPixelSizes(page);
        // An address longer than its box shows from its start, as typed, not
        // scrolled to its end.
        for (auto* edit : page.findChildren<QLineEdit*>())
            edit->setCursorPosition(0);
    });
}

sitekit::gui::LazyPage& SnippetPanels::Panel(SnippetKind kind)
{
    sitekit::gui::LazyPage& page = Frame(kind);
    page.make();
    return page;
}

LineList SnippetPanels::BuildSnippet(SnippetKind kind, bool today)
{
    // Makes the controls if the panel was never shown; without it the panel pointer read below
    // could still be null.
    Panel(kind);
    switch (kind) {
    case SnippetKind::BreakFrames:
        return today ? BuildBreakFramesToday() : BuildBreakFrames();
    case SnippetKind::BookmarkUs: {
        const auto& p = *panel2_;
        const BookmarkSettings settings{.Url = sitekit::text::toBytes(p.Edit1->text()),
                                        .SiteName = sitekit::text::toBytes(p.Edit2->text())};
        return today ? BuildBookmarkUsToday(settings) : BuildBookmarkUs(settings);
    }
    case SnippetKind::EmailThisPage:
        // No settings and no second version: today is ignored here, as for LanguageRedirect and
        // Metasearch.
        return BuildEmailThisPage();
    case SnippetKind::SetHomepage: {
        const HomepageSettings settings{.Url = sitekit::text::toBytes(panel4_->Edit3->text())};
        return today ? BuildSetHomepageToday(settings) : BuildSetHomepage(settings);
    }
    case SnippetKind::LogoBranding: {
        const auto& p = *panel5_;
        // The sizes here are numbers from spin boxes: 300 arrives as an int, while the two popup
        // kinds pass on the text "300" as it stands in the box.
        const LogoBrandingSettings settings{.StatusText = sitekit::text::toBytes(p.Edit4->text()),
                                            .LinkUrl = sitekit::text::toBytes(p.Edit5->text()),
                                            .Width = p.SpinEdit1->value(),
                                            .Height = p.SpinEdit2->value(),
                                            .ImageUrl = sitekit::text::toBytes(p.Edit6->text())};
        return today ? BuildLogoBrandingToday(settings) : BuildLogoBranding(settings);
    }
    case SnippetKind::FramelessPopup: {
        const auto& p = *panel6_;
        const FramelessPopupSettings settings{.Url = sitekit::text::toBytes(p.Edit7->text()),
                                              .Width = sitekit::text::toBytes(p.Edit8->text()),
                                              .Height = sitekit::text::toBytes(p.Edit9->text()),
                                              .AutoClose = sitekit::text::toBytes(p.ComboBox1->currentText())};
        return today ? BuildFramelessPopupToday(settings) : BuildFramelessPopup(settings);
    }
    case SnippetKind::BrowserEntry: {
        const auto& p = *panel7_;
        const BrowserEntrySettings settings{.ExplorerUrl = sitekit::text::toBytes(p.Edit10->text()),
                                            .NetscapeUrl = sitekit::text::toBytes(p.Edit11->text())};
        return today ? BuildBrowserEntryToday(settings) : BuildBrowserEntry(settings);
    }
    case SnippetKind::LanguageRedirect:
        return BuildLanguageRedirect();
    case SnippetKind::Metasearch:
        return BuildMetasearch();
    case SnippetKind::PopupPage: {
        const auto& p = *panel10_;
        const PopupPageSettings settings{.PageUrl = sitekit::text::toBytes(p.Edit12->text()),
                                         .DelaySeconds = sitekit::text::toBytes(p.Edit13->text()),
                                         .Width = sitekit::text::toBytes(p.Edit14->text()),
                                         .Height = sitekit::text::toBytes(p.Edit15->text())};
        return today ? BuildPopupPageToday(settings) : BuildPopupPage(settings);
    }
    }
    // Reached only by a value that is none of the kinds above, since each case returns; it gives
    // an empty list.
    return {};
}

} // namespace snippets
