// SPDX-License-Identifier: MIT
#include "Unit2.h"

#include "DesignFonts.h"
#include "SnippetPanels.h"
#include "SourceCodeWindow.h"
#include "snippets/core/TodaysBrowsers.h"
#include "ui_Unit2.h"

#include "exestore/branding/Jpeg.h"
#include "gui/Dialogs.h"
#include "gui/LinkLabel.h"
#include "gui/WindowBranding.h"
#include "platform/Paths.h"
#include "platform/ProgramInfo.h"
#include "platform/Services.h"
#include "text/QtText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStandardPaths>

#include <array>
#include <vector>

namespace snippets {

namespace {

// Beside the executable, where the user may write there; an installed
// program writes nothing beside itself, so the page goes to the user's cache.
std::string PreviewPath()
{
    auto& sys = platform::services();
    const std::string beside = platform::folderOf(sys.executablePath());
    if (!platform::isInstalledProgram() && sys.mayWrite(beside))
        return beside + "preview.html";
    const std::string cache =
        QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)).toStdString();
    // Cache folders are the user's alone (0700), as the XDG base directories
    // ask, also one an earlier version made 0755; a folder that cannot be
    // made shows when the page cannot be written.
    const std::string folder = cache + "/ombrisk";
    platform::succeeded([&] { sys.createDirectory(cache); });
    const auto ownership = sys.ownershipOf(folder, false);
    if (!platform::succeeded([&] { sys.createDirectory(folder); })
        && (ownership == platform::Ownership::Private || ownership == platform::Ownership::Shared))
        QFile::setPermissions(QFile::decodeName(folder.c_str()),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder + "/preview.html";
}

} // namespace

// Fixed size: system menu, minimise and close, but no maximise. Given to the
// constructor: set later, the flags would re-parent every control once more.
TForm2::TForm2(QWidget* parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TForm2>())
{
    registerDesignFontSubstitutes();
    // The window's font, inherited by every control. Given as a style sheet
    // for the whole window, it would make each control work out its style
    // rules as it is made and again as it is shown, a tenth of the start.
    setFont(designFont());
    ui->setupUi(this);
    applyDesignPixelSizes(*this);
    const std::array<sitekit::gui::LazyPage*, SnippetKindCount> pages{ui->Panel1, ui->Panel2, ui->Panel3, ui->Panel4,
                                                                      ui->Panel5, ui->Panel6, ui->Panel7, ui->Panel8,
                                                                      ui->Panel9, ui->Panel10};
    panels_ = std::make_unique<SnippetPanels>(pages);
    for (int kind = 0; kind < SnippetKindCount; ++kind) {
        sitekit::gui::LazyPage* page = pages.at(static_cast<size_t>(kind));
        connect(page, &sitekit::gui::LazyPage::made, this,
                [this, page, kind] { PanelMade(static_cast<SnippetKind>(kind), *page); });
    }
    // The panel shown at start; the others are made when first needed.
    panels_->Panel(SnippetKind::BreakFrames);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    LoadHeaderPicture();

    // The entries are one exclusive group: the shown snippet's entry is the
    // checked one, for the eye (drawn marked) and for screen readers.
    auto* menu = new QButtonGroup(this);
    for (int kind = 0; kind < SnippetKindCount; ++kind) {
        sitekit::gui::ClickableLabel* entry = MenuEntry(static_cast<SnippetKind>(kind));
        entry->setCheckable(true);
        menu->addButton(entry);
    }
    MenuEntry(SnippetKind::BreakFrames)->setChecked(true);

    connect(ui->Label1, &sitekit::gui::ClickableLabel::clicked, this, &TForm2::Label1Click);
    connect(ui->Label2, &sitekit::gui::ClickableLabel::clicked, this, &TForm2::Label2Click);
    connect(ui->Label3, &sitekit::gui::ClickableLabel::clicked, this, &TForm2::Label3Click);
    connect(ui->Label4, &sitekit::gui::ClickableLabel::clicked, this, &TForm2::Label4Click);
    connect(ui->Label5, &sitekit::gui::ClickableLabel::clicked, this, &TForm2::Label5Click);
    connect(ui->Label6, &sitekit::gui::ClickableLabel::clicked, this, &TForm2::Label6Click);
    connect(ui->Label7, &sitekit::gui::ClickableLabel::clicked, this, &TForm2::Label7Click);
    connect(ui->Label8, &sitekit::gui::ClickableLabel::clicked, this, &TForm2::Label8Click);
    connect(ui->Label9, &sitekit::gui::ClickableLabel::clicked, this, &TForm2::Label9Click);
    connect(ui->Label10, &sitekit::gui::ClickableLabel::clicked, this, &TForm2::Label10Click);
    connect(ui->lblTextLink, &sitekit::gui::ClickableLabel::clicked, this, &TForm2::lblTextLinkClick);
    connect(ui->TodayVersion, &QCheckBox::toggled, this, [this] { ShowTodaysBrowsers(ShownKind()); });
    ShowTodaysBrowsers(SnippetKind::BreakFrames);

    // Besides Tab and the arrow keys on the menu entries, these keys, as in
    // tabbed windows, step through the panels from anywhere in the window.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), this), &QShortcut::activated, this,
            [this] { StepMenu(1); });
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), this), &QShortcut::activated, this,
            [this] { StepMenu(-1); });

    FormCreate();
}

TForm2::~TForm2() = default;

void TForm2::makeAllPages()
{
    for (int kind = 0; kind < SnippetKindCount; ++kind)
        panels_->Panel(static_cast<SnippetKind>(kind));
}

sitekit::gui::MainWindowView TForm2::observedView() const
{
    // The observer sees the shown panel's buttons only: the others are made
    // when first shown, and no process test needs them.
    return {.linkAddress = linkAddress_,
            .link = ui->lblTextLink,
            .heading = ui->Label56,
            .banner = ui->imgSBIMG,
            .makeEveryPage = {}};
}

void TForm2::LoadHeaderPicture()
{
    // The strip is wider than Image1: shown unscaled from its top-left corner,
    // its right-hand columns are cut off. Decoded with the banners' fit, at
    // the smallest scale that still covers Image1: at Image1's size, the
    // whole strip.
    sitekit::gui::dialogs::guarded(this, [&] {
        QFile file(QStringLiteral(":/ombrisk/HeaderPicture.jpg"));
        if (!file.open(QIODevice::ReadOnly))
            throw platform::Error("The header picture is missing from the program.");
        const QByteArray bytes = file.readAll();
        const QImage picture = exestore::decodeJpeg(platform::Bytes(bytes.constData(), bytes.size()),
                                                    exestore::JpegFit::Cover, ui->Image1->size());
        ui->Image1->setPixmap(QPixmap::fromImage(picture));
    });
}

TForm4& TForm2::SourceCodeWindow()
{
    if (!form4_) {
        ownForm4_ = std::make_unique<TForm4>();
        form4_ = ownForm4_.get();
    }
    return *form4_;
}

void TForm2::PanelMade(SnippetKind kind, QFrame& frame)
{
    // Each panel's Preview and Generate Code buttons, in menu order.
    using Handler = void (TForm2::*)();
    static constexpr std::array<std::pair<Handler, Handler>, SnippetKindCount> handlers = {{
        {&TForm2::xpButton1Click, &TForm2::xpButton2Click},
        {&TForm2::xpButton3Click, &TForm2::xpButton4Click},
        {&TForm2::xpButton5Click, &TForm2::xpButton6Click},
        {&TForm2::xpButton7Click, &TForm2::xpButton8Click},
        {&TForm2::xpButton9Click, &TForm2::xpButton10Click},
        {&TForm2::xpButton11Click, &TForm2::xpButton12Click},
        {&TForm2::xpButton13Click, &TForm2::xpButton14Click},
        {&TForm2::xpButton15Click, &TForm2::xpButton16Click},
        {&TForm2::xpButton17Click, &TForm2::xpButton18Click},
        {&TForm2::xpButton19Click, &TForm2::xpButton20Click},
    }};
    const int index = static_cast<int>(kind);
    const auto& [preview, generate] = handlers.at(static_cast<size_t>(index));
    auto* previewButton = frame.findChild<QPushButton*>(QStringLiteral("xpButton%1").arg(2 * index + 1));
    auto* generateButton = frame.findChild<QPushButton*>(QStringLiteral("xpButton%1").arg(2 * index + 2));
    connect(previewButton, &QPushButton::clicked, this, preview);
    connect(generateButton, &QPushButton::clicked, this, generate);

    // The panel's controls were added at the end of the window's focus chain,
    // in their own Tab order; they belong after the last menu entry, before
    // the link.
    std::vector<QWidget*> stops;
    for (QWidget* next = nextInFocusChain(); next != this; next = next->nextInFocusChain())
        if (next->parentWidget() == &frame && (next->focusPolicy() & Qt::TabFocus))
            stops.push_back(next);
    QWidget* previous = ui->Label10;
    for (QWidget* stop : stops) {
        QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
}

void TForm2::HideAllPanels()
{
    for (int kind = 0; kind < SnippetKindCount; ++kind)
        panels_->Frame(static_cast<SnippetKind>(kind)).setVisible(false);
}

sitekit::gui::ClickableLabel* TForm2::MenuEntry(SnippetKind kind) const
{
    // Label6 is the fifth entry and Label5 the sixth (see the menu below).
    const std::array<sitekit::gui::ClickableLabel*, SnippetKindCount> entries = {
        ui->Label1, ui->Label2, ui->Label3, ui->Label4, ui->Label6,
        ui->Label5, ui->Label7, ui->Label8, ui->Label9, ui->Label10};
    return entries.at(static_cast<size_t>(kind));
}

void TForm2::ShowPanel(SnippetKind kind)
{
    QFrame& panel = panels_->Panel(kind);
    HideAllPanels();
    panel.setVisible(true);
    MenuEntry(kind)->setChecked(true);
    ShowTodaysBrowsers(kind);
}

SnippetKind TForm2::ShownKind() const
{
    int shown = 0;
    while (shown < SnippetKindCount - 1 && panels_->Frame(static_cast<SnippetKind>(shown)).isHidden())
        ++shown;
    return static_cast<SnippetKind>(shown);
}

void TForm2::StepMenu(int steps)
{
    // Menu order is SnippetKind order, so the menu entries step with the kinds.
    const int shown = static_cast<int>(ShownKind());
    const int next = ((shown + steps) % SnippetKindCount + SnippetKindCount) % SnippetKindCount;
    ShowPanel(static_cast<SnippetKind>(next));
}

// The switch is one for all panels: a user who wants the versions for today
// wants them for every snippet that has one. Where the original still works
// there is none, and the line says so.
bool TForm2::TodayVersionWanted(SnippetKind kind) const
{
    return ui->TodayVersion->isChecked() && HasTodayVersion(kind);
}

void TForm2::ShowTodaysBrowsers(SnippetKind kind)
{
    // The lines in the user's language (the facts know no language): written
    // out for lupdate, which reads only literals, as TodaysBrowsers.cpp has
    // them.
    [[maybe_unused]] static constexpr const char* translatable[] = {
        QT_TRANSLATE_NOOP(
            "snippets::TodaysBrowsers",
            "Browsers refuse it in a frame of another site, the case it is for; it only leaves frames of your own site."),
        QT_TRANSLATE_NOOP(
            "snippets::TodaysBrowsers",
            "Keeps other sites from framing the page with the frame-ancestors header, and leaves frames of your own site."),
        QT_TRANSLATE_NOOP(
            "snippets::TodaysBrowsers",
            "No browser lets a page add a bookmark: every visitor gets the reminder with CTRL-D, Mac users too."),
        QT_TRANSLATE_NOOP(
            "snippets::TodaysBrowsers",
            "A reminder with the keys of the visitor's own system: Ctrl+D, Cmd+D on a Mac, the menu on a phone."),
        QT_TRANSLATE_NOOP("snippets::TodaysBrowsers",
                          "Works: replace the placeholder address with a real form-to-mail service."),
        QT_TRANSLATE_NOOP(
            "snippets::TodaysBrowsers",
            "No browser lets a page set the home page: visitors get a link to drag onto a Home button most hide."),
        QT_TRANSLATE_NOOP(
            "snippets::TodaysBrowsers",
            "No browser allows a home-page link, so it gives the address and says where the visitor's browser sets it."),
        QT_TRANSLATE_NOOP(
            "snippets::TodaysBrowsers",
            "Broken: the script stops with a TypeError at its first move, and the logo stays out of sight."),
        QT_TRANSLATE_NOOP(
            "snippets::TodaysBrowsers",
            "CSS keeps the logo in the lower right corner at any window size and while the visitor scrolls."),
        QT_TRANSLATE_NOOP(
            "snippets::TodaysBrowsers",
            "Opens an ordinary window, never a frameless one; closing it relies on unload, which browsers are removing."),
        QT_TRANSLATE_NOOP("snippets::TodaysBrowsers",
                          "Opens a pop-up of the size set from the visitor's click, and closes it on pagehide."),
        QT_TRANSLATE_NOOP(
            "snippets::TodaysBrowsers",
            "Every browser today calls itself Netscape: all go to the second page, the Explorer page is never used."),
        QT_TRANSLATE_NOOP(
            "snippets::TodaysBrowsers",
            "Tells Internet Explorer by document.documentMode; every other browser goes to the second page."),
        QT_TRANSLATE_NOOP("snippets::TodaysBrowsers",
                          "Works: sends the visitor to the page of the browser's language."),
        QT_TRANSLATE_NOOP("snippets::TodaysBrowsers",
                          "Works: replace the placeholder address with the search service's own."),
        QT_TRANSLATE_NOOP("snippets::TodaysBrowsers",
                          "Blocked: browsers stop a window that a timer opens without the visitor's click."),
        QT_TRANSLATE_NOOP(
            "snippets::TodaysBrowsers",
            "After the delay it shows the page in a dialog on yours, with a button to open it in a window."),
    };
    const TodaysBrowsers& facts = FactsOf(kind);
    ui->TodayVersion->setEnabled(HasTodayVersion(kind));
    const std::string line(TodayVersionWanted(kind) ? facts.today : facts.original);
    ui->TodayLine->setText(QCoreApplication::translate("snippets::TodaysBrowsers", line.c_str()));
}

// The menu. Label6 is the fifth entry (Logo Branding) and Label5 the sixth
// (Frameless Popup): the labels' numbers and the panels' part company there.
// clang-format off
void TForm2::Label1Click() { ShowPanel(SnippetKind::BreakFrames); }
void TForm2::Label2Click() { ShowPanel(SnippetKind::BookmarkUs); }
void TForm2::Label3Click() { ShowPanel(SnippetKind::EmailThisPage); }
void TForm2::Label4Click() { ShowPanel(SnippetKind::SetHomepage); }
void TForm2::Label6Click() { ShowPanel(SnippetKind::LogoBranding); }
void TForm2::Label5Click() { ShowPanel(SnippetKind::FramelessPopup); }
void TForm2::Label7Click() { ShowPanel(SnippetKind::BrowserEntry); }
void TForm2::Label8Click() { ShowPanel(SnippetKind::LanguageRedirect); }
void TForm2::Label9Click() { ShowPanel(SnippetKind::Metasearch); }
void TForm2::Label10Click() { ShowPanel(SnippetKind::PopupPage); }
// clang-format on

void TForm2::GenerateCode(SnippetKind kind)
{
    sitekit::gui::dialogs::guarded(this, [&] {
        TForm4& form4 = SourceCodeWindow();
        form4.SetLines(panels_->BuildSnippet(kind, TodayVersionWanted(kind)));
        form4.ShowNonModal();
    });
}

void TForm2::Preview(SnippetKind kind)
{
    sitekit::gui::dialogs::guarded(this, [&] {
        TForm4& form4 = SourceCodeWindow();
        form4.SetLines(panels_->BuildSnippet(kind, TodayVersionWanted(kind)));
        const std::string path = PreviewPath();
        // A file that cannot be written ends here: the box keeps the snippet
        // and no browser is started on an old or missing page.
        form4.WriteTextToFile(path);
        form4.Clear();
        sitekit::gui::dialogs::openInBrowser(this, path);
    });
}

void TForm2::xpButton1Click()
{
    Preview(SnippetKind::BreakFrames);
}
void TForm2::xpButton2Click()
{
    GenerateCode(SnippetKind::BreakFrames);
}
void TForm2::xpButton3Click()
{
    Preview(SnippetKind::BookmarkUs);
}
void TForm2::xpButton4Click()
{
    GenerateCode(SnippetKind::BookmarkUs);
}
void TForm2::xpButton5Click()
{
    Preview(SnippetKind::EmailThisPage);
}
void TForm2::xpButton6Click()
{
    GenerateCode(SnippetKind::EmailThisPage);
}
void TForm2::xpButton7Click()
{
    Preview(SnippetKind::SetHomepage);
}
void TForm2::xpButton8Click()
{
    GenerateCode(SnippetKind::SetHomepage);
}
void TForm2::xpButton9Click()
{
    Preview(SnippetKind::LogoBranding);
}
void TForm2::xpButton10Click()
{
    GenerateCode(SnippetKind::LogoBranding);
}
void TForm2::xpButton11Click()
{
    Preview(SnippetKind::FramelessPopup);
}
void TForm2::xpButton12Click()
{
    GenerateCode(SnippetKind::FramelessPopup);
}
void TForm2::xpButton13Click()
{
    Preview(SnippetKind::BrowserEntry);
}
void TForm2::xpButton14Click()
{
    GenerateCode(SnippetKind::BrowserEntry);
}
void TForm2::xpButton15Click()
{
    Preview(SnippetKind::LanguageRedirect);
}
void TForm2::xpButton16Click()
{
    GenerateCode(SnippetKind::LanguageRedirect);
}
void TForm2::xpButton17Click()
{
    Preview(SnippetKind::Metasearch);
}
void TForm2::xpButton18Click()
{
    GenerateCode(SnippetKind::Metasearch);
}
void TForm2::xpButton19Click()
{
    Preview(SnippetKind::PopupPage);
}
void TForm2::xpButton20Click()
{
    GenerateCode(SnippetKind::PopupPage);
}

// Branding: the title, the link caption and address, and the banner.
void TForm2::FormCreate()
{
    sitekit::gui::LoadBrandingTexts(
        {.mainWindow = this, .heading = ui->Label56, .linkLabel = ui->lblTextLink, .linkAddress = &linkAddress_});
    sitekit::gui::LoadBanner(*ui->imgSBIMG, sitekit::gui::BannerFit::Centred);
}

void TForm2::lblTextLinkClick()
{
    sitekit::gui::OpenWebsiteLink(this, linkAddress_);
}

void TForm2::closeEvent(QCloseEvent* event)
{
    FormClose(event);
    QWidget::closeEvent(event);
}

// The program ends with this window, the source code window included, even
// while that one is open.
void TForm2::FormClose(QCloseEvent*)
{
    QCoreApplication::exit(0);
}

} // namespace snippets
