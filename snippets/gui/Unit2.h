// SPDX-License-Identifier: MIT
#pragma once
// Ombrisk's main window (Form2): the catalogue of ten page snippets. A menu of
// labels on the left shows one settings panel per snippet; each panel's
// Generate Code button puts the snippet into the source code window and shows
// it, its Preview button writes the snippet as preview.html beside the
// executable (in the user's cache folder when the user may not write beside
// it) and opens that file in the browser. Under the panels, one line tells how
// the shown snippet fares in today's browsers, and a switch the panels share
// makes both buttons give its version for today's browsers instead.

#include "gui/StartObserver.h"
#include "snippets/core/Snippets.h"

#include <QString>
#include <QWidget>

#include <memory>

class QCloseEvent;
class QFrame;

namespace sitekit::gui {
class ClickableLabel;
}

namespace snippets {

namespace Ui {
class TForm2;
} // namespace Ui

class SnippetPanels;
class TForm4;

class TForm2 : public QWidget {
    Q_OBJECT
public:
    // Runs FormCreate once the controls exist.
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    // The window that takes the generated lines. Without one given, this
    // window makes its own when the first snippet goes there, so a start
    // that generates nothing never makes it.
    void setSourceCodeWindow(TForm4* form4) { form4_ = form4; }

    // The branding's link address, which the link label opens; empty without branding.
    const QString& linkAddress() const { return linkAddress_; }
    // What the process's observer is told of this window.
    sitekit::gui::MainWindowView observedView() const;
    // Makes the controls of every panel now, those not shown yet included.
    void makeAllPages();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The given source code window, or this window's own, made now if need be.
    TForm4& SourceCodeWindow();
    // What a panel's controls need from the window once made: their
    // buttons' handlers and their place in the window's Tab order.
    void PanelMade(SnippetKind kind, QFrame& frame);

    // The menu entry of a snippet.
    sitekit::gui::ClickableLabel* MenuEntry(SnippetKind kind) const;
    void HideAllPanels();
    void ShowPanel(SnippetKind kind);
    SnippetKind ShownKind() const;
    // Under the panels: how the shown snippet fares in today's browsers, and
    // the switch to its version for today where it has one.
    void ShowTodaysBrowsers(SnippetKind kind);
    bool TodayVersionWanted(SnippetKind kind) const;
    // Keyboard stand-in for the menu: the entry below or above the shown one.
    void StepMenu(int steps);

    void Label1Click();
    void Label2Click();
    void Label3Click();
    void Label4Click();
    void Label5Click();
    void Label6Click();
    void Label7Click();
    void Label8Click();
    void Label9Click();
    void Label10Click();

    // One behaviour each for the ten Generate Code and the ten Preview buttons.
    void GenerateCode(SnippetKind kind);
    void Preview(SnippetKind kind);

    void xpButton1Click();
    void xpButton2Click();
    void xpButton3Click();
    void xpButton4Click();
    void xpButton5Click();
    void xpButton6Click();
    void xpButton7Click();
    void xpButton8Click();
    void xpButton9Click();
    void xpButton10Click();
    void xpButton11Click();
    void xpButton12Click();
    void xpButton13Click();
    void xpButton14Click();
    void xpButton15Click();
    void xpButton16Click();
    void xpButton17Click();
    void xpButton18Click();
    void xpButton19Click();
    void xpButton20Click();

    void FormCreate();
    void FormClose(QCloseEvent* event);
    void lblTextLinkClick();

    void LoadHeaderPicture();

    std::unique_ptr<Ui::TForm2> ui;
    std::unique_ptr<SnippetPanels> panels_;
    TForm4* form4_ = nullptr;
    std::unique_ptr<TForm4> ownForm4_;
    // The branding's link address, for lblTextLinkClick; empty without branding.
    QString linkAddress_;
};

} // namespace snippets
