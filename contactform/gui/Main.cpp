// SPDX-License-Identifier: MIT
#include "Main.h"

#include "MailServerDialog.h"
#include "MailsWindow.h"
#include "RecipientListWindow.h"
#include "TrialProcessHooks.h"
#include "ui_Main.h"

#include "contactform/core/SettingsFile.h"
#include "contactform/trial/FormTrial.h"
#include "exestore/gui/WindowBranding.h"
#include "gui/LinkLabel.h"
#include "gui/PlainText.h"
#include "gui/ProgramStyle.h"
#include "platform/Dialogs.h"
#include "platform/LineList.h"
#include "platform/QtText.h"
#include "platform/Services.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QScreen>
#include <QStringList>
#include <QTabBar>
#include <QTextCursor>
#include <QTimer>

namespace contactform {

using platform::toBytes;
using platform::toQString;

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

// Why the settings cannot be built, or nothing: what Build refuses, then the
// delivery options the generated script could not carry out, named as the
// delivery page names them. Build and "Try the form" refuse alike.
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
    if (const auto problem = CheckConfiguredText(settings.SingleAddress);
        problem && settings.Mode == RecipientMode::Single)
        return QCoreApplication::translate("contactform::TForm1", "Single address: %1").arg(toQString(*problem));
    for (const auto& entry :
         settings.Mode == RecipientMode::List ? settings.Recipients : decltype(settings.Recipients){})
        if (const auto problem = CheckConfiguredText(entry.Address))
            return QCoreApplication::translate("contactform::TForm1", "The address of \"%1\": %2")
                .arg(toQString(entry.Name), toQString(*problem));
    if (const auto problem = CheckConfiguredText(settings.SubjectPrefix))
        return QCoreApplication::translate("contactform::TForm1", "Prefix: %1").arg(toQString(*problem));
    if (const auto problem = CheckSenderAddress(settings.SenderAddress))
        return QCoreApplication::translate("contactform::TForm1", "Sender address: %1").arg(toQString(*problem));
    if (const auto problem = CheckThankYouUrl(settings.ThankYouUrl))
        return QCoreApplication::translate("contactform::TForm1", "Thank-you page: %1").arg(toQString(*problem));
    // Only the accessible pages carry the language.
    if (const auto problem = CheckPageLanguage(settings.PageLanguage);
        problem && settings.Style == MarkupStyle::Accessible)
        return QCoreApplication::translate("contactform::TForm1", "Language of the pages: %1").arg(toQString(*problem));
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
    // The delivery page's tab is narrower, so that three tabs fit the window.
    sitekit::gui::SetTabWidths(*ui->PageControl1->tabBar(), 150, 96);
    setControlsFrom(ContactFormSettings{});
    setRecipientSummary(toQString(ExampleRecipientSummary));

    tmSBIMG = new QTimer(this);
    tmSBIMG->setObjectName(QStringLiteral("tmSBIMG"));
    tmSBIMG->setInterval(200);

    connect(ui->RadioButton1, &QRadioButton::clicked, this, &TForm1::RadioButton1Click);
    connect(ui->RadioButton2, &QRadioButton::clicked, this, &TForm1::RadioButton1Click);
    connect(ui->SpeedButton1, &QPushButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(ui->SpeedButton2, &QPushButton::clicked, this, &TForm1::SpeedButton2Click);
    connect(ui->SpeedButton3, &QPushButton::clicked, this, &TForm1::SpeedButton3Click);
    connect(ui->SpeedButton4, &QPushButton::clicked, this, &TForm1::SpeedButton4Click);
    connect(ui->SpeedButton5, &QPushButton::clicked, this, &TForm1::SpeedButton5Click);
    connect(tmSBIMG, &QTimer::timeout, this, &TForm1::tmSBIMGTimer);
    connect(ui->lblTextLink, &sitekit::gui::LinkLabel::clicked, this, &TForm1::lblTextLinkClick);
    connect(ui->TryTheForm, &QPushButton::clicked, this, &TForm1::TryTheFormClick);
    connect(ui->OpenSettings, &QPushButton::clicked, this, &TForm1::OpenSettingsClick);
    connect(ui->SaveSettings, &QPushButton::clicked, this, &TForm1::SaveSettingsClick);
    connect(ui->MailServerButton, &QPushButton::clicked, this, &TForm1::MailServerClick);
    connect(ui->ComboMarkupStyle, &QComboBox::currentIndexChanged, this, &TForm1::ComboMarkupStyleChange);
    connect(trial_.get(), &trial::FormTrial::started, this, &TForm1::trialStarted);
    connect(trial_.get(), &trial::FormTrial::failed, this, &TForm1::trialFailed);
    connect(trial_.get(), &trial::FormTrial::stopped, this, &TForm1::enableTryTheForm);

    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());

    FormCreate();
    InstallTrialProcessHooks(*this);
}

TForm1::~TForm1() = default;

sitekit::gui::ReportedWindow TForm1::reportedWindow() const
{
    return {.linkAddress = linkAddress_, .link = ui->lblTextLink, .banner = ui->imgSBIMG};
}

// Opening replaces every setting and the recipient list, as if the user had
// typed them; a file that is refused changes nothing.
void TForm1::OpenSettingsClick()
{
    const QString folder = lastSettingsPath_.isEmpty() ? QString() : QFileInfo(lastSettingsPath_).absolutePath();
    const auto chosen = platform::dialogs::getOpenFileName(
        this, tr("Open settings"), folder,
        {{tr("Pelmora settings"), QStringLiteral("*.json")}, {tr("All files"), QStringLiteral("*")}});
    if (!chosen)
        return;
    ContactFormSettings opened;
    try {
        opened = ReadSettingsFile(toBytes(*chosen));
    } catch (const platform::Error& e) {
        platform::dialogs::showError(this, QString::fromUtf8(e.what()));
        return;
    }
    lastSettingsPath_ = *chosen;
    setControlsFrom(opened);
    recipients_ = opened.Recipients;
    if (listWindow_)
        listWindow_->showRecipients();
    // As the list window does when it closes: an empty list keeps the text.
    if (!recipients_.empty())
        setRecipientSummary(RecipientSummary(recipients_));
}

void TForm1::SaveSettingsClick()
{
    platform::dialogs::guarded(this, [this] {
        platform::dialogs::SaveFileOptions options;
        options.caption = QStringLiteral("Save settings");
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
            platform::dialogs::showError(this, tr("The settings cannot be saved: %1").arg(toQString(*problem)));
            return;
        }
        if (const auto chosen = platform::dialogs::getSaveFileName(this, options)) {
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
    platform::dialogs::guarded(this, [this] {
        if (trial_->isStarting())
            return;
        if (trial_->isRunning()) {
            MailsWindow& mails = mailsWindow();
            mails.setWindowState(mails.windowState() & ~Qt::WindowMinimized);
            mails.show();
            mails.raise();
            mails.activateWindow();
            if (!platform::dialogs::confirm(&mails,
                                            QStringLiteral("The form is being tried with the settings it had "
                                                           "when the trial started.\n\nStart it again with "
                                                           "the settings in the window now? The mails it has "
                                                           "caught so far are dropped.")))
                return;
        }
        if (const QString missing = trial::FormTrial::missingPhpText(); !missing.isEmpty()) {
            platform::dialogs::showError(this, missing);
            return;
        }
        const ContactFormSettings settings = settingsFromControls();
        if (const auto refusal = BuildRefusal(settings)) {
            platform::dialogs::showError(this, *refusal);
            return;
        }
        trial_->start(settings);
        enableTryTheForm();
    });
}

void TForm1::enableTryTheForm()
{
    ui->TryTheForm->setEnabled(!trial_->isStarting());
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
    platform::services().openInBrowser(pageAddress.toStdString());
}

void TForm1::trialFailed(const QString& text)
{
    enableTryTheForm();
    platform::dialogs::showError(this, text);
}

void TForm1::setRecipientSummary(const QString& text)
{
    ui->Edit2->setText(text);
    ui->Edit2->setCursorPosition(0); // a long summary shows its first entries
}

ContactFormSettings TForm1::settingsFromControls() const
{
    // What the window has no control for (the mail server, which its dialog
    // edits, and what only a settings file sets) stays as last given.
    ContactFormSettings settings = kept_;
    settings.Mode = ui->RadioButton2->isChecked() ? RecipientMode::List : RecipientMode::Single;
    settings.SingleAddress = toBytes(ui->Edit1->text());
    settings.Recipients = recipients_;
    settings.ValidateName = ui->CheckBox1->isChecked();
    settings.ValidateEmail = ui->CheckBox2->isChecked();
    settings.ValidateSubject = ui->CheckBox3->isChecked();
    settings.ValidateMessage = ui->CheckBox4->isChecked();
    settings.SubjectPrefix = toBytes(ui->Edit3->text());
    settings.SenderAddress = toBytes(ui->EditSender->text());
    settings.Honeypot = ui->CheckBoxHoneypot->isChecked();
    settings.MaxPerHour = ui->SpinMaxPerHour->value();
    settings.ThankYouUrl = toBytes(ui->EditThankYouUrl->text());
    settings.HideRecipient = ui->CheckBoxHideRecipient->isChecked();
    settings.Style = ui->ComboMarkupStyle->currentIndex() == 1 ? MarkupStyle::Accessible : MarkupStyle::Classic;
    settings.PageLanguage = toBytes(ui->EditPageLanguage->text());
    return settings;
}

void TForm1::setControlsFrom(const ContactFormSettings& settings)
{
    const bool single = settings.Mode == RecipientMode::Single;
    ui->RadioButton1->setChecked(single);
    ui->RadioButton2->setChecked(!single);
    ui->Edit1->setEnabled(single);
    ui->SpeedButton1->setEnabled(!single);
    ui->Edit1->setText(toQString(settings.SingleAddress));
    ui->CheckBox1->setChecked(settings.ValidateName);
    ui->CheckBox2->setChecked(settings.ValidateEmail);
    ui->CheckBox3->setChecked(settings.ValidateSubject);
    ui->CheckBox4->setChecked(settings.ValidateMessage);
    ui->Edit3->setText(toQString(settings.SubjectPrefix));
    ui->EditSender->setText(toQString(settings.SenderAddress));
    ui->CheckBoxHoneypot->setChecked(settings.Honeypot);
    ui->SpinMaxPerHour->setValue(settings.MaxPerHour);
    ui->EditThankYouUrl->setText(toQString(settings.ThankYouUrl));
    ui->CheckBoxHideRecipient->setChecked(settings.HideRecipient);
    ui->ComboMarkupStyle->setCurrentIndex(settings.Style == MarkupStyle::Accessible ? 1 : 0);
    ui->EditPageLanguage->setText(toQString(settings.PageLanguage));
    ComboMarkupStyleChange();
    kept_ = settings;
    showMailServerSummary();
}

void TForm1::showMailServerSummary()
{
    QString text = kept_.SmtpHost.empty() ? QStringLiteral("Mail goes out through PHP's mail().")
                                          : QStringLiteral("Mail goes out through %1.").arg(toQString(kept_.SmtpHost));
    if (!kept_.KeepCopies.empty())
        text += QStringLiteral(" Copies are kept.");
    ui->MailServerSummary->setText(text);
}

void TForm1::MailServerClick()
{
    if (mailServerDialog_) {
        mailServerDialog_->raise();
        mailServerDialog_->activateWindow();
        return;
    }
    auto* dialog = new MailServerDialog(settingsFromControls(), this);
    mailServerDialog_ = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        kept_ = dialog->settings();
        showMailServerSummary();
    });
    // Closed, it is no longer the open dialog, though deleted only later.
    connect(dialog, &QDialog::finished, this, [this] { mailServerDialog_ = nullptr; });
    mailServerDialog_->open();
}

// Only the accessible style's pages declare a language; the field keeps its
// text while the classic style is chosen.
void TForm1::ComboMarkupStyleChange()
{
    ui->EditPageLanguage->setEnabled(ui->ComboMarkupStyle->currentIndex() == 1);
}

void TForm1::RadioButton1Click()
{
    const bool single = ui->RadioButton1->isChecked();
    ui->Edit1->setEnabled(single);
    ui->SpeedButton1->setEnabled(!single);
}

void TForm1::SpeedButton1Click()
{
    // The list window is made when first asked for; it takes the list as it
    // is now, and registers itself with this window, which owns it.
    if (!listWindow_)
        new TForm2(*this);
    listWindow_->show();
    listWindow_->raise();
    listWindow_->activateWindow();
}

// The build flow. A refusal leaves the page as it was; a cancelled save dialog
// still shows the (empty) code page; a script that cannot be written keeps
// the markup in Memo1 and leaves the page as it was.
void TForm1::SpeedButton2Click()
{
    platform::dialogs::guarded(this, [this] {
        ui->Memo1->clear();
        if (const auto refusal = BuildRefusal(settingsFromControls())) {
            platform::dialogs::showError(this, *refusal);
            return;
        }

        platform::dialogs::SaveFileOptions saveDialog1;
        saveDialog1.proposedPath = lastScriptPath_.isEmpty() ? QString::fromLatin1(FirstProposedScriptName)
                                                             : lastScriptPath_;
        saveDialog1.filters = {{tr("PHP Files"), QStringLiteral("*.php")}};
        saveDialog1.defaultSuffix = QStringLiteral("php");
        if (const auto chosen = platform::dialogs::getSaveFileName(this, saveDialog1)) {
            lastScriptPath_ = *chosen;
            ContactFormSettings settings = settingsFromControls();
            settings.ScriptPath = toBytes(*chosen);
            appendLines(*ui->Memo1, BuildContactFormMarkup(settings));
            platform::writeLineList(BuildMailHandlerScript(settings), settings.ScriptPath);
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
    exestore::gui::LoadBrandingTexts({.mainWindow = this, .linkLabel = ui->lblTextLink, .linkAddress = &linkAddress_});
    // A program started with "deltemp" has just been swapped in and must not
    // store its banner again.
    if (exestore::gui::BannerFileToEmbed())
        tmSBIMG->start();
    exestore::gui::LoadBanner(*ui->imgSBIMG, exestore::gui::BannerFit::Stretched);
}

void TForm1::lblTextLinkClick()
{
    exestore::gui::OpenWebsiteLink(linkAddress_);
}

// Runs once: a file that cannot be read, or a swap copy that cannot be
// written, is reported and the program goes on without restarting.
void TForm1::tmSBIMGTimer()
{
    tmSBIMG->stop();
    platform::dialogs::guarded(this, [] {
        if (const auto file = exestore::gui::BannerFileToEmbed())
            exestore::gui::EmbedBannerFromFile(*file);
    });
}

} // namespace contactform
