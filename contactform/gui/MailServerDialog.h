// SPDX-License-Identifier: MIT
#pragma once
// "Mail server…": the settings for mail through the site's own mail server
// (SMTP) and the kept copies, and a test mail sent by the very code of the
// generated script, run by PHP on this computer, with the server's answers
// shown step by step as they come.

#include "contactform/core/ContactForm.h"

#include <QDialog>
#include <QProcess>
#include <QString>

#include <memory>

class QTemporaryDir;
class QTimer;
class QVBoxLayout;

namespace contactform {

namespace Ui {
class MailServerDialog;
}

// The common failures of a connection to the mail server (host not found,
// connection refused, timed out, certificate problems) in a plain sentence,
// found in PHP's own words ("connect: php_network_getaddresses: ..."); empty
// for any other failure.
QString PlainSmtpFailure(const QString& phpWords);

class MailServerDialog : public QDialog {
    Q_OBJECT
public:
    // Shows the mail server part of `settings`; the rest (the sender and the
    // recipient above all) is what the test mail uses.
    MailServerDialog(const ContactFormSettings& settings, QWidget* parent = nullptr);
    // Ends a test mail that still runs.
    ~MailServerDialog() override;

    // The settings given, with the dialog's values.
    ContactFormSettings settings() const;
    // What the build would refuse in the dialog's values, in words; empty
    // when they are fine.
    QString problem() const;

    // "Send a test mail": one mail to the recipient through the server with
    // the values shown. Its steps fill the answers box; testFinished tells
    // the outcome. Does nothing while a test runs.
    void sendTestMail();
    bool isTesting() const { return process_ != nullptr; }
    // "Test the store": the script's own Redis code, run by PHP on this
    // computer, connects to the state store shown, counts a test post and
    // gives it back, and keeps a token that soon expires; its steps fill the
    // answers box, storeTestFinished tells the outcome. Does nothing while a
    // test runs.
    void testStore();

    // "Make a key pair…": asks where to save the private key, has openssl
    // make an RSA key of 2048 bits and its public half, and shows the DNS
    // TXT record to publish. keyPairFinished tells the outcome. Does nothing
    // while a key is being made.
    void makeKeyPair();
    bool isMakingKey() const { return keyStep_ != KeyStep::None; }

    // OK: refuses values the build would refuse, with a message (but for a
    // missing sender, which is entered on the Delivery page).
    void accept() override;

signals:
    void testFinished(bool sent);
    void keyPairFinished(bool made);
    void storeTestFinished(bool works);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showWarningInPaletteColour();
    void scrollSettings();
    void growToNotes();
    void securityChanged();
    void passwordKindChanged();
    void readTestOutput();
    void testEnded(int exitCode, QProcess::ExitStatus status);
    void showOutcome(bool sent, const QString& text);
    void keyStepEnded();
    void showKeyOutcome(bool made, const QString& text);
    void showDkimRecord();
    void showStoreOutcome(bool works, const QString& text);
    // Runs the PHP script with the test protocol (see BuildSmtpTestScript);
    // false, with the outcome shown, when it cannot be written.
    bool startTestScript(const LineList& script);

    std::unique_ptr<Ui::MailServerDialog> ui;
    QVBoxLayout* content_ = nullptr; // the settings, in a scroll area
    ContactFormSettings base_;
    QProcess* process_ = nullptr;
    std::unique_ptr<QTemporaryDir> testFolder_;
    QByteArray pending_; // output not yet ended by a line break
    QString failure_;    // the script's last "FAILED" line
    bool sent_ = false;

    // The key pair being made: openssl runs as a companion, watched by a timer.
    enum class KeyStep { None, Private, Public };
    KeyStep keyStep_ = KeyStep::None;
    int keyPid_ = -1;
    std::string keyFolder_; // private folder of the new pair
    QString keyPath_;       // where the user saves the private key
    QTimer* keyTimer_ = nullptr;
    QString publicKey_;                                  // the p= value of the record, base64
    bool storeTest_ = false;                             // the test that runs is "Test the store"
    std::unique_ptr<QTemporaryDir> storePasswordFolder_; // the typed password of the store's test
};

} // namespace contactform
