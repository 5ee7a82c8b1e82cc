// SPDX-License-Identifier: MIT
// "Spam guard…" from the Delivery page: next to the honeypot in the Tab
// order, its values reach the settings only with OK, and an origin the
// script could not use keeps it open with the reason.

#include "PelmoraWindows.h"

#include "contactform/gui/SpamGuardDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>

using namespace contactform;
using namespace contactform::testing;

namespace {

// Each test reaches the dialog through the real page and button, so the wiring from the button to
// the dialog is exercised too.
class SpamGuardWindow : public PelmoraWindows {
protected:
    SpamGuardDialog* open()
    {
        showPage("TabSheet3");
        click1("SpamGuardButton");
        SpamGuardDialog* dialog = form1.spamGuardDialog();
        EXPECT_TRUE(dialog && dialog->isVisible());
        return dialog;
    }
};

} // namespace

TEST_F(SpamGuardWindow, ValuesReachTheSettingsOnlyWithOk)
{
    showPage("TabSheet3");
    EXPECT_EQ(in1("CheckBoxHoneypot")->nextInFocusChain(), in1("SpamGuardButton"));
    // Qt's focus chain also holds widgets that Tab skips, so being next in it is not enough. The
    // mask leaves other focus bits, such as click focus, free to vary.
    EXPECT_EQ(in1("SpamGuardButton")->focusPolicy() & Qt::TabFocus, Qt::TabFocus);

    SpamGuardDialog* dialog = open();
    EXPECT_FALSE(dialog->guardBox()->isChecked());
    EXPECT_FALSE(dialog->secondsBox()->isEnabled());
    EXPECT_EQ(dialog->secondsBox()->value(), 3);
    EXPECT_EQ(dialog->workBox()->value(), 16);
    EXPECT_FALSE(dialog->linksBox()->isEnabled());
    click(dialog->guardBox());
    EXPECT_TRUE(dialog->secondsBox()->isEnabled());
    // The box is ticked at this point, so a false SpamGuard below shows that the tick was dropped.
    dialog->reject();
    EXPECT_FALSE(form1.settingsFromControls().SpamGuard);

    dialog = open();
    // A click toggles, so this relies on the dialog reopening unticked: a tick left over from the
    // rejected round would be cleared here and SpamGuard would end up false.
    click(dialog->guardBox());
    dialog->secondsBox()->setValue(5);
    dialog->workBox()->setValue(12);
    // Four lines give two origins: the blank ones are dropped and the spaces around the second are
    // trimmed. A bracketed IPv6 host with a port is accepted.
    dialog->originsBox()->setPlainText("https://www.site.example\n  \n http://[::1]:8080 \n");
    click(dialog->linkLimitBox());
    dialog->linksBox()->setValue(1);
    dialog->accept();
    const ContactFormSettings s = form1.settingsFromControls();
    EXPECT_TRUE(s.SpamGuard);
    EXPECT_EQ(s.SpamGuardSeconds, 5);
    EXPECT_EQ(s.SpamGuardWork, 12);
    EXPECT_EQ(s.AllowedOrigins, (std::vector<std::string>{"https://www.site.example", "http://[::1]:8080"}));
    EXPECT_EQ(s.MaxLinks, 1);

    // Opened again, it shows what it gave; a bad origin keeps it open.
    dialog = open();
    EXPECT_TRUE(dialog->guardBox()->isChecked());
    EXPECT_EQ(dialog->originsBox()->toPlainText(), "https://www.site.example\nhttp://[::1]:8080\n");
    EXPECT_TRUE(dialog->linkLimitBox()->isChecked());
    // The path after the host is what disqualifies this entry; the message counts entries from 1.
    dialog->originsBox()->setPlainText("https://www.site.example/contact.html");
    dialog->accept();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->problemLabel()->isVisible());
    EXPECT_TRUE(dialog->problemLabel()->text().startsWith("Site 1 must be an origin such as https://www.example.com"))
        << dialog->problemLabel()->text().toStdString();
    // Unticking the limit yields -1, whatever number the links box still holds.
    click(dialog->linkLimitBox());
    dialog->originsBox()->setPlainText("");
    dialog->accept();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(form1.settingsFromControls().MaxLinks, -1);
    EXPECT_TRUE(form1.settingsFromControls().AllowedOrigins.empty());
}
