// SPDX-License-Identifier: MIT
#include "SourceCodeWindow.h"

#include "DesignFonts.h"
#include "ui_SourceCodeWindow.h"

#include "gui/Accessibility.h"
#include "gui/Dialogs.h"
#include "gui/PlainText.h"
#include "platform/Services.h"
#include "text/QtText.h"

#include <QTextBlock>
#include <QTextDocument>

namespace snippets {

TForm4::TForm4(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TForm4>())
{
    registerDesignFontSubstitutes();
    ui->setupUi(this);
    sitekit::gui::CloseOnEscape(*this);
    // Where the design puts it, not centred; the window manager adds the frame.
    move(180, 170);
    connect(ui->xpButton1, &QPushButton::clicked, this, &TForm4::xpButton1Click);
    connect(ui->xpButton2, &QPushButton::clicked, this, &TForm4::xpButton2Click);
    connect(ui->xpButton3, &QPushButton::clicked, this, &TForm4::xpButton3Click);
    connect(ui->xpButton4, &QPushButton::clicked, this, &TForm4::xpButton4Click);
}

TForm4::~TForm4() = default;

void TForm4::SetLines(const sitekit::text::LineList& lines)
{
    // Each line ends in a break, so the box ends with an empty last line,
    // as a list of lines appended to an emptied box does.
    ui->Memo1->setPlainText(sitekit::text::toQString(sitekit::text::joinLines(lines)));
}

void TForm4::Clear()
{
    ui->Memo1->clear();
}

std::string TForm4::TextBytes() const
{
    // The box keeps line breaks as paragraph separators (or line separators
    // where Shift+Enter was pressed); every other character stays as typed,
    // non-breaking spaces included.
    return sitekit::text::toBytes(sitekit::gui::WithCrLf(ui->Memo1->document()->toRawText()));
}

void TForm4::WriteTextToFile(const std::string& path) const
{
    platform::services().writeFile(path, TextBytes());
}

void TForm4::ShowNonModal()
{
    show();
    raise();
    activateWindow();
}

// Select All
void TForm4::xpButton1Click()
{
    ui->Memo1->setFocus();
    ui->Memo1->selectAll();
}

// Copy: the selection as it would be written to a file.
void TForm4::xpButton2Click()
{
    ui->Memo1->copy(); // nothing without a selection
}

// Save to File
void TForm4::xpButton3Click()
{
    sitekit::gui::dialogs::SaveFileOptions options;
    options.proposedPath = lastSavePath_;
    options.filters = {{tr("Html (*.html)"), QStringLiteral("*.html")}, {tr("Text (*.txt)"), QStringLiteral("*.txt")}};
    options.defaultSuffix = QStringLiteral("html");
    const auto chosen = sitekit::gui::dialogs::getSaveFileName(this, options);
    if (!chosen)
        return;
    lastSavePath_ = *chosen;
    sitekit::gui::dialogs::guarded(this, [&] { WriteTextToFile(sitekit::text::toBytes(*chosen)); });
}

// Close: hidden, not destroyed; the text stays.
void TForm4::xpButton4Click()
{
    close();
}

} // namespace snippets
