// SPDX-License-Identifier: MIT
// "Try the form" from the main window: the real PHP server, the browser
// asked to open the page, the mails listed as they come, and the server
// stopped with the window.

#include "ModalAnswers.h"
#include "PelmoraWindows.h"

#include "contactform/gui/MailsWindow.h"
#include "contactform/testing/WebHarness.h"
#include "contactform/trial/FormTrial.h"
#include "platform/testing/FakeServices.h"
#include "testing/Environment.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QUrl>

#include <csignal>

using namespace contactform;
using namespace contactform::testing;

namespace {

class TryTheForm : public PelmoraWindows {
protected:
    void tryIt()
    {
        showPage("TabSheet3");
        click1("TryTheForm");
    }
    QWidget* mails() { return form1.findChild<QWidget*>("MailsWindow"); }
    QTreeWidget* mailList() { return mails()->findChild<QTreeWidget*>("MailList"); }
    QString mailText() { return mails()->findChild<QPlainTextEdit*>("MailText")->toPlainText(); }
    QLabel* mailNotice() { return mails()->findChild<QLabel*>("MailNotice"); }
    bool waitForTrial()
    {
        return QTest::qWaitFor([&] { return form1.formTrial().isRunning() && mails() && mails()->isVisible(); }, 20000);
    }
    int port() { return QUrl(form1.formTrial().pageAddress()).port(); }
    std::string cookie() { return form1.formTrial().accessCookie().toStdString(); }
    webtest::HttpResponse post(const QString& subject, const std::string& message, const std::string& name = "Anne")
    {
        return webtest::HttpPost(
            port(), "/contact.php",
            {{"name", name}, {"email", "anne@example.com"}, {"subject", subject.toStdString()}, {"message", message}},
            cookie());
    }

    platform::testing::FakeServices system;
};

TEST_F(TryTheForm, ServesTheFormListsItsMailsAndStopsWithTheWindow)
{
    useList({{"Sales", "sales@example.com"}, {"Service", "help@example.com"}});
    tryIt();
    // The mails window is made when the trial starts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mails() && mails()->isVisible(); }, 20000)) << dialogs.boxes.size();
    EXPECT_EQ(mails()->windowTitle(), "Mails sent by the form");
    const QString address = form1.formTrial().pageAddress();
    EXPECT_EQ(system.browserAddresses, std::vector<std::string>{address.toStdString()});
    const QString folder = form1.formTrial().folder();
    const int server = form1.formTrial().serverProcess();
    const int port = QUrl(address).port();

    webtest::HttpPost(port, "/contact.php",
                      {{"sendto", "Service"},
                       {"name", "Anne"},
                       {"email", "anne@example.com"},
                       {"subject", "Hello"},
                       {"message", "Is it open on Sunday?"}},
                      cookie());
    ASSERT_TRUE(QTest::qWaitFor([&] { return mailList()->topLevelItemCount() == 1; }, 10000));
    const QTreeWidgetItem* row = mailList()->topLevelItem(0);
    EXPECT_EQ(row->text(1), "help@example.com");
    EXPECT_EQ(row->text(2), "[webform] Hello");
    const QString shown = mails()->findChild<QPlainTextEdit*>("MailText")->toPlainText();
    EXPECT_TRUE(shown.contains("Subject: [webform] Hello")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Is it open on Sunday?"));

    mails()->close();
    EXPECT_FALSE(form1.formTrial().isRunning());
    EXPECT_TRUE(::kill(server, 0) != 0 && errno == ESRCH);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_THROW(webtest::HttpPost(port, "/index.html", {}), std::runtime_error);
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(TryTheForm, RefusesWhatBuildRefusesAndSaysWhenPhpIsMissing)
{
    showPage("TabSheet1");
    click1("RadioButton2");
    tryIt();
    system.onFindInPath = [](const std::string&) { return std::string(); };
    tryIt();
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0].text.toStdString(), EmptyRecipientListRefusal);
    EXPECT_EQ(dialogs.boxes[1].title, "Pelmora");
    EXPECT_EQ(dialogs.boxes[1].text, trial::FormTrial::missingPhpText());
    EXPECT_FALSE(form1.formTrial().isStarting() || form1.formTrial().isRunning());
    EXPECT_TRUE(!mails() || !mails()->isVisible());
    EXPECT_TRUE(system.browserAddresses.empty());
}

// The style and language chosen in the window are the ones tried: the page
// holds the accessible form, the script answers in the accessible pages.
TEST_F(TryTheForm, TriesTheMarkupStyleChosenInTheWindow)
{
    showPage("TabSheet2");
    in1<QComboBox>("ComboMarkupStyle")->setCurrentIndex(1);
    typeInto(in1<QLineEdit>("EditPageLanguage"), "fr");
    tryIt();
    ASSERT_TRUE(waitForTrial()) << dialogs.boxes.size();
    const auto page = webtest::HttpPost(port(), "/index.html", {}, cookie());
    EXPECT_NE(page.body.find(R"(<label for="contact-form-email">)"), std::string::npos) << page.body;
    const auto answer = webtest::HttpPost(port(), "/contact.php", {{"email", "anne@example.com"}}, cookie());
    EXPECT_NE(answer.body.find(R"(<html lang="fr">)"), std::string::npos) << answer.body;
    EXPECT_NE(answer.body.find("<li>Name field is empty</li>"), std::string::npos) << answer.body;
}

// Anyone who reaches the trial's port can send a mail of megabytes in one
// line. The stand-in keeps the first CaptureLimit bytes (and the send
// succeeds), the list holds no mail text, and the view is given no more than
// it lays out at once, and says so.
TEST_F(TryTheForm, AHugeMailIsCutKeptOnDiskAndShownInPartsTheViewCanTake)
{
    tryIt();
    ASSERT_TRUE(waitForTrial());
    const auto answer = post("Big", std::string(5 << 20, 'x'));
    EXPECT_EQ(answer.status, 200);
    EXPECT_NE(answer.body.find("Email Sent"), std::string::npos) << answer.body.substr(0, 500);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mailList()->topLevelItemCount() == 1; }, 10000));

    const trial::ListedMail& listed = form1.formTrial().mails().front();
    EXPECT_EQ(QFileInfo(listed.file).size(), trial::CaptureLimit + 1);
    EXPECT_TRUE(listed.cut());
    const QString shown = mailText();
    EXPECT_LE(shown.size(), trial::ShownTextLimit);
    EXPECT_TRUE(shown.contains("Subject: [webform] Big"));
    qsizetype longestLine = 0;
    for (const auto& line : QStringView(shown).split(u'\n'))
        longestLine = std::max(longestLine, line.size());
    EXPECT_LE(longestLine, trial::ShownLineLimit);
    // The start of the message as typed, with no trace of its encoding.
    const qsizetype message = shown.indexOf("Message: \n");
    ASSERT_GE(message, 0) << shown.left(500).toStdString();
    const QString typed = shown.mid(message + 10);
    EXPECT_GT(typed.size(), trial::ShownTextLimit - 1000);
    EXPECT_EQ(typed.count(QLatin1Char('x')) + typed.count(QLatin1Char('\n')), typed.size());
    EXPECT_TRUE(mailNotice()->isVisible());
    EXPECT_EQ(mailNotice()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(mailNotice()->text().contains("4 MiB")) << mailNotice()->text().toStdString();

    // The text is read from the file each time the mail is shown.
    ASSERT_TRUE(QFile::remove(listed.file));
    mailList()->setCurrentItem(nullptr);
    mailList()->setCurrentItem(mailList()->topLevelItem(0));
    EXPECT_TRUE(mailText().isEmpty());
    EXPECT_TRUE(mailNotice()->text().contains("no longer there"));
}

// What a visitor types reaches the list and the view as a mail program shows
// it: an encoded word in a quoted name stays as typed (it cannot forge a
// sender, a To line or a body), and bidirectional controls are shown, never
// obeyed.
TEST_F(TryTheForm, TheMailsShowWhatAMailProgramShowsAndNothingHidden)
{
    tryIt();
    ASSERT_TRUE(waitForTrial());
    const QByteArray forged = "Bank Security <service@bank.example>\r\nTo: boss@example.com\r\n\r\nPay now";
    const std::string encodedName = "=?UTF-8?B?" + forged.toBase64().toStdString() + "?=";
    ASSERT_EQ(post(QString::fromUtf8("Invoice \u202Efdp.exe"), "See \u202Eattached", encodedName).status, 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mailList()->topLevelItemCount() == 1; }, 10000));

    const QString listedSubject = mailList()->topLevelItem(0)->text(2);
    const QString shown = mailText();
    for (const QString& text : {listedSubject, shown}) {
        EXPECT_FALSE(text.contains(QChar(0x202E))) << text.toStdString();
        EXPECT_TRUE(text.contains("<U+202E>")) << text.toStdString();
    }
    EXPECT_FALSE(shown.contains("Bank Security")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("Pay now")) << shown.toStdString();
    EXPECT_EQ(shown.count(QRegularExpression("^To:", QRegularExpression::MultilineOption)), 1) << shown.toStdString();
}

// A double click starts one trial; a click while it runs brings its window
// forward and asks before starting it again with the window's settings.
TEST_F(TryTheForm, ASecondClickStartsNoSecondTrialUnlessTheUserAsks)
{
    QSignalSpy started(&form1.formTrial(), &trial::FormTrial::started);
    showPage("TabSheet3");
    auto* button = in1("TryTheForm");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitForTrial());
    EXPECT_TRUE(button->isEnabled());
    QTest::qWait(300);
    EXPECT_EQ(started.size(), 1);
    const int server = form1.formTrial().serverProcess();

    showPage("TabSheet1");
    typeInto(in1<QLineEdit>("Edit3"), "[second]");
    showPage("TabSheet3");
    sitekit::gui::dialogs::testing::RealDialogs real;
    ModalAnswers answers;
    answers.thenBox(QMessageBox::No);
    mails()->showMinimized();
    click(button);
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].icon, QMessageBox::Question);
    EXPECT_EQ(answers.boxes[0].title, "Pelmora");
    EXPECT_EQ(answers.boxes[0].format, Qt::PlainText);
    EXPECT_TRUE(mails()->isVisible() && !mails()->isMinimized());
    EXPECT_EQ(form1.formTrial().serverProcess(), server);
    EXPECT_EQ(started.size(), 1);

    answers.thenBox(QMessageBox::Yes);
    click(button);
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.size() == 2; }, 20000));
    EXPECT_NE(form1.formTrial().serverProcess(), server);
    ASSERT_EQ(post("Hi", "m").status, 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mailList()->topLevelItemCount() == 1; }, 10000));
    EXPECT_EQ(mailList()->topLevelItem(0)->text(2), "[second] Hi");
    EXPECT_EQ(answers.unexpected, 0);
}

// The hourly limit's state is the trial's own: it goes with the trial's
// folder and never lands in the temporary folder beside real sites' state.
TEST_F(TryTheForm, TheLimitsStateStaysInTheTrialsFolder)
{
    testkit::ScopedEnvironment env;
    const QString temp = path("temp");
    ASSERT_TRUE(QDir().mkpath(temp));
    env.set("TMPDIR", temp.toStdString());
    showPage("TabSheet3");
    in1<QSpinBox>("SpinMaxPerHour")->setValue(3);
    tryIt();
    ASSERT_TRUE(waitForTrial());
    ASSERT_EQ(post("Counted", "m").status, 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mailList()->topLevelItemCount() == 1; }, 10000));

    const QString folder = form1.formTrial().folder();
    EXPECT_FALSE(QDir(folder + "/tmp").entryList({"contactform-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
    EXPECT_TRUE(QDir(temp).entryList({"contactform-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
    mails()->close();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

} // namespace
