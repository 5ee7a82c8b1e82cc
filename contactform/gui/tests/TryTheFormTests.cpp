// SPDX-License-Identifier: MIT
// "Try the form" from the main window: the real PHP server, the browser
// asked to open the page, the mails listed as they come, and the server
// stopped with the window.

#include "PelmoraWindows.h"

#include "contactform/gui/MailsWindow.h"
#include "contactform/testing/WebHarness.h"
#include "contactform/trial/FormTrial.h"
#include "platform/testing/FakeServices.h"

#include <QFileInfo>
#include <QPlainTextEdit>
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
                       {"message", "Is it open on Sunday?"}});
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
    EXPECT_EQ(dialogs.boxes[1].title, "Error");
    EXPECT_EQ(dialogs.boxes[1].text, trial::FormTrial::missingPhpText());
    EXPECT_FALSE(form1.formTrial().isStarting() || form1.formTrial().isRunning());
    EXPECT_TRUE(!mails() || !mails()->isVisible());
    EXPECT_TRUE(system.browserAddresses.empty());
}

} // namespace
