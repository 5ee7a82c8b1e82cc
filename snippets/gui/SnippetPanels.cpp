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

#include <utility>

namespace snippets {

SnippetPanels::SnippetPanels(const std::array<QFrame*, SnippetKindCount>& frames, MadeHook madeHook)
    : frames_(frames)
    , madeHook_(std::move(madeHook))
{
}

SnippetPanels::~SnippetPanels() = default;

QFrame& SnippetPanels::Frame(SnippetKind kind) const
{
    return *frames_.at(static_cast<size_t>(kind));
}

template <class PanelUi> PanelUi& SnippetPanels::Made(std::unique_ptr<PanelUi>& panel, SnippetKind kind)
{
    if (!panel) {
        QFrame& frame = Frame(kind);
        panel = std::make_unique<PanelUi>();
        panel->setupUi(&frame);
        applyDesignPixelSizes(frame);
        // An address longer than its box shows from its start, as typed, not
        // scrolled to its end.
        for (auto* edit : frame.findChildren<QLineEdit*>())
            edit->setCursorPosition(0);
        if (madeHook_)
            madeHook_(kind, frame);
    }
    return *panel;
}

QFrame& SnippetPanels::Panel(SnippetKind kind)
{
    switch (kind) {
    case SnippetKind::BreakFrames:
        Made(panel1_, kind);
        break;
    case SnippetKind::BookmarkUs:
        Made(panel2_, kind);
        break;
    case SnippetKind::EmailThisPage:
        Made(panel3_, kind);
        break;
    case SnippetKind::SetHomepage:
        Made(panel4_, kind);
        break;
    case SnippetKind::LogoBranding:
        Made(panel5_, kind);
        break;
    case SnippetKind::FramelessPopup:
        Made(panel6_, kind);
        break;
    case SnippetKind::BrowserEntry:
        Made(panel7_, kind);
        break;
    case SnippetKind::LanguageRedirect:
        Made(panel8_, kind);
        break;
    case SnippetKind::Metasearch:
        Made(panel9_, kind);
        break;
    case SnippetKind::PopupPage:
        Made(panel10_, kind);
        break;
    }
    return Frame(kind);
}

LineList SnippetPanels::BuildSnippet(SnippetKind kind, bool today)
{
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
        return BuildEmailThisPage();
    case SnippetKind::SetHomepage: {
        const HomepageSettings settings{.Url = sitekit::text::toBytes(panel4_->Edit3->text())};
        return today ? BuildSetHomepageToday(settings) : BuildSetHomepage(settings);
    }
    case SnippetKind::LogoBranding: {
        const auto& p = *panel5_;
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
    return {};
}

} // namespace snippets
