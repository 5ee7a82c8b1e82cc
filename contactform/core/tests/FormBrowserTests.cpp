// SPDX-License-Identifier: MIT
// The generated form in a real headless browser (Chromium or Firefox): a page holding the markup,
// served with the generated script by php -S on 127.0.0.1, filled in and sent
// like a visitor would; the mail caught must go to the chosen entry.

#include "contactform/core/ContactForm.h"
#include "contactform/testing/WebHarness.h"

#include <gtest/gtest.h>

using namespace contactform;
using webtest::BrowserStep;

namespace {

const std::vector<RecipientEntry> Recipients = {
    {"Sales", "sales@example.com"},        {" Sales", "lead-blank@example.com"},
    {"Sales ", "trail-blank@example.com"}, {"Sales   team", "blanks@example.com"},
    {R"(Tom "T")", "quote@example.com"},   {R"(C:\dir\)", "backslash@example.com"},
    {"$HOME", "dollar@example.com"},       {"R&D", "amp@example.com"},
    {"<lab> &amp;", "lt@example.com"},     {"1", "one@example.com"},
    {"01", "zero-one@example.com"},
};

class FormInBrowser : public ::testing::Test {
protected:
    testkit::TempDir site;
    webtest::MailTrap trap;
    std::unique_ptr<webtest::PhpServer> server;

    void SetUp() override
    {
        ContactFormSettings s;
        s.Mode = RecipientMode::List;
        s.Recipients = Recipients;
        s.ScriptPath = site.file("contact.php");
        sitekit::text::writeLineList(BuildMailHandlerScript(s), s.ScriptPath);
        const std::string page =
            "<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\"><title>Contact us</title></head><body>\r\n"
            + sitekit::text::joinLines(BuildContactFormMarkup(s)) + "</body></html>\r\n";
        testkit::writeFile(site.file("index.html"), page);
        server = std::make_unique<webtest::PhpServer>(site.path(), webtest::PhpTestIni(trap.sendmailPath()));
    }

    std::vector<BrowserStep> steps;

    // Fills the form in as a visitor, picks a recipient unless told not to,
    // sends it, keeps the answer page's text and goes back to the form.
    void Send(std::optional<size_t> choice, bool onlyEmail = false)
    {
        if (!steps.empty())
            steps.push_back({"goto", "", server->url("index.html")});
        if (choice)
            steps.push_back({"select", "select[name=sendto]", std::to_string(*choice)});
        if (!onlyEmail)
            steps.push_back({"type", "input[name=name]", R"(Ann "A" <Visitor>)"});
        steps.push_back({"type", "input[name=email]", "ann@example.org"});
        if (!onlyEmail) {
            steps.push_back({"type", "input[name=subject]", "Question"});
            steps.push_back({"type", "textarea[name=message]", "Hello & goodbye"});
        }
        steps.push_back({"click", "input[type=submit]", ""});
        steps.push_back({"wait_load", "", ""});
        steps.push_back({"eval", "", "location.pathname + '|' + document.body.innerText"});
    }
};

} // namespace

// One browser visit: the form sent with the first entry as it comes, then
// with each entry picked in turn, then with only the address filled in.
TEST_F(FormInBrowser, EachChoiceSendsToItsOwnEntryAndEmptyFieldsAreNamed)
{
    Send(std::nullopt);
    for (size_t i = 0; i < Recipients.size(); ++i)
        Send(i);
    Send(std::nullopt, true);
    const auto result = webtest::RunInBrowser(server->url("index.html"), steps);
    ASSERT_TRUE(result.ok) << result.error << "\n" << result.driverErr << "\n" << server->log();
    ASSERT_EQ(result.values.size(), Recipients.size() + 2);

    std::vector<std::string> expected = {Recipients[0].Address};
    for (const auto& entry : Recipients)
        expected.push_back(entry.Address);
    const auto mails = trap.take();
    ASSERT_EQ(mails.size(), expected.size()) << server->log();
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("visit " + std::to_string(i)
                     + (i ? ", choice \"" + Recipients[i - 1].Name + "\"" : ", no choice"));
        const std::string& page = result.values[i];
        EXPECT_TRUE(page.starts_with("/contact.php|")) << page;
        EXPECT_NE(page.find("Email was sucesfully sent to: " + expected[i] + "\n"), std::string::npos) << page;
        EXPECT_EQ(page.find("Warning"), std::string::npos) << page;
        EXPECT_EQ(mails[i].header("To"), expected[i]);
        EXPECT_EQ(mails[i].header("Subject"), "[webform] Question");
        EXPECT_EQ(mails[i].mailboxes.at("From"), std::vector<std::string>{"ann@example.org"});
        EXPECT_EQ(mails[i].displayNames.at("From"), std::vector<std::string>{R"(Ann "A" <Visitor>)"});
        EXPECT_TRUE(mails[i].problems.empty()) << mails[i].raw;
    }

    const std::string& errorPage = result.values.back();
    for (const char* line : {"Name feild is empty", "Subject feild is empty", "Message feild is empty"})
        EXPECT_NE(errorPage.find(line), std::string::npos) << line << "\n" << errorPage;
    EXPECT_EQ(errorPage.find("Email feild is empty"), std::string::npos) << errorPage;
    EXPECT_EQ(errorPage.find("Warning"), std::string::npos) << errorPage;
}

// With the honeypot on, a person who fills in the form with the keyboard
// never reaches the trap field and the mail goes out; a program that fills
// in every field, the trap included, gets the success page and no mail.
TEST(HoneypotInBrowser, PeopleSendProgramsDoNot)
{
    testkit::TempDir site;
    webtest::MailTrap trap;
    ContactFormSettings s;
    s.Honeypot = true;
    s.ScriptPath = site.file("contact.php");
    sitekit::text::writeLineList(BuildMailHandlerScript(s), s.ScriptPath);
    testkit::writeFile(
        site.file("index.html"),
        "<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\"><title>Contact us</title></head><body>\r\n"
            + sitekit::text::joinLines(BuildContactFormMarkup(s)) + "</body></html>\r\n");
    webtest::PhpServer server(site.path(), webtest::PhpTestIni(trap.sendmailPath()));

    const std::string focused = "document.activeElement.name || document.activeElement.type";
    std::vector<BrowserStep> steps = {
        {"eval", "",
         "(r => r.right <= 0 || r.bottom <= 0)(document.querySelector('input[name=website]').getBoundingClientRect())"
         " && document.querySelector('input[name=website]').labels[0].textContent.trim()"},
        {"click", "input[name=name]", ""},
        {"type", "", "Zoë Visitor"},
    };
    for (const char* text : {"zoe@example.org", "Grüße aus 東京", "Hello"}) {
        steps.push_back({"key", "", "Tab"});
        steps.push_back({"eval", "", focused});
        steps.push_back({"type", "", text});
    }
    steps.push_back({"key", "", "Tab"});
    steps.push_back({"eval", "", focused});
    steps.push_back({"key", "", "Enter"});
    steps.push_back({"wait_load", "", ""});
    steps.push_back({"eval", "", "document.body.innerText"});
    // A program fills in every field it finds.
    steps.push_back({"goto", "", server.url("index.html")});
    steps.push_back(
        {"eval", "",
         "document.querySelectorAll('input[type=text], textarea').forEach(e => e.value = 'bot@example.net');"
         " document.forms[0].submit(); true"});
    steps.push_back({"wait_load", "", ""});
    steps.push_back({"eval", "", "document.body.innerText"});

    const auto result = webtest::RunInBrowser(server.url("index.html"), steps);
    ASSERT_TRUE(result.ok) << result.error << "\n" << result.driverErr << "\n" << server.log();
    ASSERT_EQ(result.values.size(), 8u);
    EXPECT_EQ(result.values[0], "Leave this field empty"); // out of sight, and what a screen reader says
    EXPECT_EQ(std::vector<std::string>(result.values.begin() + 1, result.values.begin() + 5),
              (std::vector<std::string>{"email", "subject", "message", "submit"}));
    EXPECT_NE(result.values[5].find("Email was sucesfully sent to: you@example.com"), std::string::npos)
        << result.values[5];
    EXPECT_NE(result.values[7].find("Email was sucesfully sent to: you@example.com"), std::string::npos)
        << result.values[7];

    const auto mails = trap.take();
    ASSERT_EQ(mails.size(), 1u) << server.log();
    EXPECT_TRUE(mails[0].problems.empty()) << mails[0].raw;
    EXPECT_EQ(mails[0].decodedHeader("Subject"), "[webform] Grüße aus 東京");
    EXPECT_EQ(mails[0].displayNames.at("From"), std::vector<std::string>{"Zoë Visitor"});
    EXPECT_NE(mails[0].text.find("Message: \r\nHello\r\n"), std::string::npos) << mails[0].text;
}
