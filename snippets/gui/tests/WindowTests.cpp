// SPDX-License-Identifier: MIT
// Ombrisk's two windows driven as a user drives them: clicks on the menu
// labels and buttons, typing, dialogs answered by a script, the browser and
// the executable's folder taken over by fake services.

#include "snippets/core/Snippets.h"
#include "snippets/core/TodaysBrowsers.h"
#include "snippets/gui/Program.h"
#include "snippets/gui/SourceCodeWindow.h"
#include "snippets/gui/Unit2.h"
#include "snippets/gui/WholeNumberSpinEdit.h"

#include "exestore/branding/Jpeg.h"
#include "gui/Dialogs.h"
#include "gui/LinkLabel.h"
#include "platform/testing/FakeServices.h"
#include "testing/Environment.h"
#include "testing/Files.h"
#include "testing/WindowChecks.h"
#include "text/LineList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

using sitekit::text::joinLines;
using sitekit::text::LineList;
using namespace snippets;

namespace {

// Contents stay bytes, not QString, so that comparisons with a built snippet take in its encoding
// and its CR LF line breaks.
std::string readFile(const QString& path)
{
    return testkit::readFile(path.toStdString());
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    testkit::writeFile(path.toStdString(), bytes.toStdString());
}

// Both windows as main() makes them, the executable's folder a temporary one.
class OmbriskWindows : public ::testing::Test {
protected:
    // Both windows exist already when this body runs, since they are members. It makes the program
    // folder, points the fake executable path into it, hands form4 to form2 and shows form2; form4
    // stays hidden until a test generates code.
    OmbriskWindows()
    {
        exeFolder = root.path() + "/bin";
        QDir().mkpath(exeFolder);
        // Works out the path anew at each call, so a test may change exeFolder after the windows
        // are made and the next preview follows it.
        fake.onExecutablePath = [this] { return (exeFolder + "/ombrisk").toStdString(); };
        // Has to come before the first snippet. Without a window given, form2 makes one of its own
        // and form4, which the tests read, would stay empty.
        form2.setSourceCodeWindow(&form4);
        form2.show();
    }

    // Finds a control of the main window by object name and class. A miss is recorded as a failure
    // but doesn't end the test, and the null pointer goes back to the caller. Controls inside a
    // panel are found only once that panel has been made, so tests click its menu entry first.
    template <class W = QWidget> W* on2(const char* name)
    {
        auto* w = form2.findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The same for the source code window. Both windows have buttons named xpButton1 to xpButton4,
    // so the helper chosen decides which one is meant.
    template <class W = QWidget> W* on4(const char* name)
    {
        auto* w = form4.findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    void clickMenu(const char* label) { QTest::mouseClick(on2(label), Qt::LeftButton); }
    void click2(const char* button) { QTest::mouseClick(on2<QPushButton>(button), Qt::LeftButton); }
    void click4(const char* button) { QTest::mouseClick(on4<QPushButton>(button), Qt::LeftButton); }

    // Replaces a control's text the way a user does: select everything, type.
    static void retype(QWidget* control, const QString& text)
    {
        // Goes through key events rather than setText, so the control's own validation sees one
        // character at a time. A refused character just doesn't appear: "1.5" typed into a spin
        // edit leaves "15".
        QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(control, Qt::Key_Backspace);
        for (QChar c : text) {
            // Qt Test names keys for ASCII only; other letters come as text.
            if (c.unicode() < 128)
                QTest::keyClick(control, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, control, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    void retype2(const char* control, const QString& text) { retype(on2(control), text); }

    QString memoText() { return on4<QPlainTextEdit>("Memo1")->toPlainText(); }
    // The text with CR LF breaks, fit to compare with joinLines(); memoText() above gives Qt's
    // view of it, with bare line feeds.
    std::string memoBytes() { return form4.TextBytes(); }
    // Built from the current exeFolder at each call. A test that changes the folder gets the new
    // path from then on.
    QString previewPath() const { return exeFolder + "/preview.html"; }

    // A panel's controls are made when it is first shown.
    void showEveryPanel();

    // The panels on screen, in the order of their numbers. The ten frames exist from the start,
    // even while their controls don't, so the lookup needs no null check. isVisible() is also
    // false while form2 itself is hidden, hence the show() in the constructor.
    std::vector<QString> visiblePanels()
    {
        std::vector<QString> shown;
        for (int i = 1; i <= 10; ++i) {
            const QString name = QStringLiteral("Panel%1").arg(i);
            if (form2.findChild<QWidget*>(name)->isVisible())
                shown.push_back(name);
        }
        return shown;
    }

    // The order of these members matters: the folder, the fake services and the dialog script are
    // made before the windows and destroyed after them, so the windows find them in place for
    // their whole life.
    QTemporaryDir root;
    QString exeFolder;
    platform::testing::FakeServices fake;
    sitekit::gui::dialogs::testing::Script dialogs;
    TForm2 form2;
    TForm4 form4;
};

// The catalogue: menu entry, panel, buttons, and the snippet the untouched
// panel gives (its controls start with the records' defaults).
struct CatalogueRow {
    const char* menuLabel;
    const char* menuCaption;
    // The entry's y position within Menuepanel1; x is 16 for all of them.
    int menuTop;
    const char* panel;
    const char* previewButton;
    const char* generateButton;
    // Builds the expected lines on demand. The builders that take a record get {}, the defaults an
    // untouched panel starts with.
    std::function<LineList()> untouchedSnippet;
};

// The rows stand in menu order from top to bottom, which isn't the order of the label numbers:
// Label6 opens Panel5 and Label5 opens Panel6. A row's index is also used as its SnippetKind, and
// todayCatalogue() runs parallel to this list, so a row can't be moved alone. The buttons follow
// the panel's number n: Preview is xpButton 2n - 1, Generate Code 2n, so Panel7 has 13 and 14.
const std::vector<CatalogueRow>& catalogue()
{
    static const std::vector<CatalogueRow> rows = {
        {"Label1", ">> Break Frames", 8, "Panel1", "xpButton1", "xpButton2", [] { return BuildBreakFrames(); }},
        {"Label2", ">> Bookmark Us!", 30, "Panel2", "xpButton3", "xpButton4", [] { return BuildBookmarkUs({}); }},
        {"Label3", ">> Email This Page", 50, "Panel3", "xpButton5", "xpButton6", [] { return BuildEmailThisPage(); }},
        {"Label4", ">> Set Homepage", 70, "Panel4", "xpButton7", "xpButton8", [] { return BuildSetHomepage({}); }},
        {"Label6", ">> Logo Branding", 90, "Panel5", "xpButton9", "xpButton10", [] { return BuildLogoBranding({}); }},
        {"Label5", ">> Frameless Popup", 110, "Panel6", "xpButton11", "xpButton12",
         [] { return BuildFramelessPopup({}); }},
        {"Label7", ">> Browser  Entry", 130, "Panel7", "xpButton13", "xpButton14",
         [] { return BuildBrowserEntry({}); }},
        {"Label8", ">> Language", 150, "Panel8", "xpButton15", "xpButton16", [] { return BuildLanguageRedirect(); }},
        {"Label9", ">> Skelby search", 170, "Panel9", "xpButton17", "xpButton18", [] { return BuildMetasearch(); }},
        {"Label10", ">> Popup Page", 190, "Panel10", "xpButton19", "xpButton20", [] { return BuildPopupPage({}); }},
    };
    return rows;
}

// Clicks through the whole menu so that the controls of all ten panels exist, then returns to
// Break Frames, the panel a fresh window shows.
void OmbriskWindows::showEveryPanel()
{
    for (const auto& row : catalogue())
        clickMenu(row.menuLabel);
    clickMenu("Label1");
}

TEST_F(OmbriskWindows, StartsWithBreakFramesShownAndTheSourceWindowHiddenAndEmpty)
{
    EXPECT_EQ(visiblePanels(), std::vector<QString>{"Panel1"});
    EXPECT_FALSE(form4.isVisible());
    EXPECT_TRUE(memoText().isEmpty());

    EXPECT_EQ(form2.windowTitle(), "Ombrisk");
    auto* heading = on2<QLabel>("Label56");
    EXPECT_EQ(heading->text(), "Ombrisk");
    EXPECT_EQ(heading->font().family(), "Arial Black");
    EXPECT_TRUE(heading->font().bold());
    EXPECT_EQ(heading->font().pixelSize(), 21);
    EXPECT_EQ(heading->palette().color(QPalette::WindowText), QColor(192, 192, 192));
    EXPECT_EQ(on2<QAbstractButton>("lblTextLink")->text(), "Visit my website");
    EXPECT_TRUE(on2<QLabel>("imgSBIMG")->pixmap().isNull());
    EXPECT_EQ(QApplication::applicationDisplayName(), "Ombrisk");

    // The header strip is wider than its place: shown unscaled, cut off at the right.
    const QPixmap header = on2<QLabel>("Image1")->pixmap();
    // The picture is 545 pixels wide and its label 537, so the last 8 columns don't show.
    EXPECT_EQ(header.size(), QSize(545, 33));
    // The build decodes the strip's JPEG for the window: its very pixels.
    const QImage decoded = exestore::decodeJpeg(
        readFile(QStringLiteral(SITEKIT_SOURCE_DIR "/snippets/gui/HeaderPicture.jpg")));
    // QImage compares formats as well as pixels, so the decoded picture is first brought to the
    // format the pixmap gives.
    EXPECT_TRUE(header.toImage() == decoded.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(on2("Image1")->geometry(), QRect(0, 0, 537, 33));
    EXPECT_FALSE(on2<QLabel>("Image1")->hasScaledContents());

    EXPECT_EQ(form2.size(), QSize(538, 382));
    // Equal minimum and maximum sizes keep the user from resizing the window, which fits with its
    // missing maximize button.
    EXPECT_EQ(form2.minimumSize(), form2.maximumSize());
    EXPECT_FALSE(form2.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form2.windowFlags() & Qt::WindowMinimizeButtonHint);

    EXPECT_EQ(form4.windowTitle(), "Source Code");
    // The position is set before the window is first shown; it is still hidden here.
    EXPECT_EQ(form4.pos(), QPoint(180, 170));
    EXPECT_LT(form4.minimumWidth(), form4.width()); // sizeable
}

// Takes the ten menu entries in turn and checks the whole chain for each: the label's look, the
// one panel it brings up, and what both buttons of that panel produce from untouched controls.
TEST_F(OmbriskWindows, EachMenuEntryShowsItsOwnPanelWhoseButtonsGiveItsSnippet)
{
    for (const auto& row : catalogue()) {
        SCOPED_TRACE(row.menuLabel);
        auto* label = on2<sitekit::gui::ClickableLabel>(row.menuLabel);
        EXPECT_EQ(label->text(), row.menuCaption);
        EXPECT_EQ(label->pos(), QPoint(16, row.menuTop));
        EXPECT_EQ(label->font().pixelSize(), 13);
        EXPECT_EQ(label->parentWidget()->objectName(), "Menuepanel1");

        clickMenu(row.menuLabel);
        // Comparing the whole list also shows that the panel of the row before has gone.
        EXPECT_EQ(visiblePanels(), std::vector<QString>{row.panel});
        auto* panel = on2(row.panel);
        EXPECT_EQ(on2<QPushButton>(row.previewButton)->parentWidget(), panel);
        EXPECT_EQ(testkit::shownCaption(on2<QPushButton>(row.previewButton)->text()), "Preview");
        EXPECT_EQ(on2<QPushButton>(row.generateButton)->parentWidget(), panel);
        EXPECT_EQ(testkit::shownCaption(on2<QPushButton>(row.generateButton)->text()), "Generate Code");

        const std::string expected = joinLines(row.untouchedSnippet());
        // The row before left the window open. Hidden first, it can be visible below only because
        // this click showed it.
        form4.hide();
        click2(row.generateButton);
        EXPECT_TRUE(form4.isVisible());
        EXPECT_EQ(memoBytes(), expected);

        click2(row.previewButton);
        EXPECT_EQ(readFile(previewPath()), expected);
        // Preview also puts the snippet into the source code window, and empties that window once
        // the page is written. The text Generate Code left there a moment ago is therefore gone.
        EXPECT_TRUE(memoText().isEmpty());
        ASSERT_FALSE(fake.browserAddresses.empty());
        EXPECT_EQ(fake.browserAddresses.back(), previewPath().toStdString());

        // The entry of the panel already shown keeps it shown.
        clickMenu(row.menuLabel);
        EXPECT_EQ(visiblePanels(), std::vector<QString>{row.panel});
    }
    // Ten previews, ten browser starts: Generate Code opened nothing, and neither did the second
    // click on the menu entry.
    EXPECT_EQ(fake.browserAddresses.size(), catalogue().size());
    EXPECT_TRUE(dialogs.boxes.empty());
}

// The version for today's browsers of each untouched panel, in menu order;
// none where the original still works.
const std::vector<std::function<LineList()>>& todayCatalogue()
{
    // Parallel to catalogue(), row by row. A nullptr entry becomes an empty std::function, which
    // tests as false; that is the case for Email This Page, Language and Skelby search.
    static const std::vector<std::function<LineList()>> versions = {
        [] { return BuildBreakFramesToday(); },
        [] { return BuildBookmarkUsToday({}); },
        nullptr,
        [] { return BuildSetHomepageToday({}); },
        [] { return BuildLogoBrandingToday({}); },
        [] { return BuildFramelessPopupToday({}); },
        [] { return BuildBrowserEntryToday({}); },
        nullptr,
        nullptr,
        [] { return BuildPopupPageToday({}); },
    };
    return versions;
}

// Every panel made at once (as the process tests' start-up report asks)
// shows none but the one shown, and each is wired as when made on showing.
TEST_F(OmbriskWindows, MakingEveryPanelNowShowsNoneOfThemAndWiresEach)
{
    // Called before any menu click, when the panels other than the first haven't been shown yet.
    form2.makeAllPages();
    EXPECT_EQ(visiblePanels(), std::vector<QString>{"Panel1"});
    for (const auto& row : catalogue()) {
        SCOPED_TRACE(row.menuLabel);
        // Looked up before the entry is clicked: the button can exist at this point only because
        // makeAllPages() made it.
        EXPECT_EQ(on2<QPushButton>(row.generateButton)->parentWidget(), on2(row.panel));
        clickMenu(row.menuLabel);
        click2(row.generateButton);
        EXPECT_EQ(memoBytes(), joinLines(row.untouchedSnippet()));
    }
}

TEST_F(OmbriskWindows, EachPanelTellsHowItsSnippetFaresTodayAndTheSwitchGivesTheVersionForToday)
{
    auto* line = on2<QLabel>("TodayLine");
    auto* today = on2<QCheckBox>("TodayVersion");
    // Asks how high the text would be when wrapped at the label's present width, so a sentence
    // that needs one row more than there is room for fails.
    auto lineFits = [&] { return line->heightForWidth(line->width()) <= line->height(); };
    // Off, on and off again: the last round shows that switching off brings the original snippets
    // and sentences back after the versions for today have been used.
    for (const bool on : {false, true, false}) {
        // The first round needs no click, as the switch starts off; the second and third click it
        // once each.
        if (on != today->isChecked()) {
            // The switch is one for every panel; it keeps its state while disabled.
            clickMenu("Label1");
            // A click on a disabled check box would do nothing. Break Frames, just chosen, has a
            // version for today, so the switch is enabled here.
            QTest::mouseClick(today, Qt::LeftButton);
            ASSERT_EQ(today->isChecked(), on);
        }
        for (size_t i = 0; i < catalogue().size(); ++i) {
            const CatalogueRow& row = catalogue()[i];
            // The row index serves as the snippet's kind, which holds as long as SnippetKind and
            // catalogue() keep the same order.
            const TodaysBrowsers& facts = FactsOf(static_cast<SnippetKind>(i));
            SCOPED_TRACE(std::string(row.menuLabel) + (on ? " switched on" : " switched off"));
            clickMenu(row.menuLabel);
            const auto& version = todayCatalogue()[i];
            // The switch can be used exactly where todayCatalogue() has a builder.
            EXPECT_EQ(today->isEnabled(), bool(version));
            // With the switch on, a snippet without a version for today keeps the sentence about
            // its original. The expected code below follows the same rule.
            const std::string said(on && version ? facts.today : facts.original);
            // In the user's language: in German every line has its translation.
            EXPECT_EQ(line->text(), QCoreApplication::translate("snippets::TodaysBrowsers", said.c_str()));
            // Compares two truth values. In German the shown line must differ from the English
            // sentence, so a forgotten translation fails; in any other language it must be that
            // sentence unchanged.
            EXPECT_EQ(line->text().toStdString() != said, QLocale().language() == QLocale::German) << said;
            EXPECT_TRUE(lineFits());

            const std::string expected = joinLines(on && version ? version() : row.untouchedSnippet());
            click2(row.generateButton);
            EXPECT_EQ(memoBytes(), expected);
            click2(row.previewButton);
            EXPECT_EQ(readFile(previewPath()), expected);
        }
    }
    EXPECT_TRUE(dialogs.boxes.empty());

    // The panel's values feed the version for today as they feed the original.
    clickMenu("Label6");
    retype2("Edit4", "Status");
    // The loop ended with the switch off, so Space turns it on. The sentence has to change at
    // once, without a trip to another panel.
    QTest::keyClick(today, Qt::Key_Space);
    EXPECT_EQ(line->text(),
              QCoreApplication::translate("snippets::TodaysBrowsers",
                                          std::string(FactsOf(SnippetKind::LogoBranding).today).c_str()));
    click2("xpButton10");
    // Just the typed status text differs from the defaults; the untouched fields must come through
    // as the record has them.
    EXPECT_EQ(memoBytes(), joinLines(BuildLogoBrandingToday({.StatusText = "Status"})));
}

// Ctrl+Page Down and Ctrl+Page Up show the next and the previous panel directly, wherever the
// focus is, and go round at both ends of the menu.
TEST_F(OmbriskWindows, ControlPageKeysStepThroughTheMenuInItsOrder)
{
    QApplication::setActiveWindow(&form2);
    on2("xpButton1")->setFocus();
    // Looks the focus up for each press, because the first step hides Panel1 and with it the
    // button that had the focus.
    auto press = [&](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key, Qt::ControlModifier); };
    // The check comes before the press: the first round sees Panel1, the tenth Panel10, and the
    // tenth press wraps round to Panel1. One Page Up from there wraps back to Panel10.
    for (const auto& row : catalogue()) {
        EXPECT_EQ(visiblePanels(), std::vector<QString>{row.panel});
        press(Qt::Key_PageDown);
    }
    EXPECT_EQ(visiblePanels(), std::vector<QString>{"Panel1"});
    press(Qt::Key_PageUp);
    EXPECT_EQ(visiblePanels(), std::vector<QString>{"Panel10"});
}

// However the panels are first shown, and so made, Tab goes to the menu (at
// its checked entry, the shown snippet's: one stop, as a group of radio
// buttons), then the shown panel's fields as they stand on screen (top to
// bottom, left to right), its Preview and Generate Code, then the link, and
// round again.
TEST_F(OmbriskWindows, TabGoesThroughTheMenuThenTheShownPanelThenTheLink)
{
    // The rows jump about the menu on purpose of the check: a panel takes its place in the Tab
    // order when it is made, and the result must not depend on which was made first. Label6 comes
    // twice, once newly made and once shown again after the others.
    const std::vector<std::pair<const char*, std::vector<const char*>>> panelStops = {
        {"Label10", {"Edit12", "Edit14", "Edit15", "Edit13", "xpButton19", "xpButton20"}},
        {"Label6", {"Edit4", "Edit5", "Edit6", "SpinEdit1", "SpinEdit2", "xpButton9", "xpButton10"}},
        {"Label2", {"Edit1", "Edit2", "xpButton3", "xpButton4"}},
        {"Label8", {"xpButton15", "xpButton16"}},
        {"Label1", {"xpButton1", "xpButton2"}},
        {"Label5", {"Edit7", "Edit8", "Edit9", "ComboBox1", "xpButton11", "xpButton12"}},
        {"Label4", {"Edit3", "xpButton7", "xpButton8"}},
        {"Label9", {"xpButton17", "xpButton18"}},
        {"Label3", {"xpButton5", "xpButton6"}},
        {"Label7", {"Edit10", "Edit11", "xpButton13", "xpButton14"}},
        {"Label6", {"Edit4", "Edit5", "Edit6", "SpinEdit1", "SpinEdit2", "xpButton9", "xpButton10"}},
    };
    QApplication::setActiveWindow(&form2);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form2));
    for (const auto& [menu, stops] : panelStops) {
        SCOPED_TRACE(menu);
        clickMenu(menu);
        // The expected route starts and ends at the menu entry. For Label10 that is the entry, six
        // stops in the panel, the switch, the link and the entry again: ten names.
        QStringList expected = {menu};
        for (const char* stop : stops)
            expected.append(stop);
        // The switch is skipped where the snippet has no version for today.
        if (on2("TodayVersion")->isEnabled())
            expected.append("TodayVersion");
        expected.append("lblTextLink");
        expected.append(menu);

        // Starting on the link, the last stop, the first Tab has to wrap round to the menu.
        on2("lblTextLink")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QStringList reached = {QApplication::focusWidget()->objectName()};
        // Stops after as many names as expected, so a Tab order that circles elsewhere fails the
        // comparison instead of looping without end.
        while (reached.size() < expected.size()) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached.push_back(QApplication::focusWidget()->objectName());
        }
        // Compared as one string, so a failure prints the whole route taken.
        EXPECT_EQ(reached.join(' ').toStdString(), expected.join(' ').toStdString());
    }
}

// The menu without a mouse: Tab reaches it, the arrow keys move among the
// entries in menu order, Return or Space shows the entry's panel.
TEST_F(OmbriskWindows, TheMenuIsUsedFromTheKeyboard)
{
    QApplication::setActiveWindow(&form2);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form2));
    on2("xpButton1")->setFocus();
    // At most 40 Tabs, so that a menu Tab can't reach fails at the assertion below and doesn't
    // hang the test.
    for (int i = 0; i < 40 && QApplication::focusWidget() != on2("Label1"); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), on2("Label1"));

    bool space = false;
    for (const auto& row : catalogue()) {
        SCOPED_TRACE(row.menuLabel);
        EXPECT_EQ(QApplication::focusWidget(), on2(row.menuLabel))
            << QApplication::focusWidget()->objectName().toStdString();
        // Flips the flag and then picks the key: Space for Label1, Return for Label2, and so on in
        // turn, so both keys are tried without going through the menu twice.
        QTest::keyClick(QApplication::focusWidget(), (space = !space) ? Qt::Key_Space : Qt::Key_Return);
        EXPECT_EQ(visiblePanels(), std::vector<QString>{row.panel});
        // Moves the focus to the next entry for the next round. After the last row there is no
        // next one, and the focus stays instead of wrapping as Ctrl+Page Down does.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    }
    EXPECT_EQ(QApplication::focusWidget(), on2("Label10")); // the last entry stays
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), on2("Label9"));
    EXPECT_EQ(visiblePanels(), std::vector<QString>{"Panel10"}); // moving the focus chooses nothing
    // The menu is one Tab stop: Tab leaves it, and comes back at the entry shown.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), on2("lblTextLink"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), on2("Label10"));

    // The link is the same widget as Pelmora's.
    EXPECT_NE(form2.findChild<sitekit::gui::LinkLabel*>("lblTextLink"), nullptr);
}

// A screen reader is given every control by its label on screen, and the
// menu as one group of radio buttons of which the shown snippet's entry is checked
// (and drawn marked, apart from the focus).
TEST_F(OmbriskWindows, ScreenReadersGetEachControlByItsLabelAndTheShownSnippetAsChecked)
{
    // Each field and the label beside it.
    const std::vector<std::pair<const char*, const char*>> named = {
        {"Edit1", "Label14"},     {"Edit2", "Label15"},  {"Edit3", "Label22"},     {"Edit4", "Label26"},
        {"SpinEdit1", "Label28"}, {"Edit7", "Label34"},  {"ComboBox1", "Label37"}, {"Edit11", "Label42"},
        {"Edit13", "Label53"},    {"Edit15", "Label55"},
    };
    QApplication::setActiveWindow(&form2);
    for (const auto& row : catalogue()) {
        SCOPED_TRACE(row.menuLabel);
        clickMenu(row.menuLabel);
        // Run once per panel, as the controls a screen reader meets change with the panel shown.
        testkit::expectNamedControlsWithUniqueNames(form2);
        // Looks at all ten entries for each panel shown, which proves that the newly shown one is
        // checked and that the one before has lost its mark.
        for (const auto& entry : catalogue()) {
            QAccessibleInterface* item = QAccessible::queryAccessibleInterface(on2(entry.menuLabel));
            EXPECT_EQ(item->role(), QAccessible::RadioButton);
            EXPECT_TRUE(item->state().checkable);
            // Compares the pointers, not the letters. That works because both rows come from the
            // same static list.
            EXPECT_EQ(item->state().checked, entry.menuLabel == row.menuLabel) << entry.menuLabel;
            EXPECT_EQ(item->state().selected, entry.menuLabel == row.menuLabel) << entry.menuLabel;
            EXPECT_EQ(item->text(QAccessible::Name), on2<QAbstractButton>(entry.menuLabel)->text());
        }
    }
    for (const auto& [field, label] : named) {
        // The loop above has shown, and so made, every panel; the fields can be asked for their
        // names although most are hidden now.
        EXPECT_EQ(testkit::accessibleName(*on2(field)), testkit::shownCaption(on2<QLabel>(label)->text())) << field;
        // Needed beside the comparison: a field without a name and a label without a text would
        // count as equal.
        EXPECT_FALSE(testkit::accessibleName(*on2(field)).isEmpty()) << field;
    }

    // Stepping with the keys checks the entry shown, wherever the focus is.
    clickMenu("Label1");
    // The click left the focus on Label1. The key moves the check mark to Label2 while the focus
    // stays, which gives one entry that is checked and another that is focused to compare below.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_TRUE(on2<QAbstractButton>("Label2")->isChecked());
    EXPECT_FALSE(on2<QAbstractButton>("Label1")->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), on2("Label1"));
    // Drawn apart: the checked entry on the selection colour, the focused
    // one on the window's.
    const QImage drawn = form2.grab().toImage();
    const QColor highlight = form2.palette().color(QPalette::Highlight);
    auto background = [&](const char* entry) {
        QWidget* w = on2(entry);
        // A point near the entry's top right corner, where its background shows rather than its
        // caption. It is mapped to the window's coordinates because the picture is of the whole
        // window.
        return drawn.pixelColor(w->mapTo(&form2, QPoint(w->width() - 2, 1)));
    };
    EXPECT_EQ(background("Label2"), highlight);
    EXPECT_NE(background("Label1"), highlight);

    form4.show();
    testkit::expectNamedControlsWithUniqueNames(form4);
}

// Return on a focused button presses it, as Space does; Escape closes the
// source code window.
TEST_F(OmbriskWindows, ReturnPressesTheFocusedButtonAndEscapeClosesTheSourceWindow)
{
    QApplication::setActiveWindow(&form2);
    clickMenu("Label4");
    on2("xpButton8")->setFocus();
    QTest::keyClick(on2("xpButton8"), Qt::Key_Return);
    // Waits up to two seconds with events running, since the press may take effect only after the
    // key event has returned.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form4.isVisible(); }, 2000));
    EXPECT_EQ(memoBytes(), joinLines(BuildSetHomepage({})));

    QApplication::setActiveWindow(&form4);
    on4("Memo1")->setFocus();
    QTest::keyClick(on4("Memo1"), Qt::Key_Escape);
    // Escape hides the source code window alone; the main window stays.
    EXPECT_FALSE(form4.isVisible());
    EXPECT_TRUE(form2.isVisible());
}

TEST_F(OmbriskWindows, PanelsCarryTheirTitlesNotesAndDescriptionsExactly)
{
    // The object names of a panel's three labels, each with its expected text, and the two
    // measures that differ between panels: the x position of the browser note and the height of
    // the description.
    struct Texts {
        const char* panel;
        const char* title;
        const char* titleText;
        const char* support;
        const char* supportText;
        int supportLeft;
        const char* description;
        int descriptionHeight;
        const char* descriptionText;
    };
    // The texts are compared to the letter. Leading and trailing blanks, as in " Bookmark Us!",
    // and the odd wording are part of what is expected.
    const Texts rows[] = {
        {"Panel1", "Label77", "Break Frames", "Label78", "All Browsers", 288, "Label79", 49,
         "If a visitor comes to your site and is looking through frames, this script will automatically make "
         "the page 'break out' of frames."},
        {"Panel2", "Label11", " Bookmark Us!", "Label12", "Internet Explorer Only", 248, "Label13", 65,
         " Allow your visitors to click one text link to quickly and easily add your site to their "
         "\"Favorites.\" (Netscape Users won't get any errors, but instead see a message reminding them to "
         "bookmark) "},
        {"Panel3", "Label16", "Email This Page", "Label17", "All Browsers", 288, "Label18", 65,
         "Allow your visitors to email the current page to a friend. They just enter a friend's name and email "
         "address. It will send them a link to the current web page address in an email message signed by "
         "you. Perfect!"},
        {"Panel4", "Label19", "Set Homepage Link", "Label20", "All Browsers", 288, "Label21", 57,
         "Allow the visitor to set your site as their homepage with a link. This works best in Internet "
         "Explorer, but also displays the appropriate information based on browser type. "},
        {"Panel5", "Label23", "Logo Branding", "Label24", "All Browsers", 288, "Label25", 57,
         "Have you seen the floating logo on Geocities sites? How would you like to have your own logo "
         "floating in the corner of your site? This script does just that! Awesome! "},
        {"Panel6", "Label31", "Frameless Popup", "Label32", "All Browsers", 288, "Label33", 81,
         "(IE4+) Launches a popup window without the Windows frame or titlebar. In other browsers, it launches "
         "a standard popup window. Position, width, and height are settable. Automatic closing of the window "
         "on leaving the page may also be optionally set. ! "},
        {"Panel7", "Label38", " Browser-Specific Entry", "Label39", "All Browsers", 288, "Label40", 65,
         "If you maintain a different page for Microsoft Internet Explorer and another for Netscape browsers, "
         "you should use this script. Quite simply, it sends the right browser to the right browser-optimized "
         "page."},
        {"Panel8", "Label43", "Language", "Label44", "Newer Browsers", 272, "Label45", 113,
         "Redirects a user to the page based on their language. For example, English language user browsers, "
         "which report the language as 'en' in most cases, can be redirected to an English page, while "
         "Spanish language user browser, which report the language as 'es' in most cases, can be sent to a "
         "separate Spanish page. You will have to modify source to setup where they are redirect to."},
        {"Panel9", "Label46", "Skelby Search", "Label47", "All Browsers", 288, "Label48", 97,
         "This search form gives you the possibility to search the 42 most popular search engines and "
         "directories. The form is transparent, so you can paste it right on your Web site to fit your design "
         "... and it is only one line! Having this on your page gives me people a reason to set as there "
         "homepage! "},
        {"Panel10", "Label49", "Popup Page", "Label50", "All Browsers", 288, "Label51", 33,
         "Once your page loads, after X (define below) seconds pass a pop-up window will open."},
    };
    // The labels belong to the controls a panel gets when it is first shown, so they can't be
    // looked up before this.
    showEveryPanel();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.panel);
        auto* panel = on2(row.panel);
        auto* title = on2<QLabel>(row.title);
        auto* support = on2<QLabel>(row.support);
        auto* description = on2<QLabel>(row.description);
        for (QWidget* w :
             {static_cast<QWidget*>(title), static_cast<QWidget*>(support), static_cast<QWidget*>(description)})
            EXPECT_EQ(w->parentWidget(), panel);
        EXPECT_EQ(title->text(), row.titleText);
        EXPECT_EQ(title->pos(), QPoint(8, 8));
        EXPECT_TRUE(title->font().bold());
        EXPECT_EQ(title->font().pixelSize(), 13);
        EXPECT_EQ(support->text(), row.supportText);
        EXPECT_EQ(support->pos(), QPoint(row.supportLeft, 10));
        EXPECT_TRUE(support->font().underline());
        EXPECT_EQ(support->font().pixelSize(), 11);
        EXPECT_EQ(description->text(), row.descriptionText);
        // Left, top and width are the same on all ten panels; the height alone comes from the row.
        EXPECT_EQ(description->geometry(), QRect(16, 32, 345, row.descriptionHeight));
        EXPECT_TRUE(description->wordWrap());
        EXPECT_EQ(description->font().pixelSize(), 13);
    }
}

// Every text of both windows is whole on screen: single-line labels are wide
// and high enough, word-wrapped ones high enough at their width, captions stop
// short of the control they name, and button captions fit their buttons.
TEST_F(OmbriskWindows, NoTextIsCutOff)
{
    showEveryPanel();
    form4.show();
    for (QWidget* window : {static_cast<QWidget*>(&form2), static_cast<QWidget*>(&form4)}) {
        for (auto* label : window->findChildren<QLabel*>()) {
            // Picture labels such as Image1 have no text to measure.
            if (label->text().isEmpty())
                continue;
            SCOPED_TRACE(label->objectName().toStdString());
            // Lets the style apply its font first; measured earlier, the widths could be those of
            // another font.
            label->ensurePolished();
            const QFontMetrics metrics(label->font());
            const QRect room = label->contentsRect();
            // Where the text lies: the whole width of a wrapped label, the
            // text's own width of a single line (left-aligned or centred).
            QRect inked = label->geometry();
            if (label->wordWrap()) {
                EXPECT_LE(label->heightForWidth(label->width()), label->height());
                // A wrapped text may need less height than its label has, and a control below it
                // may reach into that spare part. The area is therefore cut to the height the text
                // takes.
                inked.setHeight(label->heightForWidth(label->width()));
            } else {
                const int textWidth = metrics.horizontalAdvance(label->text());
                EXPECT_LE(textWidth, room.width());
                EXPECT_LE(metrics.height(), room.height());
                // A left-aligned line counts with its own width. A label 100 wide with a text of
                // 60 may reach 20 under a field beside it without anything looking wrong. A
                // centred text stays with the label's full width, as it doesn't start at the left
                // edge.
                if (!(label->alignment() & Qt::AlignHCenter))
                    inked.setWidth(textWidth);
            }
            // Direct children of the same parent share one coordinate system, so their geometry
            // can be compared as it stands. Other labels and menu entries are left out of the
            // comparison.
            for (auto* sibling : label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (sibling != label && !qobject_cast<QLabel*>(sibling)
                    && !qobject_cast<sitekit::gui::ClickableLabel*>(sibling)) {
                    EXPECT_FALSE(inked.intersects(sibling->geometry()))
                        << "overlaps " << sibling->objectName().toStdString();
                }
            }
        }
        for (auto* entry : window->findChildren<sitekit::gui::ClickableLabel*>()) {
            SCOPED_TRACE(entry->objectName().toStdString());
            // What the entry draws must be its whole text, not a shortened one.
            EXPECT_EQ(entry->shownText(), entry->text());
            EXPECT_LE(entry->fontMetrics().height(), entry->contentsRect().height());
        }
        for (auto* button : window->findChildren<QPushButton*>()) {
            SCOPED_TRACE(button->objectName().toStdString());
            button->ensurePolished();
            const QFontMetrics metrics(button->font());
            // Leaves at least 8 pixels of the button's width beside the caption, which is measured
            // as it appears on screen.
            EXPECT_LE(metrics.horizontalAdvance(testkit::shownCaption(button->text())) + 8, button->width());
            EXPECT_EQ(button->font().pixelSize(), 11);
        }
    }
    // The combo box is narrow: its longer item must still fit its text field.
    auto* combo = on2<QComboBox>("ComboBox1");
    combo->ensurePolished();
    EXPECT_LE(QFontMetrics(combo->font()).horizontalAdvance("false"), combo->lineEdit()->width());
}

TEST_F(OmbriskWindows, TabOrderFollowsTheScreenInsideThePanels)
{
    const std::vector<std::pair<const char*, std::vector<const char*>>> chains = {
        {"Label6", {"Edit4", "Edit5", "Edit6", "SpinEdit1", "SpinEdit2", "xpButton9", "xpButton10"}},
        {"Label5", {"Edit7", "Edit8", "Edit9", "ComboBox1", "xpButton11", "xpButton12"}},
        {"Label10", {"Edit12", "Edit14", "Edit15", "Edit13", "xpButton19", "xpButton20"}},
    };
    QApplication::setActiveWindow(&form2);
    for (const auto& [menu, chain] : chains) {
        SCOPED_TRACE(menu);
        clickMenu(menu);
        // Starts on the first field, so the loop begins with the second name and presses Tab once
        // for each.
        on2(chain.front())->setFocus();
        for (size_t i = 1; i < chain.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* expected = on2(chain[i]);
            QWidget* focused = QApplication::focusWidget();
            // The focus may be on a part inside the expected control, such as a combo box's line
            // edit, which counts as reaching it.
            EXPECT_TRUE(focused == expected || expected->isAncestorOf(focused))
                << chain[i] << " expected, focus on " << (focused ? focused->objectName().toStdString() : "none");
        }
    }

    form4.show();
    QApplication::setActiveWindow(&form4);
    on4("Memo1")->setFocus();
    // These are the source code window's own buttons, found with on4(); the main window has four
    // with the same names.
    for (const char* next : {"xpButton1", "xpButton2", "xpButton3", "xpButton4"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), on4(next)) << next;
    }
}

// Fills in controls on three panels, wanders between them and checks that each panel keeps what
// was typed and that the next snippet, generated or previewed, is built from it.
TEST_F(OmbriskWindows, ValuesStayAcrossPanelSwitchesAndFeedTheNextSnippet)
{
    clickMenu("Label2");
    retype2("Edit1", "https://mine.example.org");
    // Blanks at both ends, a letter outside ASCII, quotes and tags: the builder must be given the
    // text exactly as typed, without trimming.
    retype2("Edit2", "  Café \"and\" <b>tags</b> ");
    clickMenu("Label5");
    // An emptied field counts as an empty width, not as a return to the default.
    retype2("Edit8", "");
    auto* combo = on2<QComboBox>("ComboBox1");
    QTest::keyClick(combo, Qt::Key_Down); // picks "false" from the list
    clickMenu("Label6");
    retype2("Edit4", "Status");
    clickMenu("Label10");
    clickMenu("Label2");

    EXPECT_EQ(on2<QLineEdit>("Edit1")->text(), "https://mine.example.org");
    click2("xpButton4");
    EXPECT_EQ(
        memoBytes(),
        joinLines(BuildBookmarkUs({.Url = "https://mine.example.org", .SiteName = "  Café \"and\" <b>tags</b> "})));

    clickMenu("Label5");
    EXPECT_EQ(combo->currentText(), "false");
    click2("xpButton11");
    // Preview reads the panel's controls just as Generate Code does: here the emptied width and
    // the picked "false".
    EXPECT_EQ(readFile(previewPath()), joinLines(BuildFramelessPopup({.Width = "", .AutoClose = "false"})));

    clickMenu("Label6");
    click2("xpButton10");
    EXPECT_EQ(memoBytes(), joinLines(BuildLogoBranding({.StatusText = "Status"})));

    // A typed combo text counts as well as a picked one.
    clickMenu("Label5");
    // The combo box can be edited, so a value that isn't in its list is passed on too.
    retype(combo, "maybe");
    click2("xpButton12");
    EXPECT_EQ(memoBytes(), joinLines(BuildFramelessPopup({.Width = "", .AutoClose = "maybe"})));
}

TEST_F(OmbriskWindows, GenerateCodeReplacesTheTextAndShowsTheWindowAgainAfterClose)
{
    click2("xpButton2");
    clickMenu("Label3");
    click2("xpButton6");
    // The whole text is compared, so nothing of the Break Frames snippet generated first may be
    // left in front of or behind the new one.
    EXPECT_EQ(memoBytes(), joinLines(BuildEmailThisPage()));

    click4("xpButton4");
    EXPECT_FALSE(form4.isVisible());
    EXPECT_EQ(memoBytes(), joinLines(BuildEmailThisPage())); // Close keeps the text

    clickMenu("Label8");
    click2("xpButton16");
    EXPECT_TRUE(form4.isVisible());
    EXPECT_EQ(memoBytes(), joinLines(BuildLanguageRedirect()));

    // The close box hides the window too.
    form4.close();
    EXPECT_FALSE(form4.isVisible());
    // After closing, the same window must come back on the next click, so closing may hide it but
    // not use it up.
    click2("xpButton16");
    EXPECT_TRUE(form4.isVisible());
}

TEST_F(OmbriskWindows, PreviewWithTheSourceWindowOpenLeavesItOpenAndEmpty)
{
    clickMenu("Label2");
    click2("xpButton4");
    ASSERT_TRUE(form4.isVisible());

    clickMenu("Label7");
    click2("xpButton13");
    EXPECT_TRUE(form4.isVisible());
    // Preview clears the text Generate Code put there, yet leaves the window itself as it was:
    // open if it was open.
    EXPECT_TRUE(memoText().isEmpty());
    const std::string file = readFile(previewPath());
    EXPECT_EQ(file, joinLines(BuildBrowserEntry({})));
    ASSERT_GE(file.size(), 2u);
    EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
    // Each line feed needs its carriage return; a break written as a bare line feed would make the
    // two counts differ.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), std::count(file.begin(), file.end(), '\r'));

    // A second preview replaces the first file.
    clickMenu("Label9");
    click2("xpButton17");
    // Comparing the whole file shows that nothing of the earlier page remains after the new one.
    EXPECT_EQ(readFile(previewPath()), joinLines(BuildMetasearch()));
    EXPECT_EQ(fake.browserAddresses,
              (std::vector<std::string>{previewPath().toStdString(), previewPath().toStdString()}));
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(OmbriskWindows, PreviewFolderWithBlanksGoesToTheBrowserAsOneArgument)
{
    // Set after the windows were made. The preview still goes there, because the program's folder
    // is asked for when the button is pressed.
    exeFolder = root.path() + "/My Programs/Om brisk";
    QDir().mkpath(exeFolder);
    click2("xpButton1");
    // One entry with the blanks as they are: the path is neither split at them nor put in quotes.
    EXPECT_EQ(fake.browserAddresses, std::vector<std::string>{(exeFolder + "/preview.html").toStdString()});
    EXPECT_EQ(readFile(exeFolder + "/preview.html"), joinLines(BuildBreakFrames()));
}

// An installed program's folder belongs to root: the preview page goes to the
// user's cache folder and the save dialog starts in the home folder.
TEST_F(OmbriskWindows, WhereTheUserMayNotWriteBesideTheProgramFilesGoToTheUsersFolders)
{
    const QString home = root.path() + "/home";
    QDir().mkpath(home);
    testkit::ScopedEnvironment env;
    env.set("HOME", home.toStdString());
    env.set("XDG_CACHE_HOME", (home + "/cache").toStdString());
    // Restores the working directory at the end of the test, which the next line changes for the
    // whole process.
    const testkit::KeepCurrentDirectory keepCurrent;
    QDir::setCurrent(exeFolder);
    // The folder is in fact writable; the fake answer alone makes it look like root's. The home
    // folder lies beside it under the same root, so it isn't refused.
    fake.onMayWrite = [this](const std::string& path) { return !QString::fromStdString(path).startsWith(exeFolder); };

    click2("xpButton1");
    // The test made just the home folder. The cache folder and its ombrisk folder have to be
    // created on the way to writing the page.
    const QString preview = home + "/cache/ombrisk/preview.html";
    EXPECT_EQ(fake.browserAddresses, std::vector<std::string>{preview.toStdString()});
    EXPECT_EQ(readFile(preview), joinLines(BuildBreakFrames()));
    EXPECT_FALSE(QFile::exists(previewPath()));

    // A bare name typed into the dialog lands in the folder it opened in.
    click2("xpButton2");
    dialogs.nextSaveFileName(QStringLiteral("frames.html"));
    click4("xpButton3");
    // The working directory is the program's folder, where the user may not write. The bare name
    // must end up in the home folder instead.
    EXPECT_EQ(readFile(home + "/frames.html"), joinLines(BuildBreakFrames()));
    EXPECT_TRUE(dialogs.boxes.empty());
}

// No browser can be started: the page is written all the same, and one box
// says why nothing opened and what to install or set.
TEST_F(OmbriskWindows, PreviewWithoutABrowserSaysWhatToInstall)
{
    fake.browserStarts = false;
    testkit::ScopedEnvironment env;
    const QString page = previewPath();
    const struct {
        // std::nullopt unsets the variable, which leads to the message about xdg-open. A value
        // leads to the message about BROWSER, which names the first program of the colon-separated
        // list: "/nowhere/firefox" out of "/nowhere/firefox:chromium".
        std::optional<std::string> browser;
        QString text;
    } cases[] = {
        {std::nullopt,
         "No browser could be started to show \"" + page
             + "\": that needs the program xdg-open. Install the package xdg-utils and a web browser, "
               "or set the environment variable BROWSER to your browser's program."},
        {"/nowhere/firefox:chromium",
         "No browser could be started to show \"" + page
             + "\": the program \"/nowhere/firefox\" that the environment variable BROWSER names does not start. "
               "Set BROWSER to your browser's program, or unset it to use xdg-open (package xdg-utils)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.browser.value_or("(unset)"));
        env.set("BROWSER", c.browser);
        // Drops the box of the case before, so that the count of one below speaks for this click
        // alone.
        dialogs.boxes.clear();
        click2("xpButton1");
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].title, "Ombrisk");
        EXPECT_EQ(dialogs.boxes[0].text, c.text);
        EXPECT_EQ(readFile(page), joinLines(BuildBreakFrames()));
    }
    // An address whose browser didn't start isn't recorded as opened.
    EXPECT_TRUE(fake.browserAddresses.empty());
}

TEST_F(OmbriskWindows, PreviewFileThatCannotBeWrittenIsReportedAndNothingElseHappens)
{
    // A plain file stands where the path needs a folder. Creating anything below it fails with
    // "Not a directory" whatever rights the user running the tests has.
    writeFile(root.path() + "/plain", "a file, not a folder");
    exeFolder = root.path() + "/plain";
    // The folder looks writable, so the page goes beside the program; the
    // write itself fails.
    fake.onMayWrite = [](const std::string&) { return true; };
    clickMenu("Label4");
    click2("xpButton7");

    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Ombrisk");
    EXPECT_EQ(dialogs.boxes[0].text, "Cannot create file \"" + root.path() + "/plain/preview.html\". Not a directory.");
    // The source code window is emptied only after the page has been written. When the write
    // fails, the snippet stays in it and the browser isn't started.
    EXPECT_EQ(memoBytes(), joinLines(BuildSetHomepage({})));
    EXPECT_TRUE(fake.browserAddresses.empty());
    EXPECT_FALSE(form4.isVisible());

    // The window goes on working.
    click2("xpButton8");
    EXPECT_TRUE(form4.isVisible());
}

TEST_F(OmbriskWindows, SaveToFileWritesTheTextAsTheBoxHoldsIt)
{
    const QString folder = root.path() + "/saved";
    QDir().mkpath(folder);
    clickMenu("Label10");
    click2("xpButton20");
    const std::string snippet = joinLines(BuildPopupPage({}));

    // No extension: ".html" is added. The dialog starts with no name.
    dialogs.nextSaveFileName(folder + "/popup");
    click4("xpButton3");
    ASSERT_EQ(dialogs.saveDialogs.size(), 1u);
    const auto& options = dialogs.saveDialogs[0];
    EXPECT_TRUE(options.proposedPath.isEmpty());
    ASSERT_EQ(options.filters.size(), 2u);
    EXPECT_EQ(options.filters[0].display, "Html (*.html)");
    EXPECT_EQ(options.filters[0].pattern, "*.html");
    EXPECT_EQ(options.filters[1].display, "Text (*.txt)");
    EXPECT_EQ(options.filters[1].pattern, "*.txt");
    // Goes with the first filter; the save below with the second filter must still end in ".txt".
    EXPECT_EQ(options.defaultSuffix, "html");
    EXPECT_EQ(readFile(folder + "/popup.html"), snippet);
    // With the second entry chosen, ".txt".
    dialogs.nextSaveFileName(folder + "/notes", 1);
    click4("xpButton3");
    EXPECT_EQ(readFile(folder + "/notes.txt"), snippet);

    // With an extension, over an existing longer file, without a question;
    // the dialog proposes the last name chosen.
    writeFile(folder + "/popup.txt", QByteArray(5000, 'x'));
    dialogs.nextSaveFileName(folder + "/popup.txt");
    click4("xpButton3");
    // The third dialog, index 2, proposes the full path saved last, with the ".txt" that was added
    // and not the bare "notes" that was typed.
    EXPECT_EQ(dialogs.saveDialogs[2].proposedPath, folder + "/notes.txt");
    EXPECT_EQ(readFile(folder + "/popup.txt"), snippet);

    // What the user typed is saved as typed: a last line without Enter has no break.
    auto* memo = on4<QPlainTextEdit>("Memo1");
    // The snippet ends with a line break, so the cursor lands on an empty last line and the typed
    // comment becomes a line of its own.
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, "<!-- mine -->");
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "tail");
    dialogs.nextSaveFileName(folder + "/edited.html");
    click4("xpButton3");
    // Return becomes CR LF in the file like the snippet's own breaks, and nothing is added after
    // "tail".
    EXPECT_EQ(readFile(folder + "/edited.html"), snippet + "<!-- mine -->\r\ntail");

    // Cancel writes nothing.
    const size_t written = fake.written.size();
    dialogs.nextSaveFileName(std::nullopt);
    click4("xpButton3");
    EXPECT_EQ(fake.written.size(), written);
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(OmbriskWindows, SaveToFileThatCannotBeWrittenIsReported)
{
    click2("xpButton2");
    writeFile(root.path() + "/plain", "a file, not a folder");
    // The same obstacle as in the preview test: a plain file used as a folder, so the write fails
    // whoever runs the tests.
    dialogs.nextSaveFileName(root.path() + "/plain/snippet.html");
    click4("xpButton3");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Ombrisk");
    EXPECT_EQ(dialogs.boxes[0].text, "Cannot create file \"" + root.path() + "/plain/snippet.html\". Not a directory.");
    // A failed save costs the user nothing: the text is still in the box and the window still open
    // for another try.
    EXPECT_EQ(memoBytes(), joinLines(BuildBreakFrames()));
    EXPECT_TRUE(form4.isVisible());
}

TEST_F(OmbriskWindows, CopyTakesTheSelectionOnly)
{
    click2("xpButton2");
    QClipboard* clipboard = QApplication::clipboard();
    // A known text to tell "left alone" from "emptied": copying without a selection must do
    // neither more nor less than nothing.
    clipboard->setText("before");

    click4("xpButton2"); // nothing selected
    EXPECT_EQ(clipboard->text(), "before");

    QApplication::setActiveWindow(&form4);
    // Selects the whole text and moves the focus to the box, so the selection can be seen and the
    // keys below work on it.
    click4("xpButton1");
    auto* memo = on4<QPlainTextEdit>("Memo1");
    EXPECT_TRUE(memo->hasFocus());
    click4("xpButton2");
    EXPECT_EQ(clipboard->text().toStdString(), joinLines(BuildBreakFrames()));
    // Qt's own copy from a text box would offer HTML as well. Plain text alone means that a paste
    // into an editor that takes HTML gets the source as written.
    EXPECT_EQ(clipboard->mimeData()->formats(), QStringList{"text/plain"});

    // A selection of the first line and its break, made with the keyboard.
    memo->moveCursor(QTextCursor::Start);
    // Shift+Down from the very start selects up to the start of line two: the first line with its
    // break, which must arrive as CR LF.
    QTest::keyClick(memo, Qt::Key_Down, Qt::ShiftModifier);
    click4("xpButton2");
    EXPECT_EQ(clipboard->text().toStdString(), BuildBreakFrames().front() + "\r\n");

    // Ctrl+C in the box copies the same way.
    clipboard->clear();
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->mimeData()->formats(), QStringList{"text/plain"});
    EXPECT_EQ(clipboard->text().toStdString(), BuildBreakFrames().front() + "\r\n");
}

// Checks the spin edits in three ways: what typing leaves in the box and how the snippet reads it,
// what a paste does, and how steps behave at both ends of the signed 32-bit range.
TEST_F(OmbriskWindows, SpinEditsReadWholeNumbersAndAnythingElseAsZero)
{
    clickMenu("Label6");
    auto* width = on2<WholeNumberSpinEdit>("SpinEdit1");
    auto* height = on2<WholeNumberSpinEdit>("SpinEdit2");
    EXPECT_EQ(width->text(), "235");
    EXPECT_EQ(height->text(), "19");

    struct Reading {
        const char* typed;
        const char* shown; // what typing leaves in the box
        int32_t value;
    };
    // INT32_MAX and INT32_MIN still read as themselves; 2147483648, one more than the largest,
    // reads as 0 and doesn't wrap to a negative number. Refused keys drop out one at a time:
    // "12a-3 " loses the letter, the minus that isn't in front and the blank, and leaves 123.
    const Reading readings[] = {
        {"-5", "-5", -5},
        {"007", "007", 7},
        {"2147483647", "2147483647", INT32_MAX},
        {"-2147483648", "-2147483648", INT32_MIN},
        {"2147483648", "2147483648", 0},
        {"99999999999999999999", "99999999999999999999", 0},
        {"", "", 0},
        {"-", "-", 0},
        {"1.5", "15", 15},
        {"12a-3 ", "123", 123},
        {"+4", "4", 4},
    };
    for (const auto& reading : readings) {
        SCOPED_TRACE(reading.typed);
        retype(width, reading.typed);
        EXPECT_EQ(width->text(), reading.shown);
        click2("xpButton10");
        // Read through the snippet, not from the control, so this also covers the way from the box
        // to the builder. The height keeps its default throughout.
        EXPECT_EQ(memoBytes(), joinLines(BuildLogoBranding({.Width = reading.value})));
    }

    // Pasting what is no number is refused as a whole.
    retype(height, "8");
    QApplication::clipboard()->setText("1.5");
    QTest::keyClick(height, Qt::Key_V, Qt::ControlModifier);
    // Typing "1.5" lost just the point, but a paste is judged as one piece: with the point in it
    // nothing is taken, not even the digits.
    EXPECT_EQ(height->text(), "8");

    // Steps of 1 from what the text reads as, stopping at the ends of the range.
    retype(height, "");
    // An empty box reads as 0, so one step down gives -1.
    QTest::keyClick(height, Qt::Key_Down);
    EXPECT_EQ(height->text(), "-1");
    retype(height, "2147483646");
    // The first step reaches 2147483647, the second stays there.
    QTest::keyClick(height, Qt::Key_Up);
    QTest::keyClick(height, Qt::Key_Up);
    EXPECT_EQ(height->text(), "2147483647");
    retype(height, "abc");
    EXPECT_EQ(height->text(), "");
    retype(height, "-2147483648");
    QTest::keyClick(height, Qt::Key_Down);
    EXPECT_EQ(height->text(), "-2147483648");
    click2("xpButton10");
    // The width of 4 is what the last reading, "+4", left in the other box.
    EXPECT_EQ(memoBytes(), joinLines(BuildLogoBranding({.Width = 4, .Height = INT32_MIN})));
}

// Finds the windows of one class among the top-level ones, hidden ones included. The tests below
// need it because RunProgram() makes its windows itself and doesn't hand them out.
template <class Window> std::vector<Window*> topLevelWindows()
{
    std::vector<Window*> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<Window*>(w))
            found.push_back(window);
    }
    return found;
}

// The whole program as main() runs it: the source code window is made for
// the first snippet and kept for the next; closing the main window while it
// is open ends the event loop.
TEST(OmbriskProgram, ClosingTheMainWindowEndsTheProgramWithTheSourceWindowOpen)
{
    platform::testing::FakeServices fake;
    bool checked = false;
    // RunProgram() returns only when the program ends, so the checks are queued beforehand and run
    // as soon as its event loop turns.
    QTimer::singleShot(0, [&] {
        const auto forms2 = topLevelWindows<TForm2>();
        // A failed ASSERT leaves just this lambda, not the test. Neither checked nor close() is
        // reached then, and the guard below ends the loop.
        ASSERT_EQ(forms2.size(), 1u);
        TForm2* form2 = forms2.front();
        EXPECT_TRUE(form2->isVisible());
        EXPECT_TRUE(form2->findChild<QWidget*>("Panel1")->isVisible());
        // Starting the program alone must not make the source code window.
        EXPECT_TRUE(topLevelWindows<TForm4>().empty());

        QTest::mouseClick(form2->findChild<QPushButton*>("xpButton2"), Qt::LeftButton);
        const auto forms4 = topLevelWindows<TForm4>();
        ASSERT_EQ(forms4.size(), 1u);
        EXPECT_TRUE(forms4.front()->isVisible());
        EXPECT_EQ(forms4.front()->TextBytes(), joinLines(BuildBreakFrames()));
        forms4.front()->hide();
        QTest::mouseClick(form2->findChild<QPushButton*>("xpButton2"), Qt::LeftButton);
        // The same pointer as before: the hidden window is shown again, not replaced by a second
        // one.
        EXPECT_EQ(topLevelWindows<TForm4>(), forms4);
        EXPECT_TRUE(forms4.front()->isVisible());
        checked = true;
        form2->close();
    });
    // Should the program not end, this ends the loop with a status of its own.
    QTimer guard;
    guard.setSingleShot(true);
    // 99 differs from the 0 expected below, so a program that had to be stopped after ten seconds
    // can't pass for one that ended by itself.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(10000);

    EXPECT_EQ(RunProgram(), 0);
    // Shows that the lambda ran to its end; an exit status of 0 alone would also fit a program
    // that ended before its windows were looked at.
    EXPECT_TRUE(checked);
}

TEST(OmbriskProgram, AQuitRequestEndsTheProgramBeforeAnyWindowShows)
{
    platform::testing::FakeServices fake;
    // Set before the start, so RunProgram() meets the request before its event loop begins.
    fake.quit = true;
    bool loopRan = false;
    // Can fire only if events are processed, which makes it a witness that the loop was not
    // entered.
    QTimer::singleShot(0, [&] { loopRan = true; });
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_FALSE(loopRan);
    QCoreApplication::processEvents(); // let the timer go, for the tests after this one
}

} // namespace
