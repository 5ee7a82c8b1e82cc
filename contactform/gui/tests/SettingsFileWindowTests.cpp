// SPDX-License-Identifier: MIT
// "Open settings…" and "Save settings…": the file pelmora-cli --settings
// reads, written and read by the window; a refused file changes nothing.

#include "ModalAnswers.h"
#include "PelmoraWindows.h"

#include "contactform/cli/PelmoraCli.h"
#include "contactform/core/SettingsFile.h"
#include "contactform/gui/MoreDeliveryDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QUrl>

#include <sstream>

#include <sys/stat.h>

using namespace contactform;
using namespace contactform::testing;

namespace {

// Saves and opens settings files through the main window and checks that the controls, the file
// and the command line program agree on the same settings. The helpers queue the answer to a file
// dialog, switch to the page with the button and click it; the tests then compare
// settingsFromControls() with what they expect and read refusals from dialogs.boxes. Tests that
// care how a box is really shown, or what happens before a file is replaced, use RealDialogs with
// a ModalAnswers queue instead. Both kinds of answers must be queued before the click, because the
// click returns only after the dialogs are done.
class SettingsFiles : public PelmoraWindows {
protected:
    // When the window refuses before it asks for a name, the queued answer stays in
    // dialogs.saveAnswers. A test that expects this has to clear it, or the next save would take
    // the old name.
    void save(const QString& typed)
    {
        dialogs.nextSaveFileName(typed);
        showPage("TabSheet3");
        click1("SaveSettings");
    }
    void open(const QString& file)
    {
        dialogs.nextOpenFileName(file);
        showPage("TabSheet3");
        click1("OpenSettings");
    }
    void write(const QString& name, const std::string& content)
    {
        testkit::writeFile(path(name).toStdString(), content);
    }
    QString summary() { return in1<QLineEdit>("Edit2")->text(); }
    // Reads the tree itself, so it also works while the list window is closed.
    std::vector<QString> listRows()
    {
        std::vector<QString> rows;
        auto* list = in2<QTreeWidget>("ListView1");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows.push_back(list->topLevelItem(i)->text(0) + "|" + list->topLevelItem(i)->text(1));
        return rows;
    }
};

TEST_F(SettingsFiles, AFileSavedInTheWindowBuildsTheSameScriptAndMarkupWithPelmoraCli)
{
    // Quotes, a dollar sign and, below, a backslash have a meaning of their own in PHP strings, so
    // equal scripts also show that both programs quote them alike.
    useList({{"Sales \"EU\"", "sales@example.com"}, {"Service $x", "help@example.com"}});
    click1("CheckBox3");
    typeInto(in1<QLineEdit>("Edit3"), "[site] \\ \"");
    showPage("TabSheet3");
    typeInto(in1<QLineEdit>("EditSender"), "forms@shop.example");
    click1("CheckBoxHoneypot");
    in1<QSpinBox>("SpinMaxPerHour")->setValue(5);
    typeInto(in1<QLineEdit>("EditThankYouUrl"), "https://shop.example/thanks.html");
    click1("CheckBoxHideRecipient");
    showPage("TabSheet2");
    // Index 1 is the accessible style; its label markup and the page language are looked for at
    // the end.
    in1<QComboBox>("ComboMarkupStyle")->setCurrentIndex(1);
    typeInto(in1<QLineEdit>("EditPageLanguage"), "de-CH");

    // The name is typed without a suffix, and the command line below finds the file as kept.json.
    save(path("kept"));
    build(path("contact.php"));
    // The text after the assertion is evaluated only when it fails, that is, when there is a box,
    // so front() never runs on an empty list.
    ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front().text.toStdString();
    EXPECT_EQ(dialogs.saveDialogs.front().defaultSuffix, "json");

    // The same file name elsewhere: the form posts to the script's name.
    ASSERT_TRUE(QDir(dir.path()).mkdir("cli"));
    std::ostringstream out, err;
    const int status = cli::RunPelmoraCli({"--settings", path("kept.json").toStdString(), "--script",
                                           path("cli/contact.php").toStdString(), "--markup",
                                           path("cli.html").toStdString()},
                                          out, err);
    ASSERT_EQ(status, 0) << err.str();
    EXPECT_EQ(readFile(path("cli/contact.php")), readFile(path("contact.php")));
    QString markup = QString::fromStdString(readFile(path("cli.html")));
    // The line ends of the file are brought to the plain line feeds that toPlainText() gives. The
    // file also ends in one line break more than the text box shows, which the comparison adds.
    markup.replace("\r\n", "\n");
    EXPECT_EQ(markup, memoText() + "\n");
    EXPECT_TRUE(markup.contains(R"(<label for="contact-form-name">)"));
    EXPECT_NE(readFile(path("contact.php")).find(R"(<html lang="de-CH">)"), std::string::npos);
}

TEST_F(SettingsFiles, OpeningReplacesEverySettingAndTheListAndRebuildsTheSummary)
{
    useList({{"Old", "old@example.com"}});
    click1("SpeedButton1"); // the list window is open while the file is read
    write("all.json", R"({
      "mode": "list", "singleAddress": "me@example.com",
      "recipients": [ { "name": "Sales", "address": "sales@example.com" },
                      { "name": "Service", "address": "help@example.com" } ],
      "validate": { "name": false, "email": true, "subject": false, "message": true },
      "subjectPrefix": "[shop]", "senderAddress": "forms@shop.example", "honeypot": true,
      "maxPerHour": 3, "thankYouUrl": "https://shop.example/thanks.html", "hideRecipient": true,
      "markupStyle": "accessible", "pageLanguage": "fr" })");
    open(path("all.json"));
    ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front().text.toStdString();

    // Starts from the start values and sets only what the file changes. The checks of email and
    // message are true in the file and at the start, so they do not appear here.
    ContactFormSettings expected;
    expected.Mode = RecipientMode::List;
    expected.SingleAddress = "me@example.com";
    expected.Recipients = {{"Sales", "sales@example.com"}, {"Service", "help@example.com"}};
    expected.ValidateName = false;
    expected.ValidateSubject = false;
    expected.SubjectPrefix = "[shop]";
    expected.SenderAddress = "forms@shop.example";
    expected.Honeypot = true;
    expected.MaxPerHour = 3;
    expected.ThankYouUrl = "https://shop.example/thanks.html";
    expected.HideRecipient = true;
    expected.Style = MarkupStyle::Accessible;
    expected.PageLanguage = "fr";
    EXPECT_EQ(form1.settingsFromControls(), expected);
    EXPECT_EQ(in1<QComboBox>("ComboMarkupStyle")->currentText(), "Accessible");
    EXPECT_EQ(in1<QLineEdit>("EditPageLanguage")->text(), "fr");
    EXPECT_TRUE(in1("EditPageLanguage")->isEnabled());
    // The controls that depend on the mode have to follow the file as well: List mode disables the
    // single address and enables the button of the list window.
    EXPECT_FALSE(in1("Edit1")->isEnabled());
    EXPECT_TRUE(in1("SpeedButton1")->isEnabled());
    EXPECT_EQ(listRows(), (std::vector<QString>{"Sales|sales@example.com", "Service|help@example.com"}));
    // The list window is still open here, so this summary comes from opening the file and not from
    // the close that writes it after editing by hand.
    EXPECT_EQ(summary(), "Sales<sales@example.com> Service<help@example.com> ");

    // Keys left out take the start values; an empty list leaves the summary.
    write("few.json", R"({ "recipients": [] })");
    open(path("few.json"));
    ContactFormSettings start;
    // The values of all.json are gone: a file is not merged into what the window held before.
    EXPECT_EQ(form1.settingsFromControls(), start);
    EXPECT_TRUE(listRows().empty());
    EXPECT_EQ(summary(), "Sales<sales@example.com> Service<help@example.com> ");
}

// The Form setup page gets its controls when first shown: until then the
// window builds and saves what was opened, and then the page shows it. Each
// page made late still ends in the link, in the Tab order.
TEST_F(SettingsFiles, APageFirstShownAfterOpeningShowsWhatWasOpened)
{
    write("list.json", R"({
      "mode": "list", "singleAddress": "me@example.com",
      "recipients": [ { "name": "Sales", "address": "sales@example.com" } ],
      "validate": { "name": false, "email": true, "subject": true, "message": false },
      "subjectPrefix": "[shop]" })");
    open(path("list.json"));
    // Proves the premise that the setup page has no controls yet. findChild is called directly
    // because in1 would record a failure for the null wanted here.
    ASSERT_EQ(form1.findChild<QWidget*>("RadioButton1"), nullptr);
    // With no controls on the setup page to read from, the window has to take these values from
    // what it opened.
    save(path("again.json"));
    ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front().text.toStdString();
    const ContactFormSettings opened = ReadSettingsFile(path("list.json").toStdString());
    // Compared as settings and not as text, since list.json leaves keys out and the two files need
    // not look alike.
    EXPECT_EQ(ReadSettingsFile(path("again.json").toStdString()), opened);

    showPage("TabSheet1");
    EXPECT_TRUE(in1<QRadioButton>("RadioButton2")->isChecked());
    EXPECT_FALSE(in1("Edit1")->isEnabled());
    EXPECT_EQ(in1<QLineEdit>("Edit1")->text(), "me@example.com");
    EXPECT_TRUE(in1("SpeedButton1")->isEnabled());
    EXPECT_FALSE(in1<QCheckBox>("CheckBox1")->isChecked());
    EXPECT_TRUE(in1<QCheckBox>("CheckBox3")->isChecked());
    EXPECT_FALSE(in1<QCheckBox>("CheckBox4")->isChecked());
    EXPECT_EQ(in1<QLineEdit>("Edit3")->text(), "[shop]");
    EXPECT_EQ(summary(), "Sales<sales@example.com> ");
    // Making the page must not change anything: what its new controls give back is still what was
    // opened.
    EXPECT_EQ(form1.settingsFromControls(), opened);

    // Each pair is a page and its last control in the Tab order. A page made late could put its
    // controls behind the link, and Tab from here would then lead elsewhere.
    for (const auto& [page, last] : {std::pair{"TabSheet1", "SpeedButton4"}, {"TabSheet3", "MailServerButton"}}) {
        showPage(page);
        in1(last)->setFocus();
        // The key goes to the widget that really holds the focus after setFocus(), as a key press
        // of a user would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), in1("lblTextLink")) << page;
    }
}

// What an opened file gives for the keys of the "More…" dialog is saved again
// and built into the script, until Reset.
TEST_F(SettingsFiles, KeysWithoutAControlSurviveSavingAndBuilding)
{
    write("proxies.json", R"({ "maxPerHour": 2, "maxPerHourAll": 40,
      "trustedProxies": [ "10.0.0.7", "2001:db8::1" ], "smtpHost": "mail.shop.example",
      "smtpTimeLimit": 20, "keepCopiesLimitMb": 7 })");
    open(path("proxies.json"));
    ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front().text.toStdString();
    // A save must join the two sources: this new sender from the control, and the kept keys that
    // have no control on the page.
    typeInto(in1<QLineEdit>("EditSender"), "forms@shop.example"); // a change made in the window

    save(path("saved.json"));
    build(path("contact.php"));
    ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front().text.toStdString();
    const std::string saved = readFile(path("saved.json"));
    for (const char* kept : {R"("maxPerHourAll": 40)", R"("10.0.0.7")", R"("2001:db8::1")", R"("smtpTimeLimit": 20)",
                             R"("keepCopiesLimitMb": 7)"})
        EXPECT_NE(saved.find(kept), std::string::npos) << kept << " not in\n" << saved;
    EXPECT_NE(saved.find("forms@shop.example"), std::string::npos);

    ASSERT_TRUE(QDir(dir.path()).mkdir("cli"));
    std::ostringstream out, err;
    ASSERT_EQ(cli::RunPelmoraCli(
                  {"--settings", path("saved.json").toStdString(), "--script", path("cli/contact.php").toStdString()},
                  out, err),
              0)
        << err.str();
    const std::string script = readFile(path("contact.php"));
    EXPECT_EQ(script, readFile(path("cli/contact.php")));
    // The list of proxies is followed by the two limits, 2 from maxPerHour and 40 from
    // maxPerHourAll, so swapped or dropped values would show.
    EXPECT_NE(script.find(R"(visitor_address(array("10.0.0.7", "2001:db8::1")), 2, 40))"), std::string::npos) << script;
    EXPECT_NE(script.find("'timeLimit' => 20"), std::string::npos);

    showPage("TabSheet1");
    // SpeedButton3 is Reset. It has to clear the values without a control too, or they would slip
    // unseen into the next script.
    click1("SpeedButton3");
    EXPECT_EQ(form1.settingsFromControls(), ContactFormSettings{});
}

// The style and language of a file show in their controls and are saved as
// shown; the language is kept while the classic style is chosen. Save
// refuses a language the file could not be opened with again, in either
// style, before it asks for a file.
// "More…" shows what an opened file holds for the delivery settings without a
// control on the page, and changes them; a value the script could not use is
// refused, Cancel changes nothing.
TEST_F(SettingsFiles, MoreDeliverySettingsShowAndChangeWhatTheFileHolds)
{
    write("proxies.json", R"({ "maxPerHourAll": 40, "trustedProxies": [ "10.0.0.7", "2001:db8::1" ],
                               "hostLookup": false, "smtpTimeLimit": 20, "keepCopiesLimitMb": 30 })");
    open(path("proxies.json"));
    // The click returns while the dialog is still open, so the test can work on it directly. The
    // lambda returns a value and cannot use ASSERT, so callers check for null themselves.
    auto openMore = [&] {
        click1("MoreDeliveryButton");
        auto* dialog = form1.findChild<MoreDeliveryDialog*>();
        EXPECT_TRUE(dialog && dialog->isVisible());
        return dialog;
    };
    MoreDeliveryDialog* dialog = openMore();
    ASSERT_NE(dialog, nullptr);
    auto* limit = dialog->findChild<QSpinBox*>("SpinMaxPerHourAll");
    auto* proxies = dialog->findChild<QPlainTextEdit*>("EditTrustedProxies");
    EXPECT_EQ(limit->value(), 40);
    EXPECT_EQ(proxies->toPlainText(), "10.0.0.7\n2001:db8::1");
    EXPECT_FALSE(dialog->findChild<QCheckBox*>("CheckHostLookup")->isChecked());
    EXPECT_EQ(dialog->findChild<QSpinBox*>("SpinSmtpTimeLimit")->value(), 20);
    EXPECT_EQ(dialog->findChild<QSpinBox*>("SpinKeepCopiesLimit")->value(), 30);
    testkit::expectNamedControlsWithUniqueNames(*dialog);
    testkit::expectUniqueMnemonics(*dialog);

    limit->setValue(12);
    // The middle line holds only spaces and is skipped; the third is the one refused.
    proxies->setPlainText("192.0.2.1\n  \nnot-an-address");
    dialog->accept();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes[0].text.contains("not-an-address")) << dialogs.boxes[0].text.toStdString();
    EXPECT_TRUE(dialog->isVisible());
    // All or nothing: the limit of 12 is valid, but it is not applied while another value of the
    // dialog is refused.
    EXPECT_EQ(form1.settingsFromControls().MaxPerHourAll, 40);

    // An empty line and spaces around an address are dropped, so this text gives exactly two
    // proxies.
    proxies->setPlainText("192.0.2.1\n\n 2001:db8::2 ");
    dialog->findChild<QCheckBox*>("CheckHostLookup")->setChecked(true);
    dialog->findChild<QSpinBox*>("SpinSmtpTimeLimit")->setValue(45);
    dialog->findChild<QSpinBox*>("SpinKeepCopiesLimit")->setValue(500);
    dialog->accept();
    // Lets events left over from closing the dialog run before the settings are read and the
    // dialog is opened again.
    QApplication::processEvents();
    EXPECT_TRUE(form1.settingsFromControls().HostLookup);
    EXPECT_EQ(form1.settingsFromControls().SmtpTimeLimit, 45);
    EXPECT_EQ(form1.settingsFromControls().KeepCopiesLimitMb, 500);
    // The 12 comes from the first try: a refused accept keeps the dialog open with what was
    // entered.
    EXPECT_EQ(form1.settingsFromControls().MaxPerHourAll, 12);
    EXPECT_EQ(form1.settingsFromControls().TrustedProxies, (std::vector<std::string>{"192.0.2.1", "2001:db8::2"}));

    dialog = openMore();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QSpinBox*>("SpinMaxPerHourAll")->setValue(99);
    // Escape sent to the spin box closes the whole dialog as Cancel does, so the 99 is dropped.
    QTest::keyClick(dialog->findChild<QSpinBox*>("SpinMaxPerHourAll"), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(form1.settingsFromControls().MaxPerHourAll, 12);

    save(path("saved.json"));
    const std::string saved = readFile(path("saved.json"));
    for (const char* kept : {R"("maxPerHourAll": 12)", R"("192.0.2.1")", R"("2001:db8::2")"})
        EXPECT_NE(saved.find(kept), std::string::npos) << kept << " not in\n" << saved;
}

TEST_F(SettingsFiles, TheMarkupStyleAndLanguageGoFromAFileToTheControlsAndBack)
{
    write("styled.json", R"({ "markupStyle": "accessible", "pageLanguage": "pt-BR" })");
    open(path("styled.json"));
    ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front().text.toStdString();
    auto* style = in1<QComboBox>("ComboMarkupStyle");
    auto* language = in1<QLineEdit>("EditPageLanguage");
    EXPECT_EQ(style->currentText(), "Accessible");
    EXPECT_EQ(language->text(), "pt-BR");

    save(path("same.json"));
    // The controls were not touched between opening and saving, so a difference here would come
    // from the way through the window.
    EXPECT_EQ(ReadSettingsFile(path("same.json").toStdString()), ReadSettingsFile(path("styled.json").toStdString()));
    showPage("TabSheet2");
    style->setCurrentIndex(0);
    save(path("classic.json"));
    const std::string classic = readFile(path("classic.json"));
    EXPECT_NE(classic.find(R"("markupStyle": "classic")"), std::string::npos) << classic;
    EXPECT_NE(classic.find(R"("pageLanguage": "pt-BR")"), std::string::npos) << classic;

    // 1 is the accessible style, 0 the classic one.
    for (int chosen : {1, 0}) {
        SCOPED_TRACE(chosen);
        showPage("TabSheet2");
        // The language is typed under the accessible style in both passes, and only then is the
        // style under test chosen. The second pass thus shows that the classic style does not hide
        // a bad language from Save.
        style->setCurrentIndex(1);
        typeInto(language, "pt_BR");
        style->setCurrentIndex(chosen);
        dialogs.boxes.clear();
        dialogs.saveDialogs.clear();
        save(path("refused.json"));
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(
            dialogs.boxes[0].text,
            R"(The settings cannot be saved: "pageLanguage" must be a language tag such as en, de or pt-BR, not "pt_BR")");
        EXPECT_TRUE(dialogs.saveDialogs.empty());
        // The refusal came before the question for a file, so the answer queued by save() is still
        // unused.
        dialogs.saveAnswers.clear();
    }
    EXPECT_FALSE(QFileInfo::exists(path("refused.json")));
    EXPECT_TRUE(dialogs.boxes.size() == 1 && dialogs.boxes[0].title == "Pelmora");
}

// Each kind of value the reader refuses is refused by Save before a file is
// asked for, in the reader's words: otherwise the user keeps a file the
// program will not open again.
TEST_F(SettingsFiles, SaveRefusesWhatOpenWouldRefuseBeforeAskingForAFile)
{
    struct Case {
        const char* field; // a box of the window, or "" for the recipient list
        QString value;
        std::vector<RecipientEntry> recipients;
        QString problem; // how the message goes on
    };
    // The address before the fill has 21 characters, and 21 + 1980 = 2001 is just one over the
    // limit of 2,000.
    const QString longUrl = "https://site.example/" + QString(1980, 'x');
    // Each case is wrong in one way, so the box can be matched to it. The name of 40,000 letters
    // is over the 32,767 characters that a text box holds.
    const std::vector<Case> cases = {
        {"EditSender", "forms@", {}, R"("senderAddress" must be one plain address)"},
        {"EditSender", "<i>me</i>@example.com", {}, R"("senderAddress" must be one plain address)"},
        {"EditThankYouUrl", "thanks.html", {}, R"("thankYouUrl" must be an http:// or https:// address)"},
        {"EditThankYouUrl", longUrl, {}, R"("thankYouUrl" must be at most 2,000 characters long)"},
        {"Edit1", "me@example.com\tx", {}, R"("singleAddress" holds a control character)"},
        {"Edit3", "[site]\x01", {}, R"("subjectPrefix" holds a control character)"},
        {"EditPageLanguage", "pt_BR", {}, R"("pageLanguage" must be a language tag)"},
        {"", "", {{"Sales", "sales@example.com\r\nBcc: x@example.net"}}, R"("recipients[0].address" holds)"},
        {"", "", {{"Sales", "a@example.com"}, {"Sales", "b@example.com"}}, "The name of recipient 2, \"Sales\""},
        {"", "", {{std::string(40'000, 'n'), "a@example.com"}}, R"("recipients[0].name" is longer than)"},
    };
    showPage("TabSheet3"); // its boxes are filled below, with the other pages'
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem.toStdString());
        showPage("TabSheet1");
        // Reset and the new list remove the value of the case before; otherwise its refusal could
        // hide the one wanted here.
        click1("SpeedButton3");
        form1.setRecipients(c.recipients);
        // The first character tells the two kinds of case apart: an empty field name means that
        // only the recipient list is wrong.
        if (*c.field)
            in1<QLineEdit>(c.field)->setText(c.value); // as pasted
        dialogs.boxes.clear();
        dialogs.saveDialogs.clear();
        save(path("refused.json"));
        dialogs.saveAnswers.clear();
        EXPECT_TRUE(dialogs.saveDialogs.empty());
        EXPECT_FALSE(QFileInfo::exists(path("refused.json")));
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        const QString saveText = dialogs.boxes[0].text;
        const QString lead = "The settings cannot be saved: ";
        // Only the start is compared, since some of the expected problems stop before the end of
        // the message.
        ASSERT_TRUE(saveText.startsWith(lead + c.problem)) << saveText.left(300).toStdString();

        // The file it would have been is refused by Open with the same words.
        write("as-saved.json", SettingsToJson(form1.settingsFromControls()));
        dialogs.boxes.clear();
        open(path("as-saved.json"));
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        // Open puts the file name in front where Save has its lead; the rest must match to the
        // last character, and mid() cuts off the lead.
        EXPECT_EQ(dialogs.boxes[0].text,
                  "Settings file \"" + path("as-saved.json") + "\": " + saveText.mid(lead.size()));
    }
    form1.setRecipients({});
}

// Whatever Save writes, Open gives back to the same controls: half-done work
// the reader takes is saved, not refused.
TEST_F(SettingsFiles, WhatSaveWritesOpenGivesBack)
{
    // Unfinished but readable: List mode without a list, an address cut short and every check off.
    ContactFormSettings halfDone;
    halfDone.Mode = RecipientMode::List; // and no list yet
    halfDone.SingleAddress = "me@";
    halfDone.ValidateName = halfDone.ValidateEmail = halfDone.ValidateSubject = halfDone.ValidateMessage = false;
    halfDone.SubjectPrefix = "";
    halfDone.Style = MarkupStyle::Accessible;
    ContactFormSettings full;
    full.Mode = RecipientMode::List;
    // Characters outside Latin, escapes, an entirely empty entry and spaces around a name have to
    // come back unchanged.
    full.Recipients = {{"Zoë \"Z\" \\ 東京 😀", "z@example.com"}, {"", ""}, {" Sales ", "sales@"}};
    // The box counts UTF-16 units. The emoji takes two, so 2 + 32,765 = 32,767 fills it exactly.
    full.SubjectPrefix = "😀" + std::string(32765, 'p'); // as much as the box holds
    full.SenderAddress = "forms@shop.example";
    full.Honeypot = full.HideRecipient = true;
    full.MaxPerHour = 5;
    // 21 + 1979 = 2,000 characters, the longest address that is still taken.
    full.ThankYouUrl = "https://shop.example/" + std::string(1979, 't');
    full.PageLanguage = "sr-Latn"; // kept under the classic style
    int round = 0;
    for (const auto& settings : {ContactFormSettings{}, halfDone, full}) {
        const QString file = path(QString("round%1.json").arg(++round));
        form1.setControlsFrom(settings);
        // The list is handed over by a call of its own; each round needs both calls to match the
        // settings.
        form1.setRecipients(settings.Recipients);
        const ContactFormSettings shown = form1.settingsFromControls();
        // Shows first that the controls can hold the values. A text cut short by a box would
        // otherwise look like a fault of the file.
        ASSERT_EQ(shown, settings);
        dialogs.boxes.clear();
        save(file);
        ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front().text.toStdString();

        showPage("TabSheet1");
        // Wipes the window, so that the values found after opening can only come from the file.
        click1("SpeedButton3");
        form1.setRecipients({});
        open(file);
        ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front().text.toStdString();
        EXPECT_EQ(form1.settingsFromControls(), shown);
    }
}

TEST_F(SettingsFiles, ARefusedFileNamesItselfAndItsProblemAndChangesNothing)
{
    useList({{"Sales", "sales@example.com"}});
    // Together with the prefix below, this moves the settings away from the start values, so a
    // refused file that reset the window would be noticed.
    click1("CheckBox2");
    typeInto(in1<QLineEdit>("Edit3"), "[mine]");
    const ContactFormSettings before = form1.settingsFromControls();
    const QString summaryBefore = summary();

    write("not-json.json", "{ \"mode\": ");
    write("wrong-type.json", R"({ "subjectPrefix": 7 })");
    write("unknown-key.json", R"({ "mode": "list", "colour": "red" })");
    write("bad-mode.json", R"({ "mode": "many" })");
    write("twice.json",
          R"({ "recipients": [ { "name": "A", "address": "a@x" }, { "name": "A", "address": "b@x" } ] })");
    // Each pair is a file and a piece of text that its box must contain. missing.json is left
    // unwritten on purpose.
    const std::vector<std::pair<QString, QString>> cases = {
        {"missing.json", "No such file or directory"},
        {"not-json.json", "not valid JSON"},
        {"wrong-type.json", "subjectPrefix"},
        {"unknown-key.json", "unknown key \"colour\": the file may come from a newer version of the program"},
        {"bad-mode.json", "many"},
        {"twice.json", "A"},
    };
    for (const auto& [name, problem] : cases) {
        dialogs.boxes.clear();
        open(path(name));
        ASSERT_EQ(dialogs.boxes.size(), 1u) << name.toStdString();
        EXPECT_EQ(dialogs.boxes[0].title, "Pelmora");
        EXPECT_TRUE(dialogs.boxes[0].text.contains(path(name))) << dialogs.boxes[0].text.toStdString();
        EXPECT_TRUE(dialogs.boxes[0].text.contains(problem)) << dialogs.boxes[0].text.toStdString();
        // Compares the whole of the settings, so a file taken over in part before its problem was
        // found would show.
        EXPECT_EQ(form1.settingsFromControls(), before) << name.toStdString();
        EXPECT_EQ(summary(), summaryBefore);
        EXPECT_EQ(listRows(), std::vector<QString>{"Sales|sales@example.com"});
    }

    dialogs.boxes.clear();
    dialogs.nextOpenFileName(std::nullopt); // cancelled: nothing at all happens
    // Clicks the button directly, because open() always queues a file name. The page with the
    // button is still shown from the loop.
    click1("OpenSettings");
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(form1.settingsFromControls(), before);
}

// Dropped on the window, a settings file opens as Open settings… opens it;
// anything but one .json file is not taken.
TEST_F(SettingsFiles, ASettingsFileDroppedOnTheWindowOpens)
{
    write("dropped.json", R"({ "mode": "list", "subjectPrefix": "[dropped]" })");
    write("notes.txt", "notes");
    // Sends the events in the order of a real drag: a window that does not accept the enter event
    // gets no drop, and the result is false. The mime data lives on the stack, which is enough
    // because sendEvent() returns after the event is handled.
    auto drop = [&](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        const QPoint at = form1.rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form1, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form1, &dropped);
        // Gives work that the drop may have left for the event loop a chance to run before the
        // caller checks the settings.
        QApplication::processEvents();
        return dropped.isAccepted();
    };
    const ContactFormSettings before = form1.settingsFromControls();
    // Three drops that are turned away: a file that is not .json, a good file together with a
    // second one, and a .json address that is not a local file.
    EXPECT_FALSE(drop({QUrl::fromLocalFile(path("notes.txt"))}));
    EXPECT_FALSE(drop({QUrl::fromLocalFile(path("dropped.json")), QUrl::fromLocalFile(path("notes.txt"))}));
    EXPECT_FALSE(drop({QUrl("https://example.com/settings.json")}));
    EXPECT_EQ(form1.settingsFromControls(), before);

    ASSERT_TRUE(drop({QUrl::fromLocalFile(path("dropped.json"))}));
    EXPECT_EQ(form1.settingsFromControls().SubjectPrefix, "[dropped]");
    EXPECT_EQ(form1.settingsFromControls().Mode, RecipientMode::List);
    EXPECT_TRUE(dialogs.boxes.empty());

    // A refused one says why, as Open settings… does.
    write("broken.json", "{ \"mode\": ");
    // The drop is still accepted, since that depends on what kind of file it is; the broken
    // content is found only on reading.
    ASSERT_TRUE(drop({QUrl::fromLocalFile(path("broken.json"))}));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes[0].text.contains("not valid JSON")) << dialogs.boxes[0].text.toStdString();
}

TEST_F(SettingsFiles, AFileThatCannotBeWrittenShowsTheCannotCreateBox)
{
    // A plain file stands where the target needs a folder, so creating the target must fail.
    write("plain.txt", "a file, not a folder");
    const QString target = path("plain.txt/settings.json");
    save(target);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Pelmora");
    // The last sentence is the system's own text for this error. The box names the full path that
    // was asked for.
    EXPECT_EQ(dialogs.boxes[0].text, "Cannot create file \"" + target + "\". Not a directory.");
    EXPECT_EQ(readFile(path("plain.txt")), "a file, not a folder");
}

// Files made to attack the window: markup in a key or value would load
// pictures (a FIFO hangs the window for good), huge values froze the window
// and filled a box; over-long values were cut without a word. Each is
// refused in a short plain-text box that names the key, and changes nothing.
TEST_F(SettingsFiles, HostileFilesAreRefusedInAShortPlainBoxThatNamesTheKey)
{
    sitekit::gui::dialogs::testing::RealDialogs real;
    // Its timer goes on firing inside the event loop of a modal dialog, which is how a dialog is
    // answered while click1 has not returned yet.
    ModalAnswers answers;
    // Nothing ever writes to this FIFO, so opening it for reading would block. A box that loaded
    // the picture would hang here instead of passing unnoticed.
    ASSERT_EQ(::mkfifo(path("fifo").toLocal8Bit().constData(), 0600), 0);
    const ContactFormSettings before = form1.settingsFromControls();
    const std::string huge(3'000'000, 'a');
    const std::string tooLong(40'012, 'p');
    // The escapes leave a backslash and a quote in the JSON text, which the reader turns into a
    // plain quote. That is why the text expected in the box has quotes without backslashes.
    const std::string fifoImage = "<img src=\\\"" + path("fifo").toStdString() + "\\\">";
    struct Case {
        const char* file;
        std::string content;
        QString shown; // in the box, as these characters
    };
    // The columns count from 1 and point at the first digit of the number. In too-large.json the
    // brace, a space, the quoted key, the colon and a space fill columns 1 to 16, so 1e999 starts
    // at 17. The raw control character in huge-token.json is not allowed inside a JSON string, so
    // that file already fails as JSON.
    const std::vector<Case> cases = {
        {"picture.json", "{ \"" + fifoImage + "\": 1 }", "<img src=\"" + path("fifo") + "\">"},
        {"bold.json", R"({ "mode": "<b>list</b>" })", "not \"<b>list</b>\""},
        {"sender.json", R"({ "senderAddress": "<i>me</i>@example.com" })", "<i>me</i>@example.com"},
        {"huge.json", "{ \"senderAddress\": \"" + huge + "\" }",
         "\"senderAddress\" is longer than the 32767 characters a text box of the window holds"},
        {"too-long.json", "{ \"subjectPrefix\": \"" + tooLong + "\" }", "\"subjectPrefix\" is longer"},
        {"long-name.json", R"({ "recipients": [ { "name": ")" + tooLong + R"(", "address": "a@x" } ] })",
         "\"recipients[0].name\" is longer"},
        {"huge-key.json", "{ \"" + huge + "\": 1 }", "unknown key \"aaa"},
        {"huge-token.json", "{ \"mode\": \"" + huge + "\x01\" }", "not valid JSON"},
        // Too large for a double: once an abort of the program, with all unsaved work.
        {"too-large.json", R"({ "maxPerHour": 1e999 })", "out of range at line 1, column 17"},
        {"too-large-deep.json", R"({ "recipients": [ [ 1e400 ] ] })", "out of range at line 1, column 21"},
    };
    for (const auto& c : cases) {
        write(c.file, c.content);
        answers.thenFile(path(c.file));
        answers.thenBox();
        showPage("TabSheet3");
        click1("OpenSettings");
        // Stops at once if a dialog did not come: its unused answer would go to the first dialog
        // of the next file and blur which file failed.
        ASSERT_TRUE(answers.allAnswered()) << c.file;
        // The boxes pile up over the loop, so the last one belongs to this file.
        const SeenBox& box = answers.boxes.back();
        EXPECT_EQ(box.format, Qt::PlainText) << c.file;
        // Looks at the label that draws the text, not only at the format set on the box.
        EXPECT_FALSE(box.shownAsMarkup) << c.file;
        EXPECT_EQ(box.title, "Pelmora");
        EXPECT_TRUE(box.text.contains(c.shown)) << c.file << ": " << box.text.left(300).toStdString();
        // Holds even for the key of 3,000,000 letters, so the box must shorten what it quotes.
        EXPECT_LT(box.text.size(), 1000) << c.file;
        EXPECT_EQ(form1.settingsFromControls(), before) << c.file;
    }
    EXPECT_EQ(answers.unexpected, 0);

    // pelmora-cli says the same, as briefly.
    std::ostringstream out, err;
    EXPECT_NE(
        cli::RunPelmoraCli({"--settings", path("huge.json").toStdString(), "--script", path("never.php").toStdString()},
                           out, err),
        0);
    EXPECT_TRUE(err.str().find("\"senderAddress\" is longer") != std::string::npos) << err.str().substr(0, 300);
    EXPECT_LT(err.str().size(), 1000u);
    // A stream of its own, so that the message about huge.json cannot satisfy the checks below.
    std::ostringstream tooLargeErr;
    EXPECT_NE(cli::RunPelmoraCli(
                  {"--settings", path("too-large.json").toStdString(), "--script", path("never.php").toStdString()},
                  out, tooLargeErr),
              0);
    EXPECT_NE(tooLargeErr.str().find(path("too-large.json").toStdString()), std::string::npos) << tooLargeErr.str();
    // Here the number itself is quoted, while the box of the window gives its line and column.
    EXPECT_NE(tooLargeErr.str().find("number overflow parsing '1e999'"), std::string::npos) << tooLargeErr.str();
}

// A value typed into the window is quoted by a refusal as typed, never as
// markup that shows another address.
TEST_F(SettingsFiles, ARefusalQuotesWhatWasTypedAsPlainText)
{
    sitekit::gui::dialogs::testing::RealDialogs real;
    ModalAnswers answers;
    showPage("TabSheet3");
    typeInto(in1<QLineEdit>("EditSender"), "<i>me</i>@example.com");
    // Only a message box is queued. If the build went on to ask for a file, that dialog would get
    // no answer and count as unexpected.
    answers.thenBox();
    showPage("TabSheet1");
    click1("SpeedButton2");
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].format, Qt::PlainText);
    EXPECT_FALSE(answers.boxes[0].shownAsMarkup);
    EXPECT_EQ(answers.boxes[0].title, "Pelmora");
    EXPECT_TRUE(answers.boxes[0].text.contains("\"<i>me</i>@example.com\"")) << answers.boxes[0].text.toStdString();
    EXPECT_EQ(answers.unexpected, 0);
}

// Save settings… is titled for what it saves, asks before it replaces a file
// (no goes back to the dialog), and writes through a link as the other
// documents are written, even to a file the link names but that is not made yet.
TEST_F(SettingsFiles, SavingAsksBeforeReplacingAndWritesThroughLinks)
{
    sitekit::gui::dialogs::testing::RealDialogs real;
    ModalAnswers answers;
    showPage("TabSheet3");
    write("kept.json", "mine");

    // One click uses up three answers: the existing name is picked, replacing it is declined, and
    // the dialog that comes back is cancelled. This is also why its title is expected twice.
    answers.thenFile(path("kept.json"));
    answers.thenBox(QMessageBox::No);
    answers.thenFile(std::nullopt);
    click1("SaveSettings");
    ASSERT_TRUE(answers.allAnswered());
    EXPECT_EQ(answers.fileDialogTitles, (std::vector<QString>{"Save settings", "Save settings"}));
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].icon, QMessageBox::Question);
    EXPECT_EQ(answers.boxes[0].title, "Pelmora");
    EXPECT_EQ(answers.boxes[0].format, Qt::PlainText);
    EXPECT_TRUE(answers.boxes[0].text.contains("kept.json")) << answers.boxes[0].text.toStdString();
    EXPECT_EQ(readFile(path("kept.json")), "mine");

    answers.thenFile(path("kept.json"));
    answers.thenBox(QMessageBox::Yes);
    click1("SaveSettings");
    // Yes replaces the whole content; nothing of the old text is left beside the new settings.
    EXPECT_EQ(readFile(path("kept.json")), SettingsToJson(form1.settingsFromControls()));

    // A new name is not asked about.
    answers.thenFile(path("new.json"));
    click1("SaveSettings");
    EXPECT_TRUE(QFileInfo::exists(path("new.json")));
    // Still just the No and the Yes box from before, so the new file was written without a
    // question.
    EXPECT_EQ(answers.boxes.size(), 2u);

    ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
    // A relative target counts from the folder of the link, so this names settings.json in the new
    // folder, which does not exist yet. The folder does, so the file can be made through the link.
    ASSERT_TRUE(QFile::link("real/settings.json", path("dangling.json")));
    ASSERT_TRUE(QFile::link(path("kept.json"), path("linked.json")));
    for (const char* link : {"dangling.json", "linked.json"}) {
        answers.thenFile(path(link));
        // Both links bring up the question, even the one whose target is missing. An unused Yes
        // would otherwise reach the file dialog of the next link and fail there.
        answers.thenBox(QMessageBox::Yes);
        click1("SaveSettings");
        // The link has to survive: a save that put a new file in its place would leave the target
        // untouched.
        EXPECT_TRUE(QFileInfo(path(link)).isSymLink()) << link;
    }
    // The settings arrived in the file the link names, which this save made.
    EXPECT_EQ(readFile(path("real/settings.json")), SettingsToJson(form1.settingsFromControls()));
    EXPECT_EQ(readFile(path("kept.json")), SettingsToJson(form1.settingsFromControls()));
    EXPECT_EQ(answers.unexpected, 0);
}

} // namespace
