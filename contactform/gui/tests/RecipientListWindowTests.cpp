// SPDX-License-Identifier: MIT
// The list window driven as a user drives it: Add through the two input
// boxes, Delete, renaming in place, and the summary written on close.

#include "PelmoraWindows.h"

#include <QHeaderView>
#include <QPointer>

using namespace contactform;
using namespace contactform::testing;

namespace {

// Drives the recipient list window with mouse and key events and compares three views of the same
// entries: the rows of the tree, form1.recipients() and the summary in Edit2. The fixture opens
// the window the way a user does, through List mode on the setup page, so each test starts with
// the window exposed and no entries. Answers for the input boxes are queued on the dialogs script
// before the click that uses them, and refusals are read back from dialogs.boxes. Steps that open
// or close an in-place editor run the event loop until the view has caught up.
constexpr auto BlankText = "You left one of the two feilds blank, please try again.";

} // namespace

class RecipientList : public PelmoraWindows {
protected:
    void SetUp() override
    {
        PelmoraWindows::SetUp();
        // The page comes first: its controls are made when it is first shown, so in1 would find no
        // RadioButton2 before this.
        showPage("TabSheet1");
        // List mode is chosen before the list window is asked for, since click() fails on a button
        // that is not enabled.
        click1("RadioButton2");
        click1("SpeedButton1");
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form2));
    }

    QTreeWidget* list() { return in2<QTreeWidget>("ListView1"); }

    QStringList rows()
    {
        QStringList shown;
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            shown << list()->topLevelItem(i)->text(0) + "|" + list()->topLevelItem(i)->text(1);
        return shown;
    }

    // Each click a separate one, never half of a double click.
    void clickCell(int row, int column)
    {
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QWidget* viewport = list()->viewport();
        const QRect cell = list()->visualItemRect(list()->topLevelItem(row));
        // The click lands 20 pixels inside the column: at 20 for the name, and at 110 + 20 = 130
        // for the address with the designed width. This holds as long as the view is not scrolled
        // sideways.
        const int x = column == 0 ? 20 : list()->columnWidth(0) + 20;
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(x, cell.center().y()));
    }

    // Looks among the children of the viewport, where the view puts its editors, and runs the
    // event loop for up to 3 seconds until one is visible. It gives null on a timeout, so callers
    // assert before they send keys.
    QLineEdit* openEditor()
    {
        QLineEdit* editor = nullptr;
        const bool opened = QTest::qWaitFor(
            [&] {
                editor = list()->viewport()->findChild<QLineEdit*>();
                return editor && editor->isVisible();
            },
            3000);
        return opened ? editor : nullptr;
    }

    // The view commits and removes its editor a moment after the key.
    static void closeEditor(QLineEdit* editor, Qt::Key key)
    {
        // The QPointer turns null when the editor is destroyed, so the wait never touches a
        // deleted widget. The caller's own pointer dangles afterwards and has to be fetched again
        // with openEditor().
        QPointer<QLineEdit> open(editor);
        QTest::keyClick(editor, key);
        EXPECT_TRUE(QTest::qWaitFor([&] { return open.isNull(); }, 3000));
    }
};

TEST_F(RecipientList, TheWindowIsTheDesignedToolWindow)
{
    EXPECT_EQ(form2->windowTitle(), "Manage emails");
    EXPECT_EQ(form2->size(), QSize(311, 231));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    EXPECT_EQ(form2->minimumSize(), form2->maximumSize());
    EXPECT_EQ(form2->windowType(), Qt::Tool);
    EXPECT_EQ(form2->pos(), QPoint(477, 438));
    EXPECT_EQ(list()->headerItem()->text(0), "Name (description)");
    EXPECT_EQ(list()->headerItem()->text(1), "Email address");
    EXPECT_EQ(list()->columnWidth(0), 110);
    EXPECT_EQ(list()->columnWidth(1), 160);
    EXPECT_EQ(list()->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(testkit::shownCaption(in2<QAbstractButton>("SpeedButton1")->text()), "Add email");
    EXPECT_EQ(testkit::shownCaption(in2<QAbstractButton>("SpeedButton2")->text()), "Delete email");
    EXPECT_EQ(testkit::shownCaption(in2<QAbstractButton>("SpeedButton3")->text()), "Close");
    EXPECT_FALSE(in2<QAbstractButton>("SpeedButton1")->icon().isNull());
    EXPECT_FALSE(in2<QAbstractButton>("SpeedButton2")->icon().isNull());

    // Shown again, it comes back where it was left.
    form2->move(300, 200);
    click2("SpeedButton3");
    click1("SpeedButton1");
    EXPECT_EQ(form2->pos(), QPoint(300, 200));
}

// Both boxes are always asked; only the empty text (or a cancelled box) is blank.
TEST_F(RecipientList, AddAsksTwiceAndRefusesABlankField)
{
    // No value stands for a cancelled box, an empty string for one confirmed without text. Only
    // rows refused for another reason than blankness give a refusal text of their own.
    struct Case {
        std::optional<QString> name;
        std::optional<QString> address;
        bool added;
        QString refusal = BlankText;
    };
    // The order counts, because the cases share one growing list. After "Sales" and "   " are in,
    // the next candidate is recipient 3, the number the later refusals name. Names are compared
    // untrimmed: "   " is not blank, and "Sales " differs from "Sales".
    const Case cases[] = {
        {QString("Sales"), QString("sales@shop.example"), true},
        {QString("Sales"), std::nullopt, false},
        {std::nullopt, QString("sales@shop.example"), false},
        {QString(""), QString("sales@shop.example"), false},
        {QString("Sales"), QString(""), false},
        {std::nullopt, std::nullopt, false},
        {QString("   "), QString("not an address"), true},
        // The visitor's choice could not tell these from an earlier entry.
        {QString("Sales"), QString("other@shop.example"), false,
         "The name of recipient 3, \"Sales\", is also the name of recipient 1. Each recipient needs a name of its "
         "own, or the visitor's choice cannot tell them apart."},
        {QString("Sa\r\nles"), QString("other@shop.example"), false,
         "The name of recipient 3, \"Sa\\r\\nles\", holds a control character (a line break, a tab or the like). A "
         "name must be one line of text."},
        {QString("Sales\t"), QString("other@shop.example"), false,
         "The name of recipient 3, \"Sales\\t\", holds a control character (a line break, a tab or the like). A "
         "name must be one line of text."},
        {QString("Sales "), QString("other@shop.example"), true},
    };
    std::vector<RecipientEntry> expected;
    for (const auto& c : cases) {
        SCOPED_TRACE((c.name.value_or("<cancel>") + " / " + c.address.value_or("<cancel>")).toStdString());
        dialogs.inputCaptions.clear();
        dialogs.boxes.clear();
        dialogs.nextText(c.name);
        dialogs.nextText(c.address);

        click2("SpeedButton1");

        // Both captions are expected even when the name was cancelled. If the second box were
        // skipped, its queued address would stay behind and answer the first box of the next case.
        EXPECT_EQ(
            dialogs.inputCaptions,
            (std::vector<QString>{"Adding new email 1/2|Name/Description", "Adding new email 2/2|Email address"}));
        if (c.added) {
            expected.push_back({c.name->toStdString(), c.address->toStdString()});
            EXPECT_TRUE(dialogs.boxes.empty());
        } else {
            ASSERT_EQ(dialogs.boxes.size(), 1u);
            EXPECT_EQ(dialogs.boxes[0].title, "Pelmora");
            EXPECT_EQ(dialogs.boxes[0].text, c.refusal);
            EXPECT_EQ(dialogs.boxes[0].icon, QMessageBox::Critical);
        }
        // Checked after refusals too: they must leave the list exactly as it was.
        EXPECT_EQ(form1.recipients(), expected);
    }
    EXPECT_EQ(rows(), (QStringList{"Sales|sales@shop.example", "   |not an address", "Sales |other@shop.example"}));
}

TEST_F(RecipientList, DeleteRemovesTheSelectedEntryAndNothingWithoutSelection)
{
    addRecipient("A", "a@x");
    addRecipient("B", "b@x");
    addRecipient("C", "c@x");

    // Makes sure that nothing is selected, whatever adding the entries did to the selection.
    list()->clearSelection();
    click2("SpeedButton2");
    EXPECT_EQ(form1.recipients().size(), 3u);

    // A click on the address selects the row as well, and no editor opens there that could get in
    // the way of the delete.
    clickCell(1, 1);
    click2("SpeedButton2");
    EXPECT_EQ(form1.recipients(), (std::vector<RecipientEntry>{{"A", "a@x"}, {"C", "c@x"}}));
    EXPECT_EQ(rows(), (QStringList{"A|a@x", "C|c@x"}));
}

TEST_F(RecipientList, TheNameOfTheSelectedRowIsEditedInPlaceTheAddressIsNot)
{
    addRecipient("Sales", "sales@x");
    addRecipient("Service", "service@x");

    clickCell(1, 0); // selects
    clickCell(1, 0); // edits
    QLineEdit* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    // Ctrl+A marks the old name, so that the typing replaces "Service" instead of adding to it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "Help desk");
    closeEditor(editor, Qt::Key_Return);
    EXPECT_EQ(form1.recipients()[1], (RecipientEntry{"Help desk", "service@x"}));

    // Cancelled: the old name stays.
    clickCell(1, 0);
    // One click was enough to open this editor, because row 1 is still selected from the edit
    // before.
    editor = openEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "zzz");
    closeEditor(editor, Qt::Key_Escape);
    EXPECT_EQ(form1.recipients()[1].Name, "Help desk");

    // No blank rule here: an emptied name is taken as it is.
    clickCell(0, 0);
    clickCell(0, 0);
    editor = openEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    closeEditor(editor, Qt::Key_Return);
    EXPECT_EQ(form1.recipients()[0], (RecipientEntry{"", "sales@x"}));

    // The name of another entry is refused, and the row shows the old name.
    clickCell(1, 0);
    // Two clicks again: the edit of row 0 moved the selection away, so the first click only
    // selects row 1.
    clickCell(1, 0);
    editor = openEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    closeEditor(editor, Qt::Key_Return);
    // Row 0 was emptied above, so emptying row 1 makes a duplicate of "", which is what gets
    // refused. The count of one also shows that the earlier edits raised no box.
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text.toStdString(),
              "The name of recipient 2, \"\", is also the name of recipient 1. Each recipient needs a name of its own, "
              "or the visitor's choice cannot tell them apart.");
    EXPECT_EQ(form1.recipients()[1].Name, "Help desk");
    EXPECT_EQ(rows(), (QStringList{"|sales@x", "Help desk|service@x"}));

    // The address of the selected row opens no editor.
    clickCell(0, 1);
    // The view can hold an editor back for the double click interval, so its absence says
    // something only after a longer wait.
    QTest::qWait(QApplication::doubleClickInterval() + 200);
    EXPECT_EQ(list()->viewport()->findChild<QLineEdit*>(), nullptr);
    EXPECT_EQ(form1.recipients()[0].Address, "sales@x");
}

// The summary is written on each close, by the Close button or the title
// bar's close button alike, and not while the window stays open.
TEST_F(RecipientList, ClosingWritesTheSummaryWhicheverWayItCloses)
{
    for (const bool byTitleBar : {false, true}) {
        SCOPED_TRACE(byTitleBar ? "title bar" : "Close button");
        auto* edit2 = in1<QLineEdit>("Edit2");
        const QString before = edit2->text();
        const QString name = byTitleBar ? "Second" : "First";
        addRecipient(name, name.toLower() + "@x");
        // Adding alone does not touch Edit2; the new summary appears only with the close below.
        EXPECT_EQ(edit2->text(), before);

        if (byTitleBar)
            form2->close();
        else
            click2("SpeedButton3");

        EXPECT_FALSE(form2->isVisible());
        // Each entry is written as name<address> and a space, the last one included. The second
        // pass shows both entries because the list carries over from the first.
        EXPECT_EQ(edit2->text(), byTitleBar ? "First<first@x> Second<second@x> " : "First<first@x> ");
        // Opens the window again for the next pass, whose click on Add needs a visible button.
        click1("SpeedButton1");
    }
}

// With an empty list Edit2 keeps whatever it showed: the example summary, or
// the summary of entries deleted since.
TEST_F(RecipientList, ClosingWithAnEmptyListLeavesTheSummaryAsItWas)
{
    auto* edit2 = in1<QLineEdit>("Edit2");
    click2("SpeedButton3");
    EXPECT_EQ(edit2->text(), ExampleRecipientSummary);

    click1("SpeedButton1");
    addRecipient("A", "a@x");
    click2("SpeedButton3");
    EXPECT_EQ(edit2->text(), "A<a@x> ");

    click1("SpeedButton1");
    clickCell(0, 0);
    click2("SpeedButton2");
    form2->close();
    EXPECT_TRUE(form1.recipients().empty());
    EXPECT_EQ(edit2->text(), "A<a@x> ");
}
