// SPDX-License-Identifier: MIT
// "Mail server…" from the Delivery page: its values reach the settings, and
// "Send a test mail" runs the script's own delivery code with PHP against a
// real mail server on 127.0.0.1, the answers shown as they come.

#include "PelmoraWindows.h"

#include "contactform/gui/MailServerDialog.h"
#include "contactform/testing/RedisTestServer.h"
#include "contactform/testing/SmtpTestServer.h"
#include "contactform/trial/FormTrial.h"
#include "platform/testing/FakeServices.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace contactform;
using namespace contactform::testing;

namespace {

class MailServerWindow : public PelmoraWindows {
protected:
    MailServerDialog* open()
    {
        showPage("TabSheet3");
        click1("MailServerButton");
        MailServerDialog* dialog = form1.mailServerDialog();
        EXPECT_TRUE(dialog && dialog->isVisible());
        return dialog;
    }
    template <class W = QWidget> static W* in(QWidget* dialog, const char* name)
    {
        auto* w = dialog->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The dialog filled in for the test server, the sender typed on the page.
    MailServerDialog* openFor(const smtptest::SmtpServer& server, const QString& password)
    {
        showPage("TabSheet3");
        typeInto(in1<QLineEdit>("EditSender"), smtptest::Sender);
        MailServerDialog* dialog = open();
        typeInto(in<QLineEdit>(dialog, "EditHost"), "localhost");
        in<QSpinBox>(dialog, "SpinPort")->setValue(server.port());
        typeInto(in<QLineEdit>(dialog, "EditUser"), smtptest::User);
        typeInto(in<QLineEdit>(dialog, "EditPassword"), password);
        typeInto(in<QLineEdit>(dialog, "EditCaFile"), QString::fromStdString(smtptest::Certs().ca));
        return dialog;
    }

    platform::testing::FakeServices system; // the trial's browser is not opened
};

} // namespace

TEST_F(MailServerWindow, ValuesReachTheSettingsOnlyWithOk)
{
    showPage("TabSheet1");
    typeInto(in1<QLineEdit>("Edit1"), smtptest::Recipient);
    MailServerDialog* dialog = open();
    EXPECT_FALSE(in<QLabel>(dialog, "LabelPlainWarning")->isVisible());
    in<QComboBox>(dialog, "ComboSecurity")->setCurrentIndex(2);
    EXPECT_TRUE(in<QLabel>(dialog, "LabelPlainWarning")->isVisible());
    typeInto(in<QLineEdit>(dialog, "EditHost"), "mail.site.test");
    click(in<QRadioButton>(dialog, "RadioPasswordFile"));
    EXPECT_FALSE(in<QLineEdit>(dialog, "EditPassword")->isEnabled());
    typeInto(in<QLineEdit>(dialog, "EditPasswordFile"), "/home/site/password");
    typeInto(in<QLineEdit>(dialog, "EditKeepCopies"), "../copies");
    dialog->reject();
    EXPECT_EQ(form1.settingsFromControls().SmtpHost, "");

    dialog = open();
    in<QComboBox>(dialog, "ComboSecurity")->setCurrentIndex(2);
    typeInto(in<QLineEdit>(dialog, "EditHost"), "mail.site.test");
    typeInto(in<QLineEdit>(dialog, "EditPassword"), "not kept");
    click(in<QRadioButton>(dialog, "RadioPasswordFile"));
    typeInto(in<QLineEdit>(dialog, "EditPasswordFile"), "/home/site/password");
    typeInto(in<QLineEdit>(dialog, "EditKeepCopies"), "../copies");
    dialog->accept();
    const ContactFormSettings s = form1.settingsFromControls();
    EXPECT_EQ(s.SmtpHost, "mail.site.test");
    EXPECT_EQ(s.Security, SmtpSecurity::None);
    EXPECT_EQ(s.SmtpPassword, ""); // the two are exclusive: the file was chosen
    EXPECT_EQ(s.SmtpPasswordFile, "/home/site/password");
    EXPECT_EQ(s.KeepCopies, "../copies");
    EXPECT_EQ(in1<QLabel>("MailServerSummary")->text(), "Mail goes out through mail.site.test. Copies are kept.");

    // The host can come from a settings file, which no host check guards:
    // the summary shows it as written, never as markup.
    ContactFormSettings fromFile = s;
    fromFile.SmtpHost = "<img src=\"/dev/zero\">";
    form1.setControlsFrom(fromFile);
    const auto* summary = in1<QLabel>("MailServerSummary");
    EXPECT_EQ(summary->textFormat(), Qt::PlainText);
    EXPECT_EQ(summary->text(), "Mail goes out through <img src=\"/dev/zero\">. Copies are kept.");
    form1.setControlsFrom(s);

    // A value the script could not carry out keeps the dialog open.
    dialog = open();
    typeInto(in<QLineEdit>(dialog, "EditHost"), "mail.site.test:25");
    dialog->accept();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes[0].text.startsWith("Mail server must be a host name"))
        << dialogs.boxes[0].text.toStdString();
    EXPECT_TRUE(dialog->isVisible());

    // "Send a test mail" says the same beside its button, what was typed
    // shown as typed, never read as markup.
    typeInto(in<QLineEdit>(dialog, "EditHost"), "<b>mail</b>.site.test");
    click(in<QWidget>(dialog, "ButtonTestMail"));
    const auto* outcome = in<QLabel>(dialog, "LabelTestOutcome");
    EXPECT_TRUE(outcome->text().contains("not \"<b>mail</b>.site.test\"")) << outcome->text().toStdString();
    EXPECT_EQ(outcome->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialogs.boxes.size(), 1u);
    dialog->reject();

    // Build refuses the mail server without a sender, naming both keys.
    showPage("TabSheet1");
    click1("SpeedButton2");
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[1].text.toStdString(), SmtpWithoutSenderRefusal);
}

TEST_F(MailServerWindow, TestMailShowsTheServersAnswersAsTheyCome)
{
    showPage("TabSheet1");
    typeInto(in1<QLineEdit>("Edit1"), smtptest::Recipient);
    smtptest::SmtpServer server({});
    MailServerDialog* dialog = openFor(server, smtptest::Password);
    bool finished = false, sent = false;
    QObject::connect(dialog, &MailServerDialog::testFinished, [&](bool ok) { finished = true, sent = ok; });
    click(in<QWidget>(dialog, "ButtonTestMail"));
    // PHP runs beside the window, which goes on answering.
    EXPECT_TRUE(dialog->isTesting());
    EXPECT_FALSE(in<QWidget>(dialog, "ButtonTestMail")->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 60000));
    EXPECT_TRUE(sent);
    const QString answers = in<QPlainTextEdit>(dialog, "TextServerAnswers")->toPlainText();
    for (const char* step :
         {"server: 220 ", "sent: EHLO ", "sent: STARTTLS", "encrypted",
          "sent: AUTH PLAIN (user name and password, not shown)", "server: 235 ", "sent: MAIL FROM:<forms@site.test>",
          "sent: RCPT TO:<owner@site.test>", "server: 354 ", "sent: QUIT"})
        EXPECT_TRUE(answers.contains(QLatin1String(step))) << step << "\n" << answers.toStdString();
    EXPECT_FALSE(answers.contains(QLatin1String(smtptest::Password)));
    EXPECT_EQ(in<QLabel>(dialog, "LabelTestOutcome")->text(),
              "The test mail was sent to owner@site.test: the settings work.");
    const auto mails = server.mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_NE(mails[0].content.find(std::string("Subject: ") + TestMailSubject), std::string::npos);

    // A refused password: the step and the server's reply.
    finished = false;
    typeInto(in<QLineEdit>(dialog, "EditPassword"), "wrong");
    click(in<QWidget>(dialog, "ButtonTestMail"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 60000));
    EXPECT_FALSE(sent);
    EXPECT_TRUE(in<QLabel>(dialog, "LabelTestOutcome")->text().startsWith("The test mail was not sent, at AUTH: 535"))
        << in<QLabel>(dialog, "LabelTestOutcome")->text().toStdString();
    dialog->reject();
    EXPECT_TRUE(dialogs.boxes.empty());
}

// With a password file, which names a file on the web server, the test mail
// reads no file here: it asks for the password, masked, and keeps it for the
// test alone. A huge reply is cut in the PHP and in the label.
TEST_F(MailServerWindow, TestMailAsksForThePasswordInsteadOfReadingTheFile)
{
    showPage("TabSheet1");
    typeInto(in1<QLineEdit>("Edit1"), smtptest::Recipient);
    smtptest::SmtpServer server({.auth = "plain"});
    MailServerDialog* dialog = openFor(server, "");
    testkit::TempDir folder;
    const std::string here = folder.file("password");
    testkit::writeFile(here, "a secret of this computer's\n");
    click(in<QRadioButton>(dialog, "RadioPasswordFile"));
    typeInto(in<QLineEdit>(dialog, "EditPasswordFile"), QString::fromStdString(here));
    bool finished = false, sent = false;
    QObject::connect(dialog, &MailServerDialog::testFinished, [&](bool ok) { finished = true, sent = ok; });

    dialogs.nextText(std::nullopt); // cancelled: no test
    click(in<QWidget>(dialog, "ButtonTestMail"));
    EXPECT_FALSE(dialog->isTesting());
    ASSERT_EQ(dialogs.inputCaptions.size(), 1u);
    EXPECT_EQ(dialogs.inputCaptions[0],
              "Send a test mail|The password of forms@site.test on the mail server (it is not kept):");

    dialogs.nextText(QString::fromUtf8(smtptest::Password));
    click(in<QWidget>(dialog, "ButtonTestMail"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 60000));
    EXPECT_TRUE(sent) << in<QLabel>(dialog, "LabelTestOutcome")->text().toStdString();
    EXPECT_EQ(server.mails().size(), 1u);
    // Not kept: the settings still name the file and hold no password.
    EXPECT_EQ(dialog->settings().SmtpPassword, "");
    EXPECT_EQ(dialog->settings().SmtpPasswordFile, here);
    dialog->reject();

    smtptest::SmtpServer huge({.behaviour = "many-lines"});
    dialog = openFor(huge, smtptest::Password);
    finished = false;
    QObject::connect(dialog, &MailServerDialog::testFinished, [&](bool ok) { finished = true, sent = ok; });
    click(in<QWidget>(dialog, "ButtonTestMail"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 60000));
    EXPECT_FALSE(sent);
    const QString outcome = in<QLabel>(dialog, "LabelTestOutcome")->text();
    EXPECT_TRUE(outcome.startsWith("The test mail was not sent, at EHLO: 250-mail.test")) << outcome.toStdString();
    EXPECT_LT(outcome.size(), 400);
    EXPECT_LT(in<QPlainTextEdit>(dialog, "TextServerAnswers")->toPlainText().size(), 10000);
    dialog->reject();
}

// "Test the store" runs the script's own Redis code against a real Redis and
// says in words what happened; the store reaches the settings with OK.
TEST_F(MailServerWindow, TestTheStoreSaysWhatHappened)
{
    redistest::RedisServer redis({"--requirepass", "store secret"});
    testkit::TempDir folder;
    testkit::writeFile(folder / "password", "store secret\n");
    MailServerDialog* dialog = open();
    bool finished = false, works = false;
    QObject::connect(dialog, &MailServerDialog::storeTestFinished, [&](bool ok) { finished = true, works = ok; });
    const auto* outcome = in<QLabel>(dialog, "LabelStoreOutcome");
    auto test = [&] {
        finished = false;
        click(in<QWidget>(dialog, "ButtonTestStore"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 60000));
        return outcome->text().toStdString();
    };

    EXPECT_EQ(in<QLineEdit>(dialog, "EditStateStore")->text(), "folder");
    EXPECT_TRUE(test().starts_with("The folder needs no test"));
    EXPECT_FALSE(works);
    typeInto(in<QLineEdit>(dialog, "EditStateStore"), "redis://127.0.0.1:0");
    EXPECT_EQ(test(), "State store must have a port from 1 to 65535; not \"0\"");

    const QString url = QString::fromStdString(redis.url() + "/1");
    typeInto(in<QLineEdit>(dialog, "EditStateStore"), url);
    EXPECT_EQ(test(),
              "The store could not be used from this computer: Redis at " + redis.url()
                  + ": refused database 1: NOAUTH Authentication required.");
    typeInto(in<QLineEdit>(dialog, "EditStatePasswordFile"), QString::fromStdString(folder.file("password")));
    // The file named is one on the web server: the test asks for the
    // password instead of reading a file of that name here.
    dialogs.nextText(std::nullopt);
    click(in<QWidget>(dialog, "ButtonTestStore"));
    EXPECT_FALSE(dialog->isTesting());
    ASSERT_FALSE(dialogs.inputCaptions.empty());
    EXPECT_EQ(dialogs.inputCaptions.back(), "Test the store|The password of the store (it is not kept):");
    testkit::writeFile(folder / "password", "not the password\n");
    dialogs.nextText(QStringLiteral("store secret"));
    EXPECT_EQ(test(),
              "The store works: this computer reached " + url.toStdString()
                  + ", counted a test post and kept a test token.");
    EXPECT_TRUE(works);
    const QString steps = in<QPlainTextEdit>(dialog, "TextServerAnswers")->toPlainText();
    EXPECT_TRUE(steps.contains("connected to Redis at " + QString::fromStdString(redis.url()) + ", logged in"))
        << steps.toStdString();
    EXPECT_FALSE(steps.contains("store secret"));
    // No count is left behind, only the token, which soon expires.
    EXPECT_EQ(redis.command({"-n", "1", "DBSIZE"}, "store secret"), "1");

    redis.stop();
    dialogs.nextText(QStringLiteral("store secret"));
    EXPECT_TRUE(test().starts_with("The store could not be used from this computer: Redis at " + redis.url()
                                   + ": cannot connect: Connection refused"))
        << outcome->text().toStdString();
    dialog->accept();
    const ContactFormSettings s = form1.settingsFromControls();
    EXPECT_EQ(s.StateStore, url.toStdString());
    EXPECT_EQ(s.StateStorePasswordFile, folder.file("password"));
    EXPECT_TRUE(dialogs.boxes.empty());
}

// Trying the form catches its mails here even with a mail server, and says
// where they go on the site.
TEST_F(MailServerWindow, TryTheFormStillCatchesTheMails)
{
    showPage("TabSheet3");
    typeInto(in1<QLineEdit>("EditSender"), smtptest::Sender);
    MailServerDialog* dialog = open();
    typeInto(in<QLineEdit>(dialog, "EditHost"), "mail.site.test");
    dialog->accept();
    click1("TryTheForm");
    QWidget* mails = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (mails = form1.findChild<QWidget*>("MailsWindow")) && mails->isVisible(); }, 20000));
    const QString text = mails->findChild<QLabel*>("PageAddress")->text();
    EXPECT_TRUE(text.contains("Mails are kept here, not delivered. On your site they go through the mail server "
                              "mail.site.test."))
        << text.toStdString();
    const std::string script = readFile(form1.formTrial().folder() + "/site/contact.php");
    EXPECT_EQ(script.find("smtp_send"), std::string::npos);
    EXPECT_NE(script.find("mail($to"), std::string::npos);
    mails->close();
}

// The DKIM fields reach the settings; "Make a key pair…" has openssl make a
// 2048-bit RSA key beside the window, saves the private key readable by its
// owner only, and shows the TXT record of its public half.
TEST_F(MailServerWindow, KeyPairIsMadeAndItsRecordShown)
{
    MailServerDialog* dialog = open();
    bool finished = false, made = false;
    QObject::connect(dialog, &MailServerDialog::keyPairFinished, [&](bool ok) { finished = true, made = ok; });
    click(in<QWidget>(dialog, "ButtonMakeKey"));
    EXPECT_FALSE(made);
    EXPECT_TRUE(in<QLabel>(dialog, "LabelKeyOutcome")->text().startsWith("Enter the DKIM domain and the selector"));

    typeInto(in<QLineEdit>(dialog, "EditDkimDomain"), "site.test");
    typeInto(in<QLineEdit>(dialog, "EditDkimSelector"), "contact2027");
    testkit::TempDir folder("dkim-window");
    const std::string keyFile = folder.file("contact2027.private.pem");
    dialogs.nextSaveFileName(QString::fromStdString(keyFile));
    finished = false;
    click(in<QWidget>(dialog, "ButtonMakeKey"));
    EXPECT_TRUE(dialog->isMakingKey());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 60000));
    EXPECT_TRUE(made) << in<QLabel>(dialog, "LabelKeyOutcome")->text().toStdString();
    ASSERT_TRUE(std::filesystem::exists(keyFile));
    EXPECT_EQ(std::filesystem::status(keyFile).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const auto pub = testkit::runProcess(
        {"sh", "-c", "openssl pkey -in '" + keyFile + "' -pubout -outform DER | base64 -w0"});
    const QString record = in<QPlainTextEdit>(dialog, "TextDkimRecord")->toPlainText();
    EXPECT_EQ(record.toStdString(),
              "Name: contact2027._domainkey.site.test\nType: TXT\nValue: v=DKIM1; k=rsa; p=" + pub.out);
    const auto bits = testkit::runProcess({"openssl", "pkey", "-in", keyFile, "-noout", "-text"});
    EXPECT_NE(bits.out.find("2048 bit"), std::string::npos) << bits.out;

    typeInto(in<QLineEdit>(dialog, "EditDkimKeyFile"), "/home/site/contact2027.private.pem");
    dialog->accept();
    const ContactFormSettings s = form1.settingsFromControls();
    EXPECT_EQ(s.DkimDomain, "site.test");
    EXPECT_EQ(s.DkimSelector, "contact2027");
    EXPECT_EQ(s.DkimKeyFile, "/home/site/contact2027.private.pem");
    EXPECT_EQ(in1<QLabel>("MailServerSummary")->text(),
              "Mail goes out through PHP's mail(). The script signs it for site.test (DKIM).");

    // A domain without its selector and key file keeps the dialog open.
    dialog = open();
    in<QLineEdit>(dialog, "EditDkimKeyFile")->clear();
    dialog->accept();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes[0].text.startsWith("DKIM signing (DKIM domain) needs a selector (Selector)"))
        << dialogs.boxes[0].text.toStdString();
    EXPECT_TRUE(dialog->isVisible());
    dialog->reject();
}

// The common failures of PHP's connection in a plain sentence, PHP's own
// words after it; anything else as PHP says it.
TEST(PlainSmtpFailures, TheCommonFailuresGetASentence)
{
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"connect: php_network_getaddresses: getaddrinfo for mail.nowhere.test failed: Name or service not known",
         "The mail server's host name was not found"},
        {"connect: php_network_getaddresses: getaddrinfo for x failed: Temporary failure in name resolution",
         "The mail server's host name was not found"},
        {"connect: Connection refused", "The mail server refused the connection"},
        {"connect: Connection timed out", "The mail server did not answer in time"},
        {"STARTTLS: SSL operation failed with code 1. OpenSSL Error messages: error:0A000086:SSL "
         "routines::certificate verify failed",
         "The mail server's certificate could not be checked"},
        {"TLS: Peer certificate CN=`other.test' did not match expected CN=`mail.site.test'",
         "The mail server's certificate could not be checked"},
    };
    for (const auto& [php, sentence] : cases)
        EXPECT_TRUE(PlainSmtpFailure(QString::fromUtf8(php)).startsWith(QLatin1String(sentence))) << php;
    EXPECT_TRUE(PlainSmtpFailure("AUTH: 535 5.7.8 Authentication credentials invalid").isEmpty());
}

// Through PHP: a port nobody listens on.
TEST_F(MailServerWindow, ARefusedConnectionIsSaidPlainlyWithPhpsWordsAfter)
{
    showPage("TabSheet1");
    typeInto(in1<QLineEdit>("Edit1"), smtptest::Recipient);
    // A port just closed: nothing listens there now.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(probe, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ::close(probe);
    const int port = ntohs(address.sin_port);
    showPage("TabSheet3");
    typeInto(in1<QLineEdit>("EditSender"), smtptest::Sender);
    MailServerDialog* dialog = open();
    typeInto(in<QLineEdit>(dialog, "EditHost"), "127.0.0.1");
    in<QSpinBox>(dialog, "SpinPort")->setValue(port);
    bool finished = false;
    QObject::connect(dialog, &MailServerDialog::testFinished, [&](bool) { finished = true; });
    click(in<QWidget>(dialog, "ButtonTestMail"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 60000));
    const QString outcome = in<QLabel>(dialog, "LabelTestOutcome")->text();
    EXPECT_TRUE(outcome.startsWith("The test mail was not sent. The mail server refused the connection: "))
        << outcome.toStdString();
    EXPECT_TRUE(outcome.contains("PHP said, at connect: ")) << outcome.toStdString();
    EXPECT_TRUE(outcome.contains("refused")) << outcome.toStdString();
    dialog->reject();
}
