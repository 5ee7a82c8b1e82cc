// SPDX-License-Identifier: MIT
// Every window of Pelmora for screen readers and the keyboard: each control
// has a name of its own, as the accessibility bus gives it; no two controls
// share an Alt+letter; Escape closes the secondary windows, Return presses
// the focused button.

#include "PelmoraWindows.h"

#include "contactform/gui/MailServerDialog.h"
#include "contactform/gui/MailsWindow.h"
#include "contactform/trial/FormTrial.h"

#include <QAccessible>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>

using namespace contactform;
using namespace contactform::testing;

namespace {

using KeyboardAndReaders = PelmoraWindows;

TEST_F(KeyboardAndReaders, EveryControlHasANameOfItsOwnAndEveryAltLetterOneOwner)
{
    for (const char* page : {"TabSheet1", "TabSheet2", "TabSheet3"}) {
        SCOPED_TRACE(page);
        showPage(page);
        testkit::expectNamedControlsWithUniqueNames(form1);
        testkit::expectUniqueMnemonics(form1);
    }
    // Fields without a label of their own take their names from what the
    // window shows beside them; a combo box is named by its label, not by
    // its value.
    const std::vector<std::pair<const char*, QString>> named = {
        {"Edit1", QCoreApplication::translate("contactform::FormSetupPage", "Address")},
        {"Edit2", QCoreApplication::translate("contactform::FormSetupPage", "Choice of addresses")},
        {"Memo1", QCoreApplication::translate("contactform::TForm1", "Form html code")},
        {"Edit3", testkit::shownCaption(in1<QLabel>("Label4")->text())},
        {"ComboMarkupStyle", testkit::shownCaption(in1<QLabel>("LabelMarkupStyle")->text())},
        {"EditSender", testkit::shownCaption(in1<QLabel>("LabelSender")->text())},
    };
    for (const auto& [control, name] : named) {
        EXPECT_EQ(testkit::accessibleName(*in1(control)), name) << control;
        EXPECT_FALSE(name.isEmpty()) << control;
    }
    QAccessibleInterface* combo = QAccessible::queryAccessibleInterface(in1("ComboMarkupStyle"));
    EXPECT_EQ(combo->role(), QAccessible::ComboBox);
    EXPECT_EQ(combo->text(QAccessible::Value), in1<QComboBox>("ComboMarkupStyle")->currentText());
    EXPECT_EQ(combo->childCount(), 1); // the list of entries

    form2->show();
    testkit::expectNamedControlsWithUniqueNames(*form2);
    testkit::expectUniqueMnemonics(*form2);
    EXPECT_EQ(testkit::accessibleName(*in2("ListView1")),
              QCoreApplication::translate("contactform::TForm2", "Addresses to choose from"));

    click1("MailServerButton");
    MailServerDialog* dialog = form1.mailServerDialog();
    ASSERT_NE(dialog, nullptr);
    for (bool file : {false, true}) {
        // Either password field is shown enabled in turn.
        click(dialog->findChild<QWidget*>(file ? "RadioPasswordFile" : "RadioPasswordInScript"));
        testkit::expectNamedControlsWithUniqueNames(*dialog);
        testkit::expectUniqueMnemonics(*dialog);
    }

    trial::FormTrial trial;
    MailsWindow mails(trial);
    mails.show();
    testkit::expectNamedControlsWithUniqueNames(mails);
    testkit::expectUniqueMnemonics(mails);
}

TEST_F(KeyboardAndReaders, EscapeClosesTheSecondaryWindowsAndReturnPressesTheFocusedButton)
{
    trial::FormTrial trial;
    MailsWindow mails(trial);
    for (QWidget* window : {static_cast<QWidget*>(form2), static_cast<QWidget*>(&mails)}) {
        SCOPED_TRACE(window->objectName().toStdString());
        window->show();
        QApplication::setActiveWindow(window);
        QWidget* focused = window->focusWidget() ? window->focusWidget() : window;
        QTest::keyClick(focused, Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible());
    }

    // Return on Reset resets, as Space and a click do.
    showPage("TabSheet1");
    QApplication::setActiveWindow(&form1);
    typeInto(in1<QLineEdit>("Edit3"), "[mine]");
    in1("SpeedButton3")->setFocus();
    QTest::keyClick(in1("SpeedButton3"), Qt::Key_Return);
    QTest::qWait(QApplication::style()->styleHint(QStyle::SH_Button_FocusPolicy) + 200); // the animated click
    EXPECT_EQ(in1<QLineEdit>("Edit3")->text(), "[webform]");
}

} // namespace
