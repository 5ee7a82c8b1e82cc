// SPDX-License-Identifier: MIT
#include "MailServerDialog.h"

#include "FieldControls.h"
#include "ui_MailServerDialog.h"

#include "contactform/trial/FormTrial.h"
#include "gui/Dialogs.h"
#include "gui/ProgramStyle.h"
#include "platform/Services.h"
#include "text/LineList.h"
#include "text/QtText.h"

#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

namespace contactform {

using sitekit::text::toBytes;
using sitekit::text::toQString;

namespace {

// The problem as the dialog names its fields, not by their keys.
QString InDialogWords(const std::string& problem)
{
    // The quotes are part of what is searched for, so "smtpPassword" is not found inside
    // "smtpPasswordFile" and the order of the pairs does not matter. The quotes go with the key:
    // "smtpPort" in quotes becomes a bare Port.
    QString text = toQString(problem);
    for (const auto& [key, label] : {std::pair{"\"smtpHost\"", "Mail server"},
                                     {"\"smtpPort\"", "Port"},
                                     {"\"smtpUser\"", "User"},
                                     {"\"smtpPassword\"", "Password"},
                                     {"\"smtpPasswordFile\"", "Password file"},
                                     {"\"smtpCaFile\"", "Trusted certificates"},
                                     {"\"keepCopies\"", "Keep copies in"},
                                     {"\"dkimDomain\"", "DKIM domain"},
                                     {"\"dkimSelector\"", "Selector"},
                                     {"\"dkimKeyFile\"", "Private key file"},
                                     {"\"stateStore\"", "State store"},
                                     {"\"stateStorePasswordFile\"", "Store password file"},
                                     {"\"senderAddress\"", "Sender address (Delivery page)"}})
        text.replace(QLatin1String(key), QLatin1String(label));
    return text;
}

} // namespace

QString PlainSmtpFailure(const QString& phpWords)
{
    // The words of PHP's stream functions and of the OpenSSL messages it
    // passes on, as Debian's PHP words them.
    static const struct {
        std::initializer_list<const char*> signs;
        const char* sentence;
    } known[] = {
        {{"getaddrinfo", "Name or service not known", "No address associated with hostname",
          "Temporary failure in name resolution", "nodename nor servname"},
         QT_TRANSLATE_NOOP("contactform::MailServerDialog",
                           "The mail server's host name was not found: check how it is spelt, and that this "
                           "computer is online.")},
        {{"Connection refused"},
         QT_TRANSLATE_NOOP("contactform::MailServerDialog",
                           "The mail server refused the connection: nothing takes mail at that port. Check the "
                           "port and the security setting.")},
        {{"timed out", "Timed out"},
         QT_TRANSLATE_NOOP("contactform::MailServerDialog",
                           "The mail server did not answer in time: check its name and port, and whether a "
                           "firewall blocks the way.")},
        {{"certificate", "Certificate", "SSL operation failed", "tls_process_server_certificate",
          "Peer certificate CN"},
         QT_TRANSLATE_NOOP("contactform::MailServerDialog",
                           "The mail server's certificate could not be checked: it is not for that host name, has "
                           "expired, or comes from an authority that is not trusted (see Trusted certificates).")},
    };
    // The first entry with a matching sign wins, so the table's order decides for words that match
    // two: "Connection refused" beside "timed out" is told as a refusal. The search minds upper
    // and lower case, hence signs in both spellings. Without a match the result is empty, and
    // testEnded shows PHP's words alone.
    for (const auto& [signs, sentence] : known)
        for (const char* sign : signs)
            if (phpWords.contains(QLatin1String(sign)))
                return QCoreApplication::translate("contactform::MailServerDialog", sentence);
    return {};
}

MailServerDialog::MailServerDialog(const ContactFormSettings& settings, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::MailServerDialog>())
    , base_(settings)
{
    // The order below matters: setupUi makes the controls, they are filled, and only then are the
    // signals connected, so filling them runs no slot. What the slots would have done is made up
    // for by the direct calls to securityChanged and passwordKindChanged.
    ui->setupUi(this);
    // The fields of the table; by hand the security, whose items are
    // captions, and which kind of password the radio buttons pick.
    ShowFields(*this, WindowPlace::MailServerDialog, settings);
    // The item's index is the number of the SmtpSecurity value, here and wherever the box is read,
    // so the items must stand in the order of the enum.
    ui->ComboSecurity->setCurrentIndex(static_cast<int>(settings.Security));
    // A file named in the settings picks the file; with neither kind given, the password in the
    // script is the one picked.
    ui->RadioPasswordFile->setChecked(!settings.SmtpPasswordFile.empty());
    ui->RadioPasswordInScript->setChecked(settings.SmtpPasswordFile.empty());
    // Must come before securityChanged, which calls growToNotes, and that measures the content_
    // layout made here.
    scrollSettings();
    showWarningInPaletteColour();
    // Its caption stays whole beside the outcome, which wraps.
    ui->ButtonTestMail->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    securityChanged();
    passwordKindChanged();

    connect(ui->ComboSecurity, &QComboBox::currentIndexChanged, this, &MailServerDialog::securityChanged);
    connect(ui->RadioPasswordFile, &QRadioButton::toggled, this, &MailServerDialog::passwordKindChanged);
    connect(ui->ButtonTestMail, &QPushButton::clicked, this, &MailServerDialog::sendTestMail);
    connect(ui->ButtonMakeKey, &QPushButton::clicked, this, &MailServerDialog::makeKeyPair);
    // The record shown names the domain and selector, so it follows them as they are typed; until
    // a key pair is made showDkimRecord does nothing.
    connect(ui->EditDkimDomain, &QLineEdit::textChanged, this, &MailServerDialog::showDkimRecord);
    connect(ui->EditDkimSelector, &QLineEdit::textChanged, this, &MailServerDialog::showDkimRecord);
    connect(ui->ButtonTestStore, &QPushButton::clicked, this, &MailServerDialog::testStore);
    connect(ui->ButtonBox, &QDialogButtonBox::accepted, this, &MailServerDialog::accept);
    connect(ui->ButtonBox, &QDialogButtonBox::rejected, this, &MailServerDialog::reject);
}

MailServerDialog::~MailServerDialog()
{
    if (process_) {
        // Killing the process makes it emit its signals, which must not reach testEnded while the
        // dialog is being taken down.
        process_->disconnect(this);
        process_->kill();
        process_->waitForFinished(3000);
    }
    // The companion writes into keyFolder_, so it is stopped before the folder is removed. keyPid_
    // is -1 between steps and after the last one.
    if (keyPid_ > 0)
        platform::services().stopCompanion(keyPid_, 1000);
    // A name still set here means the key pair was not finished, and the folder may hold a private
    // key.
    if (!keyFolder_.empty())
        platform::succeeded([this] { platform::services().removeFolder(keyFolder_); });
}

void MailServerDialog::showWarningInPaletteColour()
{
    QPalette palette = ui->LabelPlainWarning->palette();
    // The colour is worked out from the dialog's palette, not the label's, which already carries
    // the colour set here the last time. Only the text colour of the label is replaced.
    palette.setColor(QPalette::WindowText, sitekit::gui::WarningColour(this->palette()));
    ui->LabelPlainWarning->setPalette(palette);
}

void MailServerDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The label's own text colour would otherwise stay that of the former palette, for instance
    // after a change from a light to a dark desktop.
    if (event->type() == QEvent::PaletteChange)
        showWarningInPaletteColour();
    // A larger font needs more lines for the notes.
    if (event->type() == QEvent::FontChange)
        growToNotes();
}

void MailServerDialog::showEvent(QShowEvent* event)
{
    // The constructor has done this once through securityChanged, but the font, the style and the
    // screen may be settled only when the dialog is shown.
    growToNotes();
    QDialog::showEvent(event);
}

// Everything above OK and Cancel goes into a scroll area: on a screen too
// low for the notes at the desktop's font they scroll, never cut.
void MailServerDialog::scrollSettings()
{
    // The cast relies on the form: its outermost layout must be a vertical box with the row of OK
    // and Cancel as the last item.
    auto* main = static_cast<QVBoxLayout*>(layout());
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("SettingsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus); // the fields take the focus, and it scrolls to them
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    content_ = new QVBoxLayout(content);
    content_->setContentsMargins(0, 0, 0, 0);
    // Taking the first item each time and adding it at the end keeps the order of the settings.
    while (main->count() > 1) { // the last item is the row of OK and Cancel
        QLayoutItem* item = main->takeAt(0);
        // Asked before the item is deleted below. The box of server answers alone gets a stretch,
        // so it takes the spare height.
        const int stretch = item->widget() == ui->TextServerAnswers ? 1 : 0;
        if (QWidget* widget = item->widget()) {
            // takeAt hands the item over to the caller. It is only the old layout's wrapper: the
            // widget lives on, and addWidget wraps it anew.
            delete item;
            content_->addWidget(widget, stretch);
        } else if (QLayout* inner = item->layout()) {
            // addLayout accepts only a layout that has no parent; it then moves the widgets in it
            // over to the new content as well.
            inner->setParent(nullptr);
            content_->addLayout(inner);
        } else {
            content_->addItem(item);
        }
    }
    // QScrollArea wants the widget's layout in place before the widget is set, so this follows the
    // loop.
    scroll->setWidget(content);
    main->insertWidget(0, scroll, 1);
}

// The notes wrap at the dialog's width: the dialog grows as high as they
// need (the warning shown, a large desktop font), and wider where the screen
// is not high enough for them at this width; what the screen cannot hold
// then scrolls.
void MailServerDialog::growToNotes()
{
    // Carries out what the layout still has pending, such as a warning just shown or hidden,
    // before sizes are asked for.
    layout()->activate();
    const QScreen* screen = this->screen();
    // Without a screen to ask, a room of 16384 by 16384 stands in, which in practice sets no
    // limit.
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 14, 1 << 14);
    const QMargins margins = layout()->contentsMargins();
    // The settings' height at a width, with OK and Cancel and the margins.
    auto needed = [&](int width) {
        // The notes get the width less the side margins: at 600 with margins of 10 their height is
        // asked for at 580. The spacing, the button row and the upper and lower margins are then
        // added.
        return content_->totalHeightForWidth(width - margins.left() - margins.right()) + layout()->spacing()
            + ui->ButtonBox->sizeHint().height() + margins.top() + margins.bottom();
    };
    // The scroll area has no horizontal bar, so the dialog must be at least as wide as its
    // contents' smallest width. It is never made narrower than it is.
    int width = std::max(this->width(), content_->totalMinimumSize().width() + margins.left() + margins.right());
    // Widens in steps of 40 until the notes fit the height or the next step would pass the
    // screen's width: from 610 on a screen 1000 wide it stops at 970, as 1010 would be too much.
    while (needed(width) > room.height() && width + 40 <= room.width())
        width += 40;
    // The height shrinks only to fit the screen. With 700 needed, 500 at present and room for 650
    // it becomes 650, and the remaining 50 scroll.
    const int height = std::min(std::max(needed(width), this->height()), room.height());
    if (width != this->width() || height != this->height())
        resize(width, height);
}

void MailServerDialog::securityChanged()
{
    const auto security = static_cast<SmtpSecurity>(ui->ComboSecurity->currentIndex());
    ui->LabelPlainWarning->setVisible(security == SmtpSecurity::None);
    // Must follow the change of the warning's visibility, as the height needed depends on it.
    growToNotes();
    // A spin box shows its special text in place of its lowest value. The number named in it comes
    // from otherwise default settings with this security, so it does not depend on a port the user
    // has entered.
    ContactFormSettings usual;
    usual.Security = security;
    ui->SpinPort->setSpecialValueText(tr("%1 (the usual one)").arg(EffectiveSmtpPort(usual)));
}

void MailServerDialog::passwordKindChanged()
{
    // The box that is closed keeps its text, so switching back and forth loses nothing; settings()
    // is what drops the kind not chosen.
    const bool file = ui->RadioPasswordFile->isChecked();
    ui->EditPassword->setEnabled(!file);
    ui->EditPasswordFile->setEnabled(file);
}

ContactFormSettings MailServerDialog::settings() const
{
    // Starting from the settings the dialog was given carries over whatever it has no control for,
    // such as the recipients that testEnded names.
    ContactFormSettings s = base_;
    ReadFields(*this, WindowPlace::MailServerDialog, s);
    s.Security = static_cast<SmtpSecurity>(ui->ComboSecurity->currentIndex());
    // Only the kind chosen is kept: the two are exclusive.
    if (ui->RadioPasswordFile->isChecked())
        s.SmtpPassword.clear();
    else
        s.SmtpPasswordFile.clear();
    // An empty box is the folder, as its placeholder says.
    if (s.StateStore.empty())
        s.StateStore = StateStoreFolder;
    return s;
}

// The first thing wrong, or an empty text. Beyond the checks of accept() it wants a sender address
// once a mail server is entered, since sendTestMail cannot do without one.
QString MailServerDialog::problem() const
{
    const ContactFormSettings s = settings();
    if (const auto problem = CheckSmtpValues(s))
        return InDialogWords(*problem);
    if (const auto problem = CheckDkimValues(s))
        return InDialogWords(*problem);
    if (const auto problem = CheckStateStoreValues(s))
        return InDialogWords(*problem);
    if (!s.SmtpHost.empty() && s.SenderAddress.empty())
        return tr("Mail through a mail server needs a sender address, an address of your site: "
                  "enter it on the Delivery page.");
    return {};
}

void MailServerDialog::accept()
{
    // A missing sender is not refused here: it is entered on the Delivery
    // page, and the build names it.
    const ContactFormSettings s = settings();
    // All three checks are made before the loop starts, but only the first refusal is shown. The
    // dialog then stays open with everything as typed.
    for (const auto& problem : {CheckSmtpValues(s), CheckDkimValues(s), CheckStateStoreValues(s)}) {
        if (problem) {
            sitekit::gui::dialogs::showError(this, InDialogWords(*problem));
            return;
        }
    }
    QDialog::accept();
}

void MailServerDialog::sendTestMail()
{
    // Both tests share process_, its output and its folder, so only one may run at a time;
    // testStore has the same guard.
    if (process_)
        return;
    ui->TextServerAnswers->clear();
    ContactFormSettings s = settings();
    // From here each check is made only if those before it found nothing, so the user sees the
    // first reason alone, and an empty refusal at the end means the test may start.
    QString refusal = problem();
    if (refusal.isEmpty() && s.SmtpHost.empty())
        refusal = tr("Enter the mail server first.");
    if (refusal.isEmpty())
        refusal = trial::FormTrial::missingPhpText();
    if (refusal.isEmpty()) {
        if (const auto problem = CheckSenderAddress(s.SenderAddress))
            refusal = tr("Sender address (Delivery page): %1").arg(toQString(*problem));
    }
    if (!refusal.isEmpty()) {
        showOutcome(false, refusal);
        return;
    }

    // The password file names a file on the web server: a file of that name
    // here is not read (a settings file from someone else could name any
    // file of this user's). The password is asked for instead, and kept only
    // for this test.
    if (!s.SmtpUser.empty() && !s.SmtpPasswordFile.empty()) {
        const auto typed = sitekit::gui::dialogs::getPassword(
            this, tr("Send a test mail"),
            tr("The password of %1 on the mail server (it is not kept):").arg(toQString(s.SmtpUser)));
        // Cancelling the question ends the test without an outcome: testFinished is not emitted.
        if (!typed)
            return;
        // `s` is a copy, so neither the dialog's fields nor base_ ever see the typed password. The
        // file's name is cleared so that the test uses the password instead.
        s.SmtpPasswordFile.clear();
        s.SmtpPassword = toBytes(*typed);
    }

    // Set before the start, because startTestScript already needs it to choose the label for a
    // failure, as testEnded does later.
    storeTest_ = false;
    // On false the reason has already been shown, and must not be covered by the text for a
    // running test.
    if (startTestScript(BuildSmtpTestScript(s)))
        ui->LabelTestOutcome->setText(tr("Sending…"));
}

void MailServerDialog::testStore()
{
    if (process_)
        return;
    ui->TextServerAnswers->clear();
    const ContactFormSettings s = settings();
    QString refusal;
    if (const auto problem = CheckStateStoreValues(s))
        refusal = InDialogWords(*problem);
    else if (!UsesRedisStateStore(s))
        refusal = tr("The folder needs no test: each web server counts in a folder of its own. Enter "
                     "a Redis address to share the counts.");
    else
        refusal = trial::FormTrial::missingPhpText();
    if (!refusal.isEmpty()) {
        showStoreOutcome(false, refusal);
        return;
    }
    // As with the mail server's, the store's password file names a file on
    // the web server, and no file of that name here is read: the password
    // is asked for and handed to the test in a file of its own folder.
    std::unique_ptr<QTemporaryDir> passwordFolder;
    // The test gets a copy in which the password file can be exchanged for a temporary one; `s`
    // keeps the path the user entered.
    ContactFormSettings tested = s;
    if (!s.StateStorePasswordFile.empty()) {
        const auto typed = sitekit::gui::dialogs::getPassword(this, tr("Test the store"),
                                                              tr("The password of the store (it is not kept):"));
        if (!typed)
            return;
        passwordFolder = std::make_unique<QTemporaryDir>();
        tested.StateStorePasswordFile = toBytes(passwordFolder->filePath(QStringLiteral("password")));
        try {
            // Written before the script is built and started, as the script is given only the
            // file's path.
            platform::services().writeFile(tested.StateStorePasswordFile, toBytes(*typed), platform::WriteMode::Secret);
        } catch (const platform::Error& e) {
            showStoreOutcome(false, QString::fromUtf8(e.what()));
            // Leaving here destroys passwordFolder, and the temporary folder goes with it.
            return;
        }
    }
    storeTest_ = true;
    const bool started = startTestScript(BuildStateStoreTestScript(tested));
    // PHP reads the password file while it runs, after this function has returned. Left in the
    // local pointer, the folder would be deleted on return.
    storePasswordFolder_ = std::move(passwordFolder); // removed with the next test or the dialog
    if (started)
        ui->LabelStoreOutcome->setText(tr("Connecting…"));
}

bool MailServerDialog::startTestScript(const LineList& lines)
{
    // The script may hold a password: it lies in a folder of this user's
    // alone and goes with the test.
    testFolder_ = std::make_unique<QTemporaryDir>();
    const QString script = testFolder_->filePath(QStringLiteral("test.php"));
    try {
        sitekit::text::writeLineList(lines, toBytes(script), platform::WriteMode::Secret);
    } catch (const platform::Error& e) {
        const QString text = QString::fromUtf8(e.what());
        if (storeTest_)
            showStoreOutcome(false, text);
        else
            showOutcome(false, text);
        return false;
    }

    // What the last run left is cleared, so that an earlier OK or failure cannot be taken for the
    // outcome of this one.
    sent_ = false;
    failure_.clear();
    pending_.clear();
    ui->ButtonTestMail->setEnabled(false);
    ui->ButtonTestStore->setEnabled(false);
    process_ = new QProcess(this);
    // PHP's own error messages then come in the same stream as the script's lines and are shown
    // among the server's answers.
    process_->setProcessChannelMode(QProcess::MergedChannels);
    connect(process_, &QProcess::readyRead, this, &MailServerDialog::readTestOutput);
    connect(process_, &QProcess::finished, this, &MailServerDialog::testEnded);
    // QProcess does not emit finished for a program that could not be started, so testEnded is
    // called from here. After other errors, such as a crash, finished does come, and acting here
    // too would end the test twice.
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            testEnded(-1, QProcess::CrashExit);
    });
    process_->start(QStringLiteral("php"), {QStringLiteral("-f"), script});
    // True says only that the start was asked for: PHP missing or not startable is reported
    // through testEnded.
    return true;
}

void MailServerDialog::readTestOutput()
{
    // A read may end in the middle of a line, so the rest waits in pending_. After "S 250 o"
    // nothing is shown; when "k\nOK\n" follows, "S 250 ok" appears as the server's line and OK
    // sets sent_. Decoding whole lines also keeps a UTF-8 character from being cut in two.
    pending_ += process_->readAll();
    qsizetype end;
    while ((end = pending_.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(pending_.left(end));
        pending_.remove(0, end + 1);
        QString shown = line;
        // The first two characters say whose words a line holds. Lines with none of these marks,
        // such as a PHP warning, are shown as they are.
        if (line.startsWith(QLatin1String("C ")))
            shown = tr("sent: %1").arg(line.mid(2));
        else if (line.startsWith(QLatin1String("S ")))
            shown = tr("server: %1").arg(line.mid(2));
        else if (line.startsWith(QLatin1String("- ")))
            shown = line.mid(2);
        else if (line == QLatin1String("OK"))
            sent_ = true;
        else if (line.startsWith(QLatin1String("FAILED ")))
            failure_ = line.mid(7);
        // These two are the script's verdict, not part of the conversation: testEnded turns them
        // into the outcome.
        if (line != QLatin1String("OK") && !line.startsWith(QLatin1String("FAILED ")))
            ui->TextServerAnswers->appendPlainText(shown);
    }
}

void MailServerDialog::testEnded(int exitCode, QProcess::ExitStatus status)
{
    // Whichever signal comes first ends the test and clears process_; a second call finds nothing
    // left to do.
    if (!process_)
        return;
    // Takes what arrived after the last readyRead, where the verdict often is.
    readTestOutput();
    // A last line without its line break is only shown, not interpreted: an OK counts only if the
    // script ends the line.
    if (!pending_.isEmpty())
        ui->TextServerAnswers->appendPlainText(QString::fromUtf8(pending_));
    // Asked now, because the process is given up in the next step.
    const bool started = process_->error() != QProcess::FailedToStart;
    // This runs inside a signal of the process itself, so it may be deleted only once control is
    // back in the event loop.
    process_->deleteLater();
    process_ = nullptr;
    testFolder_.reset();
    ui->ButtonTestMail->setEnabled(true);
    ui->ButtonTestStore->setEnabled(true);
    // The word OK is not enough: a script that printed it and then crashed or ended with an error
    // code counts as failed.
    const bool sent = sent_ && status == QProcess::NormalExit && exitCode == 0;
    const ContactFormSettings s = settings();
    if (storeTest_) {
        if (sent)
            showStoreOutcome(true,
                             tr("The store works: this computer reached %1, counted a test post "
                                "and kept a test token.")
                                 .arg(toQString(s.StateStore)));
        else if (!started)
            showStoreOutcome(false, tr("PHP could not be started."));
        else if (!failure_.isEmpty())
            showStoreOutcome(
                false,
                tr("The store could not be used from this computer: %1").arg(sitekit::text::cutText(failure_, 300)));
        else
            showStoreOutcome(false, tr("The store could not be tested: PHP ended without an answer."));
        return;
    }
    // In list mode the first recipient is named, and an empty list gives an empty name instead of
    // reading past its end.
    const std::string to = s.Mode == RecipientMode::List
        ? (s.Recipients.empty() ? std::string() : s.Recipients.front().Address)
        : s.SingleAddress;
    if (sent)
        showOutcome(true, tr("The test mail was sent to %1: the settings work.").arg(toQString(to)));
    else if (!started)
        showOutcome(false, tr("PHP could not be started."));
    else if (const QString plain = PlainSmtpFailure(failure_); !plain.isEmpty())
        showOutcome(
            false,
            tr("The test mail was not sent. %1 PHP said, at %2").arg(plain, sitekit::text::cutText(failure_, 300)));
    else if (!failure_.isEmpty())
        showOutcome(false, tr("The test mail was not sent, at %1").arg(sitekit::text::cutText(failure_, 300)));
    else
        showOutcome(false, tr("The test mail was not sent: PHP ended without an answer."));
}

void MailServerDialog::showOutcome(bool sent, const QString& text)
{
    ui->LabelTestOutcome->setText(text);
    // Emitted after the label is set, so a receiver already finds the text there.
    emit testFinished(sent);
}

// The pair is made in a folder of this user's alone: first the private key
// (openssl writes it readable by its owner only), then its public half. Only
// then is the private key copied where the user chose, into a file made
// readable by its owner before a byte is written. openssl runs as a companion
// of this program, so the window never waits for it.
void MailServerDialog::makeKeyPair()
{
    // The folder, the process number and the chosen path are held once in the dialog, so a second
    // pair must wait for the first.
    if (isMakingKey())
        return;
    const ContactFormSettings s = settings();
    if (s.DkimDomain.empty() || s.DkimSelector.empty()) {
        showKeyOutcome(false, tr("Enter the DKIM domain and the selector first: the record is named after them."));
        return;
    }
    // Incomplete DKIM values are let through: domain and selector are known to be filled in by
    // now, and the key file cannot be named before there is a key.
    if (const auto problem = CheckDkimValues(s); problem && *problem != DkimIncompleteRefusal) {
        showKeyOutcome(false, InDialogWords(*problem));
        return;
    }
    if (platform::services().findInPath("openssl").empty()) {
        showKeyOutcome(false, tr("openssl was not found: install it to make a key pair."));
        return;
    }
    sitekit::gui::dialogs::SaveFileOptions options;
    // A selector "mail" proposes "mail.private.pem".
    options.proposedPath = toQString(s.DkimSelector + ".private.pem");
    options.filters = {{tr("PEM keys"), QStringLiteral("*.pem")}};
    options.defaultSuffix = QStringLiteral("pem");
    options.askBeforeReplacing = true;
    options.caption = tr("Save the private key");
    const auto chosen = sitekit::gui::dialogs::getSaveFileName(this, options);
    if (!chosen)
        return;
    // Only remembered here. The chosen file is not touched until keyStepEnded has both halves, so
    // a failure of openssl leaves a file already there as it was.
    keyPath_ = *chosen;
    try {
        keyFolder_ = platform::services().createPrivateFolder("pelmora-dkim");
    } catch (const platform::Error& e) {
        showKeyOutcome(false, QString::fromUtf8(e.what()));
        return;
    }
    try {
        keyPid_ = platform::services().startCompanion({"openssl", "genpkey", "-algorithm", "RSA", "-pkeyopt",
                                                       "rsa_keygen_bits:2048", "-out", keyFolder_ + "/private.pem"},
                                                      keyFolder_ + "/openssl.log");
    } catch (const platform::Error&) {
        showKeyOutcome(false, tr("openssl could not be started."));
        return;
    }
    // Tells keyStepEnded which of the two openssl runs has ended.
    keyStep_ = KeyStep::Private;
    ui->ButtonMakeKey->setEnabled(false);
    ui->LabelKeyOutcome->setText(tr("Making the key pair…"));
    // Made once and used again for later pairs; a new connection at each press would call
    // keyStepEnded several times.
    if (!keyTimer_) {
        keyTimer_ = new QTimer(this);
        keyTimer_->setInterval(50);
        connect(keyTimer_, &QTimer::timeout, this, [this] {
            // Asked every 50 ms. The same timer watches both steps, as keyStepEnded puts the
            // second run's number into keyPid_.
            if (!platform::services().companionRunning(keyPid_))
                keyStepEnded();
        });
    }
    keyTimer_->start();
}

void MailServerDialog::keyStepEnded()
{
    auto& system = platform::services();
    // The process is gone, so the destructor must not try to stop its number.
    keyPid_ = -1;
    // The first step is judged by the file it should leave, not by an exit code. With the file
    // there, the second run starts and this returns with the timer still going; the next call
    // comes with KeyStep::Public, skips this block and finishes the work.
    if (keyStep_ == KeyStep::Private && system.isRegularFile(keyFolder_ + "/private.pem")) {
        keyStep_ = KeyStep::Public;
        try {
            keyPid_ = system.startCompanion({"openssl", "pkey", "-in", keyFolder_ + "/private.pem", "-pubout",
                                             "-outform", "DER", "-out", keyFolder_ + "/public.der"},
                                            keyFolder_ + "/openssl.log");
            return;
        } catch (const platform::Error&) {
            // reported below, as a key pair openssl could not make
        }
    }
    keyTimer_->stop();
    QString problem;
    std::string privateKey, publicKey;
    try {
        // This is where a failure of either run shows: a missing file makes readFile throw, and
        // openssl's log then gives the reason. If the log cannot be read either, the message
        // simply ends without one.
        privateKey = system.readFile(keyFolder_ + "/private.pem", 1 << 20);
        publicKey = system.readFile(keyFolder_ + "/public.der", 1 << 20);
    } catch (const platform::Error&) {
        std::string log;
        try {
            log = system.readFile(keyFolder_ + "/openssl.log", 1 << 16);
        } catch (const platform::Error&) {
        }
        problem = tr("openssl could not make the key pair: %1").arg(toQString(log).trimmed());
    }
    // Files that exist may still be empty or cut short, so their contents are looked at before the
    // user's file is overwritten.
    if (problem.isEmpty() && (publicKey.empty() || privateKey.find("PRIVATE KEY") == std::string::npos))
        problem = tr("openssl could not make the key pair.");
    if (problem.isEmpty()) {
        // Owner-only before the key is in it; writeFile keeps the permissions of a file that is there.
        QFile file(keyPath_);
        // NewOnly makes the open fail if a file has appeared since the question, so that nothing
        // in it is wiped here.
        if (!file.exists() && file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            file.close();
        // Needed for a file that was there before too, as it may have been readable by others.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        try {
            system.writeFile(toBytes(keyPath_), privateKey);
        } catch (const platform::Error& e) {
            problem = QString::fromUtf8(e.what());
        }
    }
    // Done after success and failure alike, since the folder holds a second copy of the private
    // key. The name is then cleared, so the destructor does not remove it again.
    platform::succeeded([&] { system.removeFolder(keyFolder_); });
    keyFolder_.clear();
    keyStep_ = KeyStep::None;
    ui->ButtonMakeKey->setEnabled(true);
    if (!problem.isEmpty()) {
        showKeyOutcome(false, problem);
        return;
    }
    // The record's p= value is the public key in DER form as base64, which is why the second run
    // wrote DER. It is set only once the private key is saved, so no record is shown for a key the
    // user does not have.
    publicKey_ = QString::fromLatin1(QByteArray::fromStdString(publicKey).toBase64());
    showDkimRecord();
    showKeyOutcome(true,
                   tr("The private key is saved in %1. Upload it to the web server, outside the web root, "
                      "enter its path there above, and publish the record below.")
                       .arg(keyPath_));
}

void MailServerDialog::showDkimRecord()
{
    if (publicKey_.isEmpty())
        return;
    // Selector "mail" and domain "example.org" give the name "mail._domainkey.example.org". The
    // three values are filled in by one call of arg, so a percent sign typed in a field is not
    // taken for a placeholder.
    ui->TextDkimRecord->setPlainText(
        tr("Name: %1._domainkey.%2\nType: TXT\nValue: v=DKIM1; k=rsa; p=%3")
            .arg(ui->EditDkimSelector->text().trimmed(), ui->EditDkimDomain->text().trimmed(), publicKey_));
}

void MailServerDialog::showKeyOutcome(bool made, const QString& text)
{
    ui->LabelKeyOutcome->setText(text);
    // Reports refusals before the start as well as the end of a run, but not a cancelled choice of
    // file.
    emit keyPairFinished(made);
}

void MailServerDialog::showStoreOutcome(bool works, const QString& text)
{
    // The store test has its own label and signal, apart from those of the test mail, though both
    // run through the same process code.
    ui->LabelStoreOutcome->setText(text);
    emit storeTestFinished(works);
}

} // namespace contactform
