// SPDX-License-Identifier: MIT
#include "Main.h"

#include "FieldControls.h"
#include "MailServerDialog.h"
#include "MailsWindow.h"
#include "MoreDeliveryDialog.h"
#include "RecipientListWindow.h"
#include "SettingsPages.h"
#include "SpamGuardDialog.h"
#include "TrialObserver.h"
#include "ui_DeliveryPage.h"
#include "ui_FormSetupPage.h"
#include "ui_Main.h"

#include "contactform/core/SettingsFields.h"
#include "contactform/core/SettingsFile.h"
#include "contactform/trial/FormTrial.h"
#include "gui/Dialogs.h"
#include "gui/LinkLabel.h"
#include "gui/PlainText.h"
#include "gui/ProgramStyle.h"
#include "gui/WindowBranding.h"
#include "platform/Services.h"
#include "text/LineList.h"
#include "text/QtText.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>
#include <QStringList>
#include <QTabBar>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>

#include <utility>

#include <algorithm>
#include <iterator>
#include <string_view>

namespace contactform {

using sitekit::text::toBytes;
using sitekit::text::toQString;

namespace {

constexpr auto FirstProposedScriptName = "contact.php";

// One line of the box per line of the list, empty lines included.
void appendLines(QPlainTextEdit& box, const LineList& lines)
{
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(lines.size()));
    for (const auto& line : lines)
        texts << toQString(line);
    QTextCursor cursor(box.document());
    cursor.movePosition(QTextCursor::End);
    if (!box.document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(texts.join(QLatin1Char('\n')));
}

// The words by which the window names a text that the script could not
// carry, by the control that shows it; written out for lupdate, which reads
// only literals.
struct RefusalLabel {
    const char* Control;
    const char* Label;
};
constexpr RefusalLabel RefusalLabels[] = {
    {"Edit1", QT_TRANSLATE_NOOP("contactform::TForm1", "Single address: %1")},
    {"Edit2", QT_TRANSLATE_NOOP("contactform::TForm1", "The address of \"%1\": %2")},
    {"Edit3", QT_TRANSLATE_NOOP("contactform::TForm1", "Prefix: %1")},
    {"EditSender", QT_TRANSLATE_NOOP("contactform::TForm1", "Sender address: %1")},
    {"EditThankYouUrl", QT_TRANSLATE_NOOP("contactform::TForm1", "Thank-you page: %1")},
    {"EditPageLanguage", QT_TRANSLATE_NOOP("contactform::TForm1", "Language of the pages: %1")},
};

// Why the settings cannot be built, or nothing: what Build refuses, then the
// texts of the window's pages that the generated script could not carry out
// (of those the settings use), in the order of the settings fields, named as
// the pages name them. Build and "Try the form" refuse alike.
std::optional<QString> BuildRefusal(const ContactFormSettings& settings)
{
    // The fixed refusals in the user's language (the generators know no
    // language): written out for lupdate, which reads only literals.
    [[maybe_unused]] static constexpr const char* translatable[] = {
        QT_TRANSLATE_NOOP("contactform::core",
                          "You have chossen to use a list of emails, but havn't put any emails in the list"),
        QT_TRANSLATE_NOOP("contactform::core",
                          "You must have at least one 'validation' ticked, preferbly there email address"),
        QT_TRANSLATE_NOOP("contactform::core",
                          "Mail through a mail server (\"smtpHost\") needs a sender address (\"senderAddress\"): the "
                          "server is told who sends each mail, and that must be an address of your site.")};
    if (const auto refusal = CheckBuildSettings(settings))
        return QCoreApplication::translate("contactform::core", refusal->c_str());
    for (const SettingsField& field : SettingsFields()) {
        const auto label = std::find_if(std::begin(RefusalLabels), std::end(RefusalLabels), [&](const auto& l) {
            return field.Control && std::string_view(l.Control) == field.Control;
        });
        if (label == std::end(RefusalLabels) || !field.Check || (field.UsedBy && !field.UsedBy(settings)))
            continue;
        const QString words = QCoreApplication::translate("contactform::TForm1", label->Label);
        if (field.Kind == FieldKind::Recipients) {
            for (const auto& entry : settings.Recipients)
                if (const auto problem = field.Check(entry.Address))
                    return words.arg(toQString(entry.Name), toQString(*problem));
        } else if (const auto problem = field.Check(settings.*field.Text)) {
            return words.arg(toQString(*problem));
        }
    }
    return std::nullopt;
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TForm1>())
    , trial_(std::make_unique<trial::FormTrial>())
{
    ui->setupUi(this);
    setAcceptDrops(true);
    connect(ui->TabSheet1, &sitekit::gui::LazyPage::made, this, &TForm1::formSetupPageMade);
    connect(ui->TabSheet3, &sitekit::gui::LazyPage::made, this, &TForm1::deliveryPageMade);
    // The delivery page's tab is narrower, so that three tabs fit the window.
    sitekit::gui::SetTabWidths(*ui->PageControl1->tabBar(), 150, 96);
    setControlsFrom(ContactFormSettings{});
    setRecipientSummary(toQString(ExampleRecipientSummary));

    // Over the top of the box, when its markup no longer matches the settings.
    markupNote_ = new QLabel(ui->Memo1);
    markupNote_->setObjectName(QStringLiteral("MarkupOutOfDate"));
    markupNote_->setWordWrap(true);
    markupNote_->setAutoFillBackground(true);
    markupNote_->setBackgroundRole(QPalette::ToolTipBase);
    markupNote_->setForegroundRole(QPalette::ToolTipText);
    markupNote_->setMargin(3);
    markupNote_->setText(tr("Out of date: the settings changed after Build. Press Build again for the markup of "
                            "these settings."));
    markupNote_->hide();
    connect(ui->EditPageLanguage, &QLineEdit::textChanged, this, &TForm1::showMarkupFreshness);

    tmSBIMG = new QTimer(this);
    tmSBIMG->setObjectName(QStringLiteral("tmSBIMG"));
    tmSBIMG->setInterval(200);

    sitekit::gui::LazyPage::makeCurrentPages(*ui->PageControl1);
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (ui->PageControl1->currentWidget() == ui->TabSheet2)
            showMarkupFreshness();
    });
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, &TForm1::showSenderAdvice);
    connect(ui->SpeedButton5, &QPushButton::clicked, this, &TForm1::SpeedButton5Click);
    connect(tmSBIMG, &QTimer::timeout, this, &TForm1::tmSBIMGTimer);
    connect(ui->lblTextLink, &sitekit::gui::LinkLabel::clicked, this, &TForm1::lblTextLinkClick);
    connect(ui->ComboMarkupStyle, &QComboBox::currentIndexChanged, this, &TForm1::ComboMarkupStyleChange);
    connect(trial_.get(), &trial::FormTrial::started, this, &TForm1::trialStarted);
    connect(trial_.get(), &trial::FormTrial::failed, this, &TForm1::trialFailed);
    connect(trial_.get(), &trial::FormTrial::stopped, this, &TForm1::enableTryTheForm);

    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());

    FormCreate();
    TellObserverOfTrials(*this);
}

TForm1::~TForm1() = default;

FormSetupPage& TForm1::formSetupPage() const
{
    return *ui->TabSheet1;
}

DeliveryPage& TForm1::deliveryPage() const
{
    return *ui->TabSheet3;
}

void TForm1::makeAllPages()
{
    formSetupPage().make();
    deliveryPage().make();
}

void TForm1::formSetupPageMade()
{
    const Ui::FormSetupPage& page = *formSetupPage().madeControls();
    // Made last, the page's controls would follow the link in the Tab order.
    QWidget::setTabOrder(page.SpeedButton4, ui->lblTextLink);
    connect(page.SpeedButton1, &QPushButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(page.SpeedButton2, &QPushButton::clicked, this, &TForm1::SpeedButton2Click);
    connect(page.SpeedButton3, &QPushButton::clicked, this, &TForm1::SpeedButton3Click);
    connect(page.SpeedButton4, &QPushButton::clicked, this, &TForm1::SpeedButton4Click);
}

void TForm1::deliveryPageMade()
{
    const Ui::DeliveryPage& page = *deliveryPage().madeControls();
    QWidget::setTabOrder(page.MailServerButton, ui->lblTextLink);
    showMailServerSummary();
    enableTryTheForm();
    connect(page.TryTheForm, &QPushButton::clicked, this, &TForm1::TryTheFormClick);
    connect(page.OpenSettings, &QPushButton::clicked, this, &TForm1::OpenSettingsClick);
    connect(page.SaveSettings, &QPushButton::clicked, this, &TForm1::SaveSettingsClick);
    connect(page.MailServerButton, &QPushButton::clicked, this, &TForm1::MailServerClick);
    connect(page.EditSender, &QLineEdit::textChanged, this, &TForm1::showSenderAdvice);
    showSenderAdvice();
    connect(page.MoreDeliveryButton, &QPushButton::clicked, this, &TForm1::MoreDeliveryClick);
    connect(page.SpamGuardButton, &QPushButton::clicked, this, &TForm1::SpamGuardClick);
}

sitekit::gui::MainWindowView TForm1::observedView()
{
    auto makeEveryPage = [this] { makeAllPages(); };
    return {
        .linkAddress = linkAddress_, .link = ui->lblTextLink, .banner = ui->imgSBIMG, .makeEveryPage = makeEveryPage};
}

// Opening replaces every setting and the recipient list, as if the user had
// typed them; a file that is refused changes nothing.
void TForm1::OpenSettingsClick()
{
    const QString folder = lastSettingsPath_.isEmpty() ? QString() : QFileInfo(lastSettingsPath_).absolutePath();
    const auto chosen = sitekit::gui::dialogs::getOpenFileName(
        this, tr("Open settings"), folder,
        {{tr("Pelmora settings"), QStringLiteral("*.json")}, {tr("All files"), QStringLiteral("*")}});
    if (chosen)
        openSettingsFile(*chosen);
}

void TForm1::openSettingsFile(const QString& file)
{
    ContactFormSettings opened;
    try {
        opened = ReadSettingsFile(toBytes(file));
    } catch (const platform::Error& e) {
        sitekit::gui::dialogs::showError(this, QString::fromUtf8(e.what()));
        return;
    }
    lastSettingsPath_ = file;
    setControlsFrom(opened);
    setRecipients(opened.Recipients);
    // As when the list window closes: an empty list keeps the text.
    if (!recipients_.empty())
        setRecipientSummary(RecipientSummary(recipients_));
}

void TForm1::setRecipients(std::vector<RecipientEntry> recipients)
{
    recipients_ = std::move(recipients);
    if (listWindow_)
        listWindow_->setRecipients(recipients_);
}

namespace {

// The one settings file dragged: a single local file named *.json.
std::optional<QString> droppedSettingsFile(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1)
        return std::nullopt;
    const QUrl url = data->urls().front();
    if (!url.isLocalFile() || !url.toLocalFile().endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
        return std::nullopt;
    return url.toLocalFile();
}

} // namespace

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    if (droppedSettingsFile(event->mimeData()))
        event->acceptProposedAction();
}

// A settings file dropped on the window opens as "Open settings…" opens it.
void TForm1::dropEvent(QDropEvent* event)
{
    if (const auto file = droppedSettingsFile(event->mimeData())) {
        event->acceptProposedAction();
        // Opened once the drop has ended: the drag's source waits for it,
        // and a box shown here would hold it up.
        QTimer::singleShot(0, this, [this, path = *file] { openSettingsFile(path); });
    }
}

void TForm1::SaveSettingsClick()
{
    sitekit::gui::dialogs::guarded(this, [this] {
        sitekit::gui::dialogs::SaveFileOptions options;
        options.caption = tr("Save settings");
        options.askBeforeReplacing = true;
        options.proposedPath = lastSettingsPath_.isEmpty() ? QStringLiteral("pelmora-settings.json")
                                                           : lastSettingsPath_;
        options.filters = {{tr("Pelmora settings"), QStringLiteral("*.json")}};
        options.defaultSuffix = QStringLiteral("json");
        // What the reader would refuse is refused here, before a file is
        // chosen: a saved file must open again. Half-done work the reader
        // takes (an empty list, no check ticked) is saved.
        const ContactFormSettings settings = settingsFromControls();
        if (const auto problem = SettingsFileProblem(settings)) {
            sitekit::gui::dialogs::showError(this, tr("The settings cannot be saved: %1").arg(toQString(*problem)));
            return;
        }
        if (const auto chosen = sitekit::gui::dialogs::getSaveFileName(this, options)) {
            WriteSettingsFile(toBytes(*chosen), settings);
            lastSettingsPath_ = *chosen;
        }
    });
}

// While a trial starts the button is disabled, so that a double click starts
// one trial. A running trial keeps the settings it started with: the click
// brings its window forward and offers to start it again with the window's
// settings now.
void TForm1::TryTheFormClick()
{
    sitekit::gui::dialogs::guarded(this, [this] {
        if (trial_->isStarting())
            return;
        if (trial_->isRunning()) {
            MailsWindow& mails = mailsWindow();
            mails.setWindowState(mails.windowState() & ~Qt::WindowMinimized);
            mails.show();
            mails.raise();
            mails.activateWindow();
            if (!sitekit::gui::dialogs::confirm(&mails,
                                                tr("The form is being tried with the settings it had "
                                                   "when the trial started.\n\nStart it again with "
                                                   "the settings in the window now? The mails it has "
                                                   "caught so far are dropped.")))
                return;
        }
        if (const QString missing = trial::FormTrial::missingPhpText(); !missing.isEmpty()) {
            sitekit::gui::dialogs::showError(this, missing);
            return;
        }
        const ContactFormSettings settings = settingsFromControls();
        if (const auto refusal = BuildRefusal(settings)) {
            sitekit::gui::dialogs::showError(this, *refusal);
            return;
        }
        trial_->start(settings);
        enableTryTheForm();
    });
}

void TForm1::enableTryTheForm()
{
    if (const Ui::DeliveryPage* page = deliveryPage().madeControls())
        page->TryTheForm->setEnabled(!trial_->isStarting());
}

MailsWindow& TForm1::mailsWindow()
{
    // Most starts never try the form: the window is not built before it is
    // needed.
    if (!mailsWindow_)
        mailsWindow_ = new MailsWindow(*trial_, this);
    return *mailsWindow_;
}

void TForm1::trialStarted(const QString& pageAddress)
{
    enableTryTheForm();
    MailsWindow& mails = mailsWindow();
    mails.trialStarted(pageAddress);
    mails.show();
    mails.raise();
    sitekit::gui::dialogs::openInBrowser(&mails, toBytes(pageAddress));
}

void TForm1::trialFailed(const QString& text)
{
    enableTryTheForm();
    sitekit::gui::dialogs::showError(this, text);
}

void TForm1::setRecipientSummary(const QString& text)
{
    formSetupPage().setRecipientSummary(text);
}

ContactFormSettings TForm1::settingsFromControls() const
{
    // What the window has no control for (the mail server, which its dialog
    // edits, and what only a settings file sets) stays as last given; the
    // pages give theirs, whether or not their controls are made yet.
    ContactFormSettings settings = kept_;
    settings.Recipients = recipients_;
    formSetupPage().giveValues(settings);
    deliveryPage().giveValues(settings);
    settings.Style = ui->ComboMarkupStyle->currentIndex() == 1 ? MarkupStyle::Accessible : MarkupStyle::Classic;
    ReadFields(*this, WindowPlace::MainWindow, settings);
    return settings;
}

void TForm1::setControlsFrom(const ContactFormSettings& settings)
{
    formSetupPage().setValues(settings);
    deliveryPage().setValues(settings);
    ui->ComboMarkupStyle->setCurrentIndex(settings.Style == MarkupStyle::Accessible ? 1 : 0);
    ShowFields(*this, WindowPlace::MainWindow, settings);
    ComboMarkupStyleChange();
    kept_ = settings;
    showMailServerSummary();
}

// A sender that shares a recipient's domain makes filters take the visitor's
// Reply-To for a forgery; the note under the sender says so while it does.
void TForm1::showSenderAdvice()
{
    const Ui::DeliveryPage* page = deliveryPage().madeControls();
    if (!page)
        return;
    QLabel& note = *page->LabelSenderNote;
    if (senderNote_.isEmpty())
        senderNote_ = note.text();
    const auto shared = RecipientSharingSenderDomain(settingsFromControls());
    note.setText(shared ? tr("Better send from %1 itself or from another domain: filters take this one for a forgery.")
                              .arg(toQString(*shared))
                        : senderNote_);
    note.setToolTip(shared ? tr("Mail from a recipient's own domain whose Reply-To (the visitor) is of another "
                                "domain looks forged to filters: rspamd's SPOOF_REPLYTO adds 6 points, enough to "
                                "mark it as spam. "
                                "Sent from the recipient's own address, or from a domain of its own, it scores "
                                "below zero.")
                           : QString());
}

void TForm1::showMailServerSummary()
{
    const Ui::DeliveryPage* page = deliveryPage().madeControls();
    if (!page)
        return;
    QString text = kept_.SmtpHost.empty() ? tr("Mail goes out through PHP's mail().")
                                          : tr("Mail goes out through %1.").arg(toQString(kept_.SmtpHost));
    if (!kept_.KeepCopies.empty())
        text += QLatin1Char(' ') + tr("Copies are kept.");
    if (!kept_.DkimDomain.empty())
        text += QLatin1Char(' ') + tr("The script signs it for %1 (DKIM).").arg(toQString(kept_.DkimDomain));
    if (UsesRedisStateStore(kept_))
        text += QLatin1Char(' ') + tr("The limits count in a shared store.");
    page->MailServerSummary->setText(text);
}

// The dialog of `place`, made from the window's settings, or the one of its
// kind already open raised; accepted, the window takes back its fields and
// runs `accepted`.
template <class Dialog> void TForm1::openSettingsDialog(Dialog*& open, WindowPlace place, void (TForm1::*accepted)())
{
    if (open) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* dialog = new Dialog(settingsFromControls(), this);
    open = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog, place, accepted] {
        CopyFields(dialog->settings(), kept_, place);
        if (accepted)
            (this->*accepted)();
    });
    // Closed, it is no longer the open dialog, though deleted only later.
    connect(dialog, &QDialog::finished, this, [&open] { open = nullptr; });
    dialog->open();
}

void TForm1::MailServerClick()
{
    openSettingsDialog(mailServerDialog_, WindowPlace::MailServerDialog, &TForm1::showMailServerSummary);
}

void TForm1::MoreDeliveryClick()
{
    auto* dialog = new MoreDeliveryDialog(settingsFromControls(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this,
            [this, dialog] { CopyFields(dialog->settings(), kept_, WindowPlace::MoreDeliveryDialog); });
    dialog->open();
}

void TForm1::SpamGuardClick()
{
    openSettingsDialog(spamGuardDialog_, WindowPlace::SpamGuardDialog);
}

// Only the accessible style's pages declare a language; the field keeps its
// text while the classic style is chosen.
void TForm1::ComboMarkupStyleChange()
{
    ui->EditPageLanguage->setEnabled(ui->ComboMarkupStyle->currentIndex() == 1);
    showMarkupFreshness();
}

bool TForm1::markupOutOfDate() const
{
    if (!markupBuiltFrom_ || ui->Memo1->document()->isEmpty())
        return false;
    ContactFormSettings now = settingsFromControls();
    now.ScriptPath = markupBuiltFrom_->ScriptPath;
    // Compared as markup: a change the markup does not show (the delivery
    // options, which only the script holds) leaves it up to date.
    try {
        return BuildContactFormMarkup(now) != BuildContactFormMarkup(*markupBuiltFrom_);
    } catch (const std::exception&) {
        return true;
    }
}

void TForm1::showMarkupFreshness()
{
    if (!markupNote_)
        return;
    const bool outOfDate = markupOutOfDate();
    if (outOfDate) {
        const int width = ui->Memo1->width() - 2;
        markupNote_->setGeometry(1, 1, width, markupNote_->heightForWidth(width));
        markupNote_->raise();
    }
    markupNote_->setVisible(outOfDate);
}

TForm2& TForm1::listWindow()
{
    // A tool window of this one, which owns it; it edits a copy of the list
    // and hands back each change at once, so that Build takes the list as
    // the window shows it.
    if (!listWindow_) {
        listWindow_ = new TForm2(this);
        listWindow_->setRecipients(recipients_);
        connect(listWindow_, &TForm2::recipientsChanged, this,
                [this](const std::vector<RecipientEntry>& recipients) { recipients_ = recipients; });
        connect(listWindow_, &TForm2::closed, this, &TForm1::listWindowClosed);
    }
    return *listWindow_;
}

// An empty list leaves Edit2 as it is.
void TForm1::listWindowClosed(const std::vector<RecipientEntry>& recipients)
{
    if (!recipients.empty())
        setRecipientSummary(RecipientSummary(recipients));
}

void TForm1::SpeedButton1Click()
{
    TForm2& window = listWindow();
    window.show();
    window.raise();
    window.activateWindow();
}

// The build flow. A refusal leaves the page as it was; a cancelled save dialog
// still shows the (empty) code page; a script that cannot be written keeps
// the markup in Memo1 and leaves the page as it was.
void TForm1::SpeedButton2Click()
{
    sitekit::gui::dialogs::guarded(this, [this] {
        ui->Memo1->clear();
        markupBuiltFrom_.reset();
        showMarkupFreshness();
        if (const auto refusal = BuildRefusal(settingsFromControls())) {
            sitekit::gui::dialogs::showError(this, *refusal);
            return;
        }

        sitekit::gui::dialogs::SaveFileOptions saveDialog1;
        saveDialog1.proposedPath = lastScriptPath_.isEmpty() ? QString::fromLatin1(FirstProposedScriptName)
                                                             : lastScriptPath_;
        saveDialog1.filters = {{tr("PHP Files"), QStringLiteral("*.php")}};
        saveDialog1.defaultSuffix = QStringLiteral("php");
        if (const auto chosen = sitekit::gui::dialogs::getSaveFileName(this, saveDialog1)) {
            lastScriptPath_ = *chosen;
            ContactFormSettings settings = settingsFromControls();
            settings.ScriptPath = toBytes(*chosen);
            appendLines(*ui->Memo1, BuildContactFormMarkup(settings));
            markupBuiltFrom_ = settings;
            sitekit::text::writeLineList(BuildMailHandlerScript(settings), settings.ScriptPath, FileModeFor(settings));
        }
        ui->PageControl1->setCurrentWidget(ui->TabSheet2);
    });
}

// Reset brings back the start settings, the delivery options included; it
// keeps the recipient list, the page, the remembered script path and
// whatever the branding put in place.
void TForm1::SpeedButton3Click()
{
    ui->Memo1->clear();
    markupBuiltFrom_.reset();
    setRecipientSummary(toQString(ExampleRecipientSummary));
    setControlsFrom(ContactFormSettings{});
}

void TForm1::SpeedButton4Click()
{
    close();
}

// The markup as plain text with CR LF after every line, the last included,
// as the lines are written to a file; an empty box leaves the clipboard as
// it was.
void TForm1::SpeedButton5Click()
{
    // Markup of other settings than those shown would not work with the
    // script Build writes for these.
    if (markupOutOfDate()) {
        showMarkupFreshness();
        sitekit::gui::dialogs::showError(this,
                                         tr("The markup in the box was built before the settings changed. Press "
                                            "Build to build it for these settings, then copy it."));
        return;
    }
    ui->Memo1->setFocus();
    ui->Memo1->selectAll();
    const QTextCursor selection = ui->Memo1->textCursor();
    if (!selection.hasSelection())
        return;
    QString text = sitekit::gui::WithCrLf(selection.selectedText());
    if (!text.endsWith(QStringLiteral("\r\n")))
        text += QStringLiteral("\r\n");
    sitekit::gui::CopyPlainText(text);
}

// The branding texts, the banner embedding trigger, then the banner.
void TForm1::FormCreate()
{
    sitekit::gui::LoadBrandingTexts({.mainWindow = this, .linkLabel = ui->lblTextLink, .linkAddress = &linkAddress_});
    // A program started with "deltemp" has just been swapped in and must not
    // store its banner again.
    if (sitekit::gui::BannerFileToEmbed())
        tmSBIMG->start();
    sitekit::gui::LoadBanner(*ui->imgSBIMG, sitekit::gui::BannerFit::Stretched,
                             sitekit::gui::BannerReplacement::ExebrandOrArgument);
}

void TForm1::lblTextLinkClick()
{
    sitekit::gui::OpenWebsiteLink(this, linkAddress_);
}

// Runs once: a file that cannot be read, or a swap copy that cannot be
// written, is reported and the program goes on without restarting.
void TForm1::tmSBIMGTimer()
{
    tmSBIMG->stop();
    sitekit::gui::dialogs::guarded(this, [] {
        if (const auto file = sitekit::gui::BannerFileToEmbed())
            sitekit::gui::EmbedBannerFromFile(*file);
    });
}

} // namespace contactform
