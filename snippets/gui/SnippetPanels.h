// SPDX-License-Identifier: MIT
#pragma once
// The settings panels of Ombrisk's main window, one per snippet kind: which
// design each panel's page makes, and how each kind's snippet is read from its
// panel. The pages make their controls when first shown or read: the window
// starts with only the shown panel's, and a panel never shown gives its
// snippet from the design's defaults.

#include "snippets/core/Snippets.h"

#include "gui/LazyPage.h"

#include <array>
#include <memory>

namespace snippets {

namespace Ui {
class SnippetPanel1;
class SnippetPanel2;
class SnippetPanel3;
class SnippetPanel4;
class SnippetPanel5;
class SnippetPanel6;
class SnippetPanel7;
class SnippetPanel8;
class SnippetPanel9;
class SnippetPanel10;
} // namespace Ui

class SnippetPanels {
public:
    // The window's pages that hold the panels, in menu order; each says
    // made() once its panel's controls are made.
    explicit SnippetPanels(const std::array<sitekit::gui::LazyPage*, SnippetKindCount>& pages);
    ~SnippetPanels();
    SnippetPanels(const SnippetPanels&) = delete;
    SnippetPanels& operator=(const SnippetPanels&) = delete;

    // The kind's page, whether or not its controls have been made.
    sitekit::gui::LazyPage& Frame(SnippetKind kind) const;
    // The kind's page with its controls, made now if need be.
    sitekit::gui::LazyPage& Panel(SnippetKind kind);

    // The kind's lines from its panel's controls as they stand now: its
    // version for today's browsers where one is wanted and the kind has one,
    // else the original.
    LineList BuildSnippet(SnippetKind kind, bool today);

private:
    // Gives the kind's page what makes its panel from PanelUi into `panel`.
    template <class PanelUi> void Design(std::unique_ptr<PanelUi>& panel, SnippetKind kind);

    std::array<sitekit::gui::LazyPage*, SnippetKindCount> pages_;
    std::unique_ptr<Ui::SnippetPanel1> panel1_;
    std::unique_ptr<Ui::SnippetPanel2> panel2_;
    std::unique_ptr<Ui::SnippetPanel3> panel3_;
    std::unique_ptr<Ui::SnippetPanel4> panel4_;
    std::unique_ptr<Ui::SnippetPanel5> panel5_;
    std::unique_ptr<Ui::SnippetPanel6> panel6_;
    std::unique_ptr<Ui::SnippetPanel7> panel7_;
    std::unique_ptr<Ui::SnippetPanel8> panel8_;
    std::unique_ptr<Ui::SnippetPanel9> panel9_;
    std::unique_ptr<Ui::SnippetPanel10> panel10_;
};

} // namespace snippets
