// SPDX-License-Identifier: MIT
// The main window driven as a user drives it: the start state, the build
// flow with each way it can end, Reset, the radio buttons, Copy and Quit.

#include "PelmoraWindows.h"

#include "contactform/core/SettingsFields.h"
#include "contactform/gui/FieldControls.h"
#include "contactform/gui/MailServerDialog.h"
#include "contactform/gui/MoreDeliveryDialog.h"
#include "contactform/gui/SpamGuardDialog.h"
#include "gui/LinkLabel.h"
#include "gui/ProgramIcon.h"
#include "text/LineList.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>

#include <map>
#include <memory>
#include <stdexcept>

using namespace contactform;
using namespace contactform::testing;

namespace {

// Checks what the window shows, writes and copies against text the form builders yield for the
// same settings. The build tests set controls, run a build with an answer queued for the save
// dialog, and compare Memo1 and the file with a ContactFormSettings value filled in by hand. The
// fixture tests share form1, form2, the folder dir and dialogs, which records the boxes and save
// dialogs and holds queued answers; a test with several builds has to clear what an earlier one
// left there. The last two tests do without the fixture: one draws icons, the other makes its own
// TForm1.
constexpr auto EmptyListText = "You have chossen to use a list of emails, but havn't put any emails in the list";
// Both refusal texts are compared whole with the message box, so a change to the wording in the
// window has to be made here as well.
constexpr auto NoValidationText = "You must have at least one 'validation' ticked, preferbly there email address";

// The settings a window with untouched controls should build from. Only the address and the path
// are filled in; the rest relies on the defaults of ContactFormSettings matching those of the
// controls, so a default changed on one side alone makes the build comparisons fail. A test that
// changes a control changes the same member in its copy.
ContactFormSettings startSettings(const QString& scriptPath)
{
    ContactFormSettings s;
    s.SingleAddress = "you@example.com";
    s.ScriptPath = scriptPath.toStdString();
    return s;
}

// The markup as Memo1 should hold it: joined with a bare line feed and none after the last line,
// since a plain text edit hands out its text that way. The clipboard is compared with
// platform::joinLines instead, because there the line ends of the files are wanted.
QString markupText(const ContactFormSettings& settings)
{
    QStringList lines;
    for (const auto& line : BuildContactFormMarkup(settings))
        lines << QString::fromStdString(line);
    return lines.join('\n');
}

std::string scriptBytes(const ContactFormSettings& settings)
{
    return sitekit::text::joinLines(BuildMailHandlerScript(settings));
}

} // namespace

using MainWindow = PelmoraWindows;

TEST_F(MainWindow, StartsOnTheCodePageWithTheDesignedCaptionsAndDefaults)
{
    EXPECT_EQ(form1.windowTitle(), "Pelmora");
    EXPECT_EQ(form1.size(), QSize(410, 509));
    EXPECT_EQ(form1.minimumSize(), form1.maximumSize());
    EXPECT_FALSE(form1.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form1.windowFlags() & Qt::WindowMinimizeButtonHint);

    auto* pages = in1<QTabWidget>("PageControl1");
    EXPECT_EQ(currentPage(), "TabSheet2");
    EXPECT_EQ(testkit::shownCaption(pages->tabText(0)), "Form setup");
    EXPECT_EQ(testkit::shownCaption(pages->tabText(1)), "Form code");
    EXPECT_EQ(pages->tabBar()->tabRect(0).width(), 150);
    EXPECT_TRUE(memoText().isEmpty());
    // The other pages get their controls when first shown.
    EXPECT_EQ(form1.findChild<QWidget*>("RadioButton1"), nullptr);
    EXPECT_EQ(form1.findChild<QWidget*>("EditSender"), nullptr);
    showPage("TabSheet1");

    const std::vector<std::pair<const char*, const char*>> captions = {
        {"GroupBox1", "Address email could be sent to"},
        {"Label2", "Address of who gets the submitted form."},
        {"RadioButton1", "Single address"},
        {"RadioButton2", "Choice of addresses (person can choose who gets email, ie sales)"},
        {"SpeedButton1", "Edit"},
        {"GroupBox2", "Validate data"},
        {"Label1", "Check that these feilds are filled out before sending email."},
        {"CheckBox1", "Their name"},
        {"CheckBox2", "Their email address"},
        {"CheckBox3", "Subject of email"},
        {"CheckBox4", "Message body"},
        {"GroupBox3", "Subject Prefix"},
        {"Label3",
         "Adds this text to the subject, then you could setup a filter/rule in your email client "
         "to put these emails into a specific folder."},
        {"Label4", "Prefix"},
        {"SpeedButton2", "Build"},
        {"SpeedButton3", "Reset"},
        {"SpeedButton4", "Quit"},
        {"GroupBox4", "Instructions"},
        {"Label5",
         "Insert the html code below into your contact page. Then, make sure that the generated php "
         "file is located in the same folder on the server."},
        {"Label6",
         "You can change the form colors and size with a normal html editor, but be sure not to edit "
         "to much as you may break the form and script."},
        {"GroupBox5", "Form html code"},
        {"SpeedButton5", "Select all and copy"},
        {"lblTextLink", "Vist my website"},
    };
    for (const auto& [name, caption] : captions) {
        QWidget* w = in1(name);
        ASSERT_NE(w, nullptr);
        QString text = w->property("text").isValid() ? w->property("text").toString() : w->property("title").toString();
        EXPECT_EQ(testkit::shownCaption(text), caption) << name;
    }
    for (const char* bold : {"SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton4", "SpeedButton5"})
        EXPECT_TRUE(in1(bold)->font().bold()) << bold;

    EXPECT_TRUE(in1<QRadioButton>("RadioButton1")->isChecked());
    EXPECT_EQ(in1<QLineEdit>("Edit1")->text(), "you@example.com");
    EXPECT_TRUE(in1("Edit1")->isEnabled());
    EXPECT_EQ(in1<QLineEdit>("Edit2")->text(), "Sales<sales@example.com> Service<service@example.com> ");
    EXPECT_FALSE(in1("Edit2")->isEnabled());
    EXPECT_FALSE(in1("SpeedButton1")->isEnabled());
    for (const char* box : {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4"})
        EXPECT_TRUE(in1<QCheckBox>(box)->isChecked()) << box;
    EXPECT_EQ(in1<QLineEdit>("Edit3")->text(), "[webform]");

    auto* banner = in1<QLabel>("imgSBIMG");
    EXPECT_EQ(banner->size(), QSize(393, 57));
    EXPECT_TRUE(banner->pixmap().isNull());
    EXPECT_TRUE(banner->hasScaledContents());
    auto* link = in1<sitekit::gui::LinkLabel>("lblTextLink"); // the same widget as Ombrisk's
    EXPECT_EQ(link->width(), 410);
    EXPECT_TRUE(link->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    auto* timer = form1.findChild<QTimer*>("tmSBIMG");
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(timer->interval(), 200);

    EXPECT_FALSE(form2->isVisible());
}

// Every refusal comes before the save dialog, empties Memo1 and leaves the
// page; the list refusal wins even when no validation box is ticked.
TEST_F(MainWindow, BuildRefusesAnEmptyListAndNoValidationWithTheirErrorBoxes)
{
    // One refusal: which recipient mode to choose, whether the validation boxes stay ticked, and
    // the box text to expect. The recipient list is empty in all three cases, which matters only
    // in list mode.
    struct Case {
        bool listMode;
        bool anyTicked;
        const char* text;
    };
    const Case cases[] = {
        {true, true, EmptyListText},
        {true, false, EmptyListText},
        {false, false, NoValidationText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        showPage("TabSheet1");
        // The clicks below toggle, so they need a known start. Without Reset the third case would
        // begin with the boxes the second one unticked, tick them all again, and still be in list
        // mode.
        click1("SpeedButton3"); // Reset between the cases
        showPage("TabSheet2");
        // Puts text into Memo1 so that finding it empty after the refusal proves that it was
        // cleared.
        QTest::keyClicks(in1("Memo1"), "left over");
        showPage("TabSheet1");
        if (c.listMode)
            click1("RadioButton2");
        if (!c.anyTicked)
            for (const char* box : {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4"})
                click1(box);
        dialogs.boxes.clear();
        // An answer is queued although no dialog should open. Should one open after all, it is not
        // left without an answer, and the checks on saveDialogs and on the empty folder expose it.
        dialogs.nextSaveFileName(path("never.php"));

        click1("SpeedButton2");

        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].title, "Pelmora");
        EXPECT_EQ(dialogs.boxes[0].text, c.text);
        EXPECT_EQ(dialogs.boxes[0].icon, QMessageBox::Critical);
        EXPECT_TRUE(dialogs.saveDialogs.empty());
        EXPECT_TRUE(memoText().isEmpty());
        EXPECT_EQ(currentPage(), "TabSheet1");
        // The refusal left the queued answer unused; kept, it would be taken by the next save
        // dialog instead of the answer meant for that one.
        dialogs.saveAnswers.clear();
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(MainWindow, BuildShowsTheMarkupWritesTheScriptByteForByteAndShowsTheCodePage)
{
    const QString file = path("site.php");
    build(file);

    EXPECT_TRUE(dialogs.boxes.empty());
    ASSERT_EQ(dialogs.saveDialogs.size(), 1u);
    const auto& options = dialogs.saveDialogs[0];
    // With no earlier build there is no path to propose, so the bare name contact.php is offered.
    // The path chosen in the dialog then becomes part of the settings, which is why the expected
    // texts below are made with the same path.
    EXPECT_EQ(options.proposedPath, "contact.php");
    ASSERT_EQ(options.filters.size(), 1u);
    EXPECT_EQ(options.filters[0].display, "PHP Files");
    EXPECT_EQ(options.filters[0].pattern, "*.php");
    EXPECT_EQ(options.defaultSuffix, "php");

    const auto settings = startSettings(file);
    EXPECT_EQ(readFile(file), scriptBytes(settings));
    EXPECT_EQ(memoText(), markupText(settings));
    EXPECT_EQ(currentPage(), "TabSheet2");
}

// The second build proposes the first build's path and shows only its own
// markup; "contact" typed into the dialog becomes contact.php beside it.
TEST_F(MainWindow, SecondBuildProposesTheEarlierPathAndReplacesTheMarkup)
{
    const QString first = path("first.php");
    build(first);
    typeInto(in1<QLineEdit>("Edit3"), "[shop]");
    typeInto(in1<QLineEdit>("Edit1"), "me@shop.example");
    build(QStringLiteral("contact"));

    ASSERT_EQ(dialogs.saveDialogs.size(), 2u);
    EXPECT_EQ(dialogs.saveDialogs[1].proposedPath, first);
    auto second = startSettings(path("contact.php"));
    second.SubjectPrefix = "[shop]";
    second.SingleAddress = "me@shop.example";
    EXPECT_EQ(readFile(path("contact.php")), scriptBytes(second));
    EXPECT_EQ(memoText(), markupText(second));
    // The first script must still match the settings it was built from: the second build wrote
    // only to its own file, and the later edits of prefix and address did not reach back.
    EXPECT_EQ(readFile(first), scriptBytes(startSettings(first)));

    build(QStringLiteral("third"));
    EXPECT_EQ(dialogs.saveDialogs[2].proposedPath, path("contact.php"));
}

// Cancelling differs from both other ways to end without a script: a refusal stays on TabSheet1
// with Memo1 empty, a file that cannot be created stays there with the markup kept, and a cancel
// moves on to TabSheet2 with Memo1 empty.
TEST_F(MainWindow, CancelShowsAnEmptyCodePageAndLeavesTheEarlierScript)
{
    const QString file = path("contact.php");
    build(file);
    const std::string before = readFile(file);
    typeInto(in1<QLineEdit>("Edit3"), "[changed]");

    build(std::nullopt);

    EXPECT_EQ(currentPage(), "TabSheet2");
    EXPECT_TRUE(memoText().isEmpty());
    EXPECT_EQ(readFile(file), before);
    // Hidden files are listed too, so a temporary file left behind by the cancelled build would
    // also be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"contact.php"});
    EXPECT_TRUE(dialogs.boxes.empty());
    // A cancelled dialog accepted nothing: the next one still proposes the first path.
    build(std::nullopt);
    EXPECT_EQ(dialogs.saveDialogs.back().proposedPath, file);
}

TEST_F(MainWindow, AnExistingFileIsReplacedWithoutAQuestion)
{
    const QString file = path("contact.php");
    {
        // The inner block ends the life of the QFile, which closes it and flushes its data before
        // the build replaces the file.
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The old content is made long on purpose: if the new script were written over its
        // beginning without cutting the file, the remaining x bytes would make the comparison
        // below fail.
        old.write(std::string(100000, 'x').c_str());
    }
    build(file);
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(readFile(file), scriptBytes(startSettings(file)));
}

// An empty address is no reason to refuse in single mode. Only an empty list is, so the build has
// to go through without a box and write the script with no address in it.
TEST_F(MainWindow, AnEmptySingleAddressStillBuilds)
{
    showPage("TabSheet1");
    typeInto(in1<QLineEdit>("Edit1"), "");
    const QString file = path("contact.php");
    build(file);
    auto settings = startSettings(file);
    settings.SingleAddress.clear();
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(readFile(file), scriptBytes(settings));
}

// A script that cannot be created is reported in the application's error
// box; Memo1 keeps the markup, the page stays, and the window goes on.
TEST_F(MainWindow, AScriptThatCannotBeCreatedIsReportedAndKeepsTheMarkup)
{
    const QString plainFile = path("plain.txt");
    {
        QFile f(plainFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a folder");
    }
    // A path that goes through a plain file cannot be created whatever rights the user has, so the
    // failure is certain even for a user who may write anywhere. The system's reason for it ends
    // the message checked below.
    const QString file = plainFile + "/contact.php";
    build(file);

    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Pelmora");
    EXPECT_EQ(dialogs.boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(dialogs.boxes[0].text, "Cannot create file \"" + file + "\". Not a directory.");
    EXPECT_EQ(memoText(), markupText(startSettings(file)));
    EXPECT_EQ(currentPage(), "TabSheet1");
    EXPECT_EQ(readFile(plainFile), "not a folder");

    build(path("good.php"));
    // The boxes were not cleared, so a count still at one means that the second build added no
    // error of its own.
    EXPECT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(readFile(path("good.php")), scriptBytes(startSettings(path("good.php"))));
}

TEST_F(MainWindow, TheRadioButtonsEnableAndDisableWithoutClearing)
{
    showPage("TabSheet1");
    auto* edit1 = in1<QLineEdit>("Edit1");
    typeInto(edit1, "boss@example.com");

    click1("RadioButton2");
    EXPECT_FALSE(edit1->isEnabled());
    EXPECT_EQ(edit1->text(), "boss@example.com");
    EXPECT_TRUE(in1("SpeedButton1")->isEnabled());
    // Choosing the list enables the Edit button but not the summary box: Edit2 is disabled in both
    // modes, and the list is changed through the button alone.
    EXPECT_FALSE(in1("Edit2")->isEnabled());

    // Back by keyboard: the arrow key moves the choice as a click does.
    in1("RadioButton2")->setFocus();
    QTest::keyClick(in1("RadioButton2"), Qt::Key_Up);
    EXPECT_TRUE(in1<QRadioButton>("RadioButton1")->isChecked());
    EXPECT_TRUE(edit1->isEnabled());
    EXPECT_EQ(edit1->text(), "boss@example.com");
    EXPECT_FALSE(in1("SpeedButton1")->isEnabled());
    EXPECT_FALSE(in1("Edit2")->isEnabled());
}

TEST_F(MainWindow, ResetRestoresTheDefaultsButKeepsTheListWhichAListBuildStillUses)
{
    const std::vector<RecipientEntry> entries = {{"Sales", "s@shop.example"}, {"Boss", "b@shop.example"}};
    useList(entries);
    // The summary now comes from the entries given to useList, in their order and with the blank
    // after each one, in place of the example text.
    EXPECT_EQ(in1<QLineEdit>("Edit2")->text(), "Sales<s@shop.example> Boss<b@shop.example> ");
    typeInto(in1<QLineEdit>("Edit3"), "[x]");
    // The box starts ticked, so this one click unticks it; Reset then has something to restore.
    click1("CheckBox2");
    showPage("TabSheet2");
    QTest::keyClicks(in1("Memo1"), "typed");
    showPage("TabSheet1");

    click1("SpeedButton3");

    EXPECT_TRUE(memoText().isEmpty());
    EXPECT_EQ(currentPage(), "TabSheet1");
    EXPECT_EQ(in1<QLineEdit>("Edit1")->text(), "you@example.com");
    EXPECT_EQ(in1<QLineEdit>("Edit2")->text(), ExampleRecipientSummary);
    EXPECT_EQ(in1<QLineEdit>("Edit3")->text(), "[webform]");
    EXPECT_TRUE(in1<QCheckBox>("CheckBox2")->isChecked());
    EXPECT_TRUE(in1<QRadioButton>("RadioButton1")->isChecked());
    EXPECT_TRUE(in1("Edit1")->isEnabled());
    EXPECT_FALSE(in1("SpeedButton1")->isEnabled());
    // After Reset the box and the list disagree on purpose: Edit2 shows the example text again,
    // while the two entries stay in form1 and in the list window.
    EXPECT_EQ(form1.recipients(), entries);
    EXPECT_EQ(in2<QTreeWidget>("ListView1")->topLevelItemCount(), 2);

    // Choosing the list mode again is enough to build with Sales and Boss. The build takes the
    // stored entries, not the text in Edit2, which still shows the example.
    click1("RadioButton2");
    const QString file = path("contact.php");
    build(file);
    auto settings = startSettings(file);
    settings.Mode = RecipientMode::List;
    settings.Recipients = entries;
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(readFile(file), scriptBytes(settings));
    EXPECT_EQ(memoText(), markupText(settings));
}

// The delivery page: each option set there reaches the build; a sender or
// thank-you address the script could not use is refused before the save
// dialog, naming the option; Reset turns every option off again.
TEST_F(MainWindow, DeliveryOptionsReachTheBuildAndBadOnesAreRefused)
{
    auto* pages = in1<QTabWidget>("PageControl1");
    ASSERT_EQ(pages->count(), 3);
    EXPECT_EQ(testkit::shownCaption(pages->tabText(2)), "Delivery");
    showPage("TabSheet3");
    EXPECT_EQ(in1<QLineEdit>("EditSender")->text(), "");
    EXPECT_EQ(in1<QSpinBox>("SpinMaxPerHour")->value(), 0);

    typeInto(in1<QLineEdit>("EditSender"), "forms@shop.example");
    click1("CheckBoxHoneypot");
    auto* limit = in1<QSpinBox>("SpinMaxPerHour");
    limit->setFocus();
    QTest::keyClick(limit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(limit, "12");
    typeInto(in1<QLineEdit>("EditThankYouUrl"), "https://shop.example/thanks.html");
    click1("CheckBoxHideRecipient");

    const QString file = path("contact.php");
    build(file);
    auto settings = startSettings(file);
    settings.SenderAddress = "forms@shop.example";
    settings.Honeypot = true;
    settings.MaxPerHour = 12;
    settings.ThankYouUrl = "https://shop.example/thanks.html";
    settings.HideRecipient = true;
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(readFile(file), scriptBytes(settings));
    EXPECT_EQ(memoText(), markupText(settings));

    struct Case {
        const char* edit;
        QString typed;
        QString refusal;
        const char* page = "TabSheet3";
        bool pasted = false; // control characters come in by the clipboard
    };
    const Case cases[] = {
        {"EditSender", "Shop <forms@shop.example>", "Sender address: must be one plain address"},
        {"EditThankYouUrl", "thanks.html", "Thank-you page: must be an http:// or https:// address"},
        {"Edit1", QStringLiteral("you@example.com\r\nBcc: x@y"), "Single address: holds a control character",
         "TabSheet1", true},
        {"Edit3", QStringLiteral("[web]\tform"), "Prefix: holds a control character", "TabSheet1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        showPage(c.page);
        auto* edit = in1<QLineEdit>(c.edit);
        const QString good = edit->text();
        if (c.pasted) {
            QApplication::clipboard()->setText(c.typed);
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            ASSERT_EQ(edit->text(), c.typed);
        } else {
            typeInto(edit, c.typed);
        }
        dialogs.boxes.clear();
        dialogs.saveDialogs.clear();
        build(path("refused.php"));
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_TRUE(dialogs.boxes[0].text.startsWith(c.refusal)) << dialogs.boxes[0].text.toStdString();
        EXPECT_EQ(dialogs.boxes[0].title, "Pelmora");
        EXPECT_TRUE(dialogs.saveDialogs.empty());
        EXPECT_EQ(currentPage(), "TabSheet1");
        EXPECT_TRUE(memoText().isEmpty());
        dialogs.saveAnswers.clear();
        typeInto(edit, good);
    }
    EXPECT_FALSE(QFile::exists(path("refused.php")));

    click1("SpeedButton3");
    ContactFormSettings reset = form1.settingsFromControls();
    EXPECT_EQ(reset, startSettings({}));
}

// The markup style and the pages' language sit above the code they shape,
// reached by their mnemonics. The accessible style reaches the build; a
// language the pages could not declare is refused before the save dialog,
// but only while the accessible style, which uses it, is chosen.
TEST_F(MainWindow, TheMarkupStyleIsChosenFromTheKeyboardAndABadLanguageIsRefused)
{
    auto* style = in1<QComboBox>("ComboMarkupStyle");
    auto* language = in1<QLineEdit>("EditPageLanguage");
    EXPECT_EQ(style->currentText(), "Classic");
    EXPECT_EQ(language->text(), "en");
    EXPECT_FALSE(language->isEnabled()); // the classic pages declare no language

    // The key goes to the window rather than to the combo box, so focus arriving at the box shows
    // that its mnemonic works.
    QTest::keyClick(form1.windowHandle(), Qt::Key_M, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), style);
    QTest::keyClick(style, Qt::Key_Down);
    EXPECT_EQ(style->currentText(), "Accessible");
    // A disabled edit cannot take the focus, so Alt+L is of use only once the accessible style has
    // enabled the language box.
    ASSERT_TRUE(language->isEnabled());
    QTest::keyClick(form1.windowHandle(), Qt::Key_L, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), language);
    typeInto(language, "de-CH");

    const QString file = path("contact.php");
    build(file);
    auto settings = startSettings(file);
    settings.Style = MarkupStyle::Accessible;
    settings.PageLanguage = "de-CH";
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(memoText(), markupText(settings));
    EXPECT_TRUE(memoText().contains(R"(<label for="contact-form-name">)"));
    EXPECT_NE(readFile(file).find(R"(<html lang="de-CH">)"), std::string::npos);

    // Three ways to be wrong: an underscore where a tag has a hyphen, a word in place of a code,
    // and nothing at all. The last one gives a message that ends in a pair of empty quotes.
    for (const QString& bad : {QString("en_GB"), QString("deutsch"), QString()}) {
        SCOPED_TRACE(bad.toStdString());
        showPage("TabSheet2");
        typeInto(language, bad);
        dialogs.boxes.clear();
        dialogs.saveDialogs.clear();
        build(path("refused.php"));
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].text,
                  "Language of the pages: must be a language tag such as en, de or pt-BR, not \"" + bad + "\"");
        EXPECT_TRUE(dialogs.saveDialogs.empty());
        dialogs.saveAnswers.clear();
    }
    EXPECT_FALSE(QFile::exists(path("refused.php")));

    showPage("TabSheet2");
    // Index 0 is Classic. The box keeps the empty text that was just refused, yet the build passes
    // and its script equals one made with the default language, so the unused value neither stops
    // a classic build nor shows up in it.
    style->setCurrentIndex(0);
    EXPECT_FALSE(language->isEnabled());
    EXPECT_EQ(language->text(), "");
    dialogs.boxes.clear();
    build(path("classic.php"));
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(readFile(path("classic.php")), scriptBytes(startSettings(path("classic.php"))));
}

// The box holds the markup of the settings it was built from: once the style
// changes, it says it is out of date and copying asks for a new Build.
TEST_F(MainWindow, MarkupOfOtherSettingsIsMarkedOutOfDateAndNotCopied)
{
    QClipboard* clipboard = QApplication::clipboard();
    const QString file = path("contact.php");
    build(file);
    auto* note = in1<QLabel>("MarkupOutOfDate");
    EXPECT_FALSE(note->isVisible());
    auto* style = in1<QComboBox>("ComboMarkupStyle");
    style->setCurrentIndex(1);
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(in1("Memo1")->rect().contains(note->geometry()));
    clipboard->setText("before");
    click1("SpeedButton5");
    EXPECT_EQ(clipboard->text(), "before");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes[0].text.contains("Press Build")) << dialogs.boxes[0].text.toStdString();

    // Back to the style it was built with, it is up to date again.
    style->setCurrentIndex(0);
    EXPECT_FALSE(note->isVisible());
    click1("SpeedButton5");
    EXPECT_EQ(clipboard->text().toStdString(), sitekit::text::joinLines(BuildContactFormMarkup(startSettings(file))));

    // A change on another page shows when the page comes back; Build makes
    // the box match again.
    showPage("TabSheet1");
    click1("RadioButton2"); // the form gets a choice of addresses
    showPage("TabSheet2");
    EXPECT_TRUE(note->isVisible());
    build(file);
    EXPECT_FALSE(note->isVisible());
}

// Plain text only, with the line ends of the files: pasted into a page
// editor it lands as code, not as formatted text.
TEST_F(MainWindow, CopyPutsTheMarkupOnTheClipboardAsPlainTextWithCrLf)
{
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->setText("before");
    click1("SpeedButton5"); // an empty box copies nothing
    EXPECT_EQ(clipboard->text(), "before");

    const QString file = path("contact.php");
    build(file);
    click1("SpeedButton5");
    auto* memo = in1<QPlainTextEdit>("Memo1");
    EXPECT_EQ(clipboard->mimeData()->formats(), QStringList{"text/plain"});
    EXPECT_EQ(clipboard->text().toStdString(), sitekit::text::joinLines(BuildContactFormMarkup(startSettings(file))));
    EXPECT_TRUE(memo->hasFocus());
    EXPECT_EQ(memo->textCursor().selectedText().size(), memo->toPlainText().size());

    // Typed lines are copied as typed; a last empty line adds no second break.
    memo->setPlainText("one\ntwo\n");
    click1("SpeedButton5");
    EXPECT_EQ(clipboard->text(), "one\r\ntwo\r\n");

    // Ctrl+C in the box copies the same way.
    clipboard->clear();
    memo->moveCursor(QTextCursor::Start);
    QTest::keyClick(memo, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->mimeData()->formats(), QStringList{"text/plain"});
    EXPECT_EQ(clipboard->text(), "one\r\n");
}

// The summary is longer than its box: at start and after Reset, as after
// the list window closes, the box shows its first entries.
TEST_F(MainWindow, TheRecipientSummaryShowsItsBeginning)
{
    showPage("TabSheet1");
    auto* edit2 = in1<QLineEdit>("Edit2");
    // The test says something only if the text does not fit into the box, so it stops here if a
    // font or a new width makes it fit.
    ASSERT_GT(edit2->fontMetrics().horizontalAdvance(edit2->text()), edit2->width());
    // A line edit scrolls to keep its cursor in view, and setText leaves the cursor at the end.
    // Position 0 therefore means that the cursor was moved back and the first entries are visible.
    EXPECT_EQ(edit2->cursorPosition(), 0);

    useList({{"Someone with a long description", "someone@shop.example"}, {"Boss", "b@shop.example"}});
    EXPECT_EQ(edit2->cursorPosition(), 0);
    click1("SpeedButton3");
    EXPECT_EQ(edit2->text(), ExampleRecipientSummary);
    EXPECT_EQ(edit2->cursorPosition(), 0);
}

// Without a mouse: Tab walks from the prefix box to Build, Space presses it.
TEST_F(MainWindow, TheBuildButtonIsReachedAndPressedFromTheKeyboard)
{
    showPage("TabSheet1");
    auto* prefix = in1<QLineEdit>("Edit3");
    prefix->setFocus();
    QTest::keyClick(prefix, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), in1("SpeedButton2"));
    // The answer has to be queued before the key press, since the press opens the save dialog at
    // once.
    dialogs.nextSaveFileName(path("keys.php"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(readFile(path("keys.php")), scriptBytes(startSettings(path("keys.php"))));
}

TEST_F(MainWindow, EditShowsTheListWindowWithoutModalityAndQuitEndsTheProgram)
{
    showPage("TabSheet1");
    click1("RadioButton2");
    click1("SpeedButton1");
    EXPECT_TRUE(form2->isVisible());
    EXPECT_EQ(form2->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    click1("SpeedButton1"); // already shown: stays shown, nothing else
    EXPECT_TRUE(form2->isVisible());

    // Quit ends the event loop even while the list window is open.
    QTimer::singleShot(0, [this] { click1("SpeedButton4"); });
    // A watchdog: if Quit does not end the loop, it is ended after five seconds with code 1, so
    // the comparison with 0 fails where the test would otherwise hang.
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] { QApplication::exit(1); });
    stuck.start(5000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(form1.isVisible());
}

// The icon knows its sizes by their names and reads a picture only when one
// is drawn: each size still draws its own picture, and a size between two is
// drawn from a larger one.
TEST(ProgramIcon, EachSizeDrawsItsPictureWhenAskedFor)
{
    const QIcon icon = sitekit::gui::ProgramIcon(QStringLiteral("org.sitekit.pelmora"));
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_EQ(sizes.size(), 7);
    for (const int side : {16, 20, 48, 256}) {
        // The ratio 1.0 is given explicitly so that the picture has as many pixels as were asked
        // for, even on a screen with scaling.
        const QImage picture = icon.pixmap(QSize(side, side), 1.0).toImage();
        EXPECT_EQ(picture.size(), QSize(side, side)) << side;
        // A middle pixel that is not fully transparent shows that something was really drawn; for
        // side 16 that is the pixel at 8, 8. An image of the right size alone could still be
        // empty.
        EXPECT_GT(qAlpha(picture.pixel(side / 2, side / 2)), 0) << side;
    }
    // An unknown name has to give a null icon, which a caller can test for, rather than one that
    // has sizes but draws nothing.
    EXPECT_TRUE(sitekit::gui::ProgramIcon(QStringLiteral("org.sitekit.none")).isNull());
}

// Without a list window made beforehand, Edit makes one, once, showing the
// list as it is.
TEST(MainWindowAlone, EditMakesTheListWindowOnceWhenFirstPressed)
{
    TForm1 form1;
    EXPECT_EQ(form1.findChild<TForm2*>(), nullptr);
    // Brings the settings page to the front first, because RadioButton2 and SpeedButton1 are made
    // only when that page is shown.
    form1.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(0);
    form1.findChild<QRadioButton*>("RadioButton2")->click();
    auto* edit = form1.findChild<QPushButton*>("SpeedButton1");
    edit->click();
    // The new list window is looked for among the children of form1, so the test also fixes its
    // owner: as a child it is destroyed together with form1.
    const QList<TForm2*> made = form1.findChildren<TForm2*>();
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(made.front()->isVisible());
    EXPECT_EQ(made.front()->findChild<QTreeWidget*>("ListView1")->topLevelItemCount(), 0);
    // The second press has to find the window made by the first. A second child here would mean
    // two list windows for one list.
    edit->click();
    EXPECT_EQ(form1.findChildren<TForm2*>().size(), 1);
}

// A sender of a recipient's own domain gets the advice under it while it
// shares the domain (whole in the note, the reason in its tool tip); the
// recipient's own address, or another domain, gets the designed note back.
TEST_F(MainWindow, SenderSharingARecipientsDomainIsAdvisedAgainst)
{
    showPage("TabSheet1");
    typeInto(in1<QLineEdit>("Edit1"), "me@Example.com");
    showPage("TabSheet3");
    auto* note = in1<QLabel>("LabelSenderNote");
    const QString designed = note->text();
    for (const auto& [sender, advised] : std::vector<std::pair<QString, bool>>{
             {"forms@example.com", true},
             {"me@Example.com", false},
             {"forms@other.example", false},
             {"", false},
         }) {
        SCOPED_TRACE(sender.toStdString());
        typeInto(in1<QLineEdit>("EditSender"), sender);
        EXPECT_EQ(note->text() != designed, advised) << note->text().toStdString();
        EXPECT_EQ(note->toolTip().contains("SPOOF_REPLYTO"), advised);
        if (advised) {
            EXPECT_TRUE(note->text().contains("me@Example.com")) << note->text().toStdString();
            EXPECT_LE(note->heightForWidth(note->width()), note->height()) << "the advice is cut";
        }
    }
}

// Every row the table places in the window has its control there, of a type
// that holds the row's value: what a page or dialog shows comes back from it
// unchanged.
TEST_F(MainWindow, EveryFieldOfTheTableHasItsControlWhichShowsAndGivesItsValue)
{
    form1.makeAllPages();
    const ContactFormSettings start;
    MoreDeliveryDialog more(start, &form1);
    MailServerDialog mailServer(start, &form1);
    SpamGuardDialog spamGuard(start, &form1);
    const std::map<WindowPlace, const QWidget*> windows = {{WindowPlace::FormSetupPage, &form1},
                                                           {WindowPlace::DeliveryPage, &form1},
                                                           {WindowPlace::MainWindow, &form1},
                                                           {WindowPlace::MoreDeliveryDialog, &more},
                                                           {WindowPlace::MailServerDialog, &mailServer},
                                                           {WindowPlace::SpamGuardDialog, &spamGuard}};

    // A value other than the start's for each plain field, in its control's range.
    ContactFormSettings sample;
    for (const SettingsField& field : SettingsFields()) {
        if (field.Place == WindowPlace::None)
            continue;
        ASSERT_NE(field.Control, nullptr) << field.Key;
        ASSERT_NO_THROW(FieldControl(*windows.at(field.Place), field)) << field.Key;
        if (field.ControlByHand)
            continue;
        QWidget& control = FieldControl(*windows.at(field.Place), field);
        switch (field.Kind) {
        case FieldKind::Text:
            sample.*field.Text = std::string("sample.") + field.Key + ".example";
            break;
        case FieldKind::Flag:
            sample.*field.Flag = !(start.*field.Flag);
            break;
        case FieldKind::Number: {
            auto* spin = qobject_cast<QSpinBox*>(&control);
            ASSERT_NE(spin, nullptr) << field.Key;
            sample.*field.Number = start.*field.Number == spin->maximum() ? spin->minimum() : spin->maximum();
            break;
        }
        case FieldKind::TextList:
            sample.*field.List = {"https://a.example", "https://b.example"};
            break;
        default:
            FAIL() << field.Key << ": no plain control for its kind";
        }
    }

    for (const auto& [place, window] : windows) {
        ShowFields(*window, place, sample);
        ContactFormSettings read;
        ReadFields(*window, place, read);
        for (const SettingsField* field : PlainFields(place)) {
            switch (field->Kind) {
            case FieldKind::Text:
                EXPECT_EQ(read.*field->Text, sample.*field->Text) << field->Key;
                break;
            case FieldKind::Flag:
                EXPECT_EQ(read.*field->Flag, sample.*field->Flag) << field->Key;
                break;
            case FieldKind::Number:
                EXPECT_EQ(read.*field->Number, sample.*field->Number) << field->Key;
                break;
            case FieldKind::TextList:
                EXPECT_EQ(read.*field->List, sample.*field->List) << field->Key;
                break;
            default:
                break;
            }
        }
    }

    // A combo box whose items are the choice's names holds the choice.
    QWidget box;
    auto* names = new QComboBox(&box);
    names->setObjectName("ComboStyleNames");
    names->addItems({"classic", "accessible"});
    SettingsField byName = *SettingsFieldOf("markupStyle");
    byName.Control = "ComboStyleNames";
    ContactFormSettings accessible;
    accessible.Style = MarkupStyle::Accessible;
    ShowField(box, byName, accessible);
    EXPECT_EQ(names->currentIndex(), 1);
    names->setCurrentIndex(0);
    ReadField(box, byName, accessible);
    EXPECT_EQ(accessible.Style, MarkupStyle::Classic);

    // A control the window lacks, or one that cannot hold the value, is the
    // program's fault, named.
    const QWidget bare;
    EXPECT_THROW(FieldControl(bare, *SettingsFieldOf("senderAddress")), std::logic_error);
    SettingsField onASpin = *SettingsFieldOf("senderAddress");
    onASpin.Control = "SpinMaxPerHour";
    EXPECT_THROW(ShowField(form1, onASpin, sample), std::logic_error);
    EXPECT_THROW(ReadField(form1, onASpin, sample), std::logic_error);
}
