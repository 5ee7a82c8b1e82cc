// SPDX-License-Identifier: MIT
#include "MailServerDialog.h"

#include "ui_MailServerDialog.h"

#include "contactform/trial/FormTrial.h"
#include "platform/Dialogs.h"
#include "platform/LineList.h"
#include "platform/QtText.h"
#include "platform/Services.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

namespace contactform {

using platform::toBytes;
using platform::toQString;

namespace {

// The problem as the dialog names its fields, not by their keys.
QString InDialogWords(const std::string& problem)
{
    QString text = toQString(problem);
    for (const auto& [key, label] : {std::pair{"\"smtpHost\"", "Mail server"},
                                     {"\"smtpPort\"", "Port"},
                                     {"\"smtpUser\"", "User"},
                                     {"\"smtpPassword\"", "Password"},
                                     {"\"smtpPasswordFile\"", "Password file"},
                                     {"\"smtpCaFile\"", "Trusted certificates"},
                                     {"\"keepCopies\"", "Keep copies in"},
                                     {"\"stateStore\"", "State store"},
                                     {"\"stateStorePasswordFile\"", "Store password file"},
                                     {"\"senderAddress\"", "Sender address (Delivery page)"}})
        text.replace(QLatin1String(key), QLatin1String(label));
    return text;
}

} // namespace

MailServerDialog::MailServerDialog(const ContactFormSettings& settings, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::MailServerDialog>())
    , base_(settings)
{
    ui->setupUi(this);
    ui->EditHost->setText(toQString(settings.SmtpHost));
    ui->ComboSecurity->setCurrentIndex(static_cast<int>(settings.Security));
    ui->SpinPort->setValue(settings.SmtpPort);
    ui->EditUser->setText(toQString(settings.SmtpUser));
    ui->EditPassword->setText(toQString(settings.SmtpPassword));
    ui->EditPasswordFile->setText(toQString(settings.SmtpPasswordFile));
    ui->RadioPasswordFile->setChecked(!settings.SmtpPasswordFile.empty());
    ui->RadioPasswordInScript->setChecked(settings.SmtpPasswordFile.empty());
    ui->EditCaFile->setText(toQString(settings.SmtpCaFile));
    ui->EditKeepCopies->setText(toQString(settings.KeepCopies));
    ui->EditStateStore->setText(toQString(settings.StateStore));
    ui->EditStatePasswordFile->setText(toQString(settings.StateStorePasswordFile));
    securityChanged();
    passwordKindChanged();

    connect(ui->ComboSecurity, &QComboBox::currentIndexChanged, this, &MailServerDialog::securityChanged);
    connect(ui->RadioPasswordFile, &QRadioButton::toggled, this, &MailServerDialog::passwordKindChanged);
    connect(ui->ButtonTestMail, &QPushButton::clicked, this, &MailServerDialog::sendTestMail);
    connect(ui->ButtonTestStore, &QPushButton::clicked, this, &MailServerDialog::testStore);
    connect(ui->ButtonBox, &QDialogButtonBox::accepted, this, &MailServerDialog::accept);
    connect(ui->ButtonBox, &QDialogButtonBox::rejected, this, &MailServerDialog::reject);
}

MailServerDialog::~MailServerDialog()
{
    if (process_) {
        process_->disconnect(this);
        process_->kill();
        process_->waitForFinished(3000);
    }
}

void MailServerDialog::securityChanged()
{
    const auto security = static_cast<SmtpSecurity>(ui->ComboSecurity->currentIndex());
    ui->LabelPlainWarning->setVisible(security == SmtpSecurity::None);
    ContactFormSettings usual;
    usual.Security = security;
    ui->SpinPort->setSpecialValueText(QStringLiteral("%1 (the usual one)").arg(EffectiveSmtpPort(usual)));
}

void MailServerDialog::passwordKindChanged()
{
    const bool file = ui->RadioPasswordFile->isChecked();
    ui->EditPassword->setEnabled(!file);
    ui->EditPasswordFile->setEnabled(file);
}

ContactFormSettings MailServerDialog::settings() const
{
    ContactFormSettings s = base_;
    s.SmtpHost = toBytes(ui->EditHost->text().trimmed());
    s.Security = static_cast<SmtpSecurity>(ui->ComboSecurity->currentIndex());
    s.SmtpPort = ui->SpinPort->value();
    s.SmtpUser = toBytes(ui->EditUser->text());
    // Only the kind chosen is kept: the two are exclusive.
    const bool file = ui->RadioPasswordFile->isChecked();
    s.SmtpPassword = file ? std::string() : toBytes(ui->EditPassword->text());
    s.SmtpPasswordFile = file ? toBytes(ui->EditPasswordFile->text()) : std::string();
    s.SmtpCaFile = toBytes(ui->EditCaFile->text());
    s.KeepCopies = toBytes(ui->EditKeepCopies->text());
    // An empty box is the folder, as its placeholder says.
    const QString store = ui->EditStateStore->text().trimmed();
    s.StateStore = store.isEmpty() ? std::string(StateStoreFolder) : toBytes(store);
    s.StateStorePasswordFile = toBytes(ui->EditStatePasswordFile->text());
    return s;
}

QString MailServerDialog::problem() const
{
    const ContactFormSettings s = settings();
    if (const auto problem = CheckSmtpValues(s))
        return InDialogWords(*problem);
    if (const auto problem = CheckStateStoreValues(s))
        return InDialogWords(*problem);
    if (!s.SmtpHost.empty() && s.SenderAddress.empty())
        return QStringLiteral("Mail through a mail server needs a sender address, an address of your site: "
                              "enter it on the Delivery page.");
    return {};
}

void MailServerDialog::accept()
{
    // A missing sender is not refused here: it is entered on the Delivery
    // page, and the build names it.
    const ContactFormSettings s = settings();
    for (const auto& problem : {CheckSmtpValues(s), CheckStateStoreValues(s)}) {
        if (problem) {
            platform::dialogs::showError(this, InDialogWords(*problem));
            return;
        }
    }
    QDialog::accept();
}

void MailServerDialog::sendTestMail()
{
    if (process_)
        return;
    ui->TextServerAnswers->clear();
    const ContactFormSettings s = settings();
    QString refusal = problem();
    if (refusal.isEmpty() && s.SmtpHost.empty())
        refusal = QStringLiteral("Enter the mail server first.");
    if (refusal.isEmpty())
        refusal = trial::FormTrial::missingPhpText();
    if (refusal.isEmpty()) {
        if (const auto problem = CheckSenderAddress(s.SenderAddress))
            refusal = QStringLiteral("Sender address (Delivery page): ") + toQString(*problem);
    }
    if (!refusal.isEmpty()) {
        showOutcome(false, refusal);
        return;
    }

    storeTest_ = false;
    if (startTestScript(BuildSmtpTestScript(s)))
        ui->LabelTestOutcome->setText(QStringLiteral("Sending…"));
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
        refusal = QStringLiteral("The folder needs no test: each web server counts in a folder of its own. Enter "
                                 "a Redis address to share the counts.");
    else
        refusal = trial::FormTrial::missingPhpText();
    if (!refusal.isEmpty()) {
        showStoreOutcome(false, refusal);
        return;
    }
    storeTest_ = true;
    if (startTestScript(BuildStateStoreTestScript(s)))
        ui->LabelStoreOutcome->setText(QStringLiteral("Connecting…"));
}

bool MailServerDialog::startTestScript(const LineList& lines)
{
    // The script may hold a password: it lies in a folder of this user's
    // alone and goes with the test.
    testFolder_ = std::make_unique<QTemporaryDir>();
    const QString script = testFolder_->filePath(QStringLiteral("test.php"));
    try {
        platform::writeLineList(lines, toBytes(script));
    } catch (const platform::Error& e) {
        const QString text = QString::fromUtf8(e.what());
        if (storeTest_)
            showStoreOutcome(false, text);
        else
            showOutcome(false, text);
        return false;
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner);

    sent_ = false;
    failure_.clear();
    pending_.clear();
    ui->ButtonTestMail->setEnabled(false);
    ui->ButtonTestStore->setEnabled(false);
    process_ = new QProcess(this);
    process_->setProcessChannelMode(QProcess::MergedChannels);
    connect(process_, &QProcess::readyRead, this, &MailServerDialog::readTestOutput);
    connect(process_, &QProcess::finished, this, &MailServerDialog::testEnded);
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            testEnded(-1, QProcess::CrashExit);
    });
    process_->start(QStringLiteral("php"), {QStringLiteral("-f"), script});
    return true;
}

void MailServerDialog::readTestOutput()
{
    pending_ += process_->readAll();
    qsizetype end;
    while ((end = pending_.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(pending_.left(end));
        pending_.remove(0, end + 1);
        QString shown = line;
        if (line.startsWith(QLatin1String("C ")))
            shown = QStringLiteral("sent: ") + line.mid(2);
        else if (line.startsWith(QLatin1String("S ")))
            shown = QStringLiteral("server: ") + line.mid(2);
        else if (line.startsWith(QLatin1String("- ")))
            shown = line.mid(2);
        else if (line == QLatin1String("OK"))
            sent_ = true;
        else if (line.startsWith(QLatin1String("FAILED ")))
            failure_ = line.mid(7);
        if (line != QLatin1String("OK") && !line.startsWith(QLatin1String("FAILED ")))
            ui->TextServerAnswers->appendPlainText(shown);
    }
}

void MailServerDialog::testEnded(int exitCode, QProcess::ExitStatus status)
{
    if (!process_)
        return;
    readTestOutput();
    if (!pending_.isEmpty())
        ui->TextServerAnswers->appendPlainText(QString::fromUtf8(pending_));
    const bool started = process_->error() != QProcess::FailedToStart;
    process_->deleteLater();
    process_ = nullptr;
    testFolder_.reset();
    ui->ButtonTestMail->setEnabled(true);
    ui->ButtonTestStore->setEnabled(true);
    const bool sent = sent_ && status == QProcess::NormalExit && exitCode == 0;
    const ContactFormSettings s = settings();
    if (storeTest_) {
        if (sent)
            showStoreOutcome(true,
                             QStringLiteral("The store works: this computer reached %1, counted a test post "
                                            "and kept a test token.")
                                 .arg(toQString(s.StateStore)));
        else if (!started)
            showStoreOutcome(false, QStringLiteral("PHP could not be started."));
        else if (!failure_.isEmpty())
            showStoreOutcome(false, QStringLiteral("The store could not be used from this computer: %1").arg(failure_));
        else
            showStoreOutcome(false, QStringLiteral("The store could not be tested: PHP ended without an answer."));
        return;
    }
    const std::string to = s.Mode == RecipientMode::List
        ? (s.Recipients.empty() ? std::string() : s.Recipients.front().Address)
        : s.SingleAddress;
    if (sent)
        showOutcome(true, QStringLiteral("The test mail was sent to %1: the settings work.").arg(toQString(to)));
    else if (!started)
        showOutcome(false, QStringLiteral("PHP could not be started."));
    else if (!failure_.isEmpty())
        showOutcome(false, QStringLiteral("The test mail was not sent, at %1").arg(failure_));
    else
        showOutcome(false, QStringLiteral("The test mail was not sent: PHP ended without an answer."));
}

void MailServerDialog::showOutcome(bool sent, const QString& text)
{
    ui->LabelTestOutcome->setText(text);
    emit testFinished(sent);
}

void MailServerDialog::showStoreOutcome(bool works, const QString& text)
{
    ui->LabelStoreOutcome->setText(text);
    emit storeTestFinished(works);
}

} // namespace contactform
