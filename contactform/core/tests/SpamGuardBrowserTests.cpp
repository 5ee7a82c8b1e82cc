// SPDX-License-Identifier: MIT
// The spam guard in a real browser (Chromium or Firefox) and through a
// plain HTTP client, against the generated script served by php -S: people
// get their message through with at most one more press, robots that drive
// a browser send nothing, the form asks no other host, and the guard's page
// in the accessible style passes html-validate and axe-core.

#include "contactform/core/ContactForm.h"
#include "contactform/testing/WebHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <regex>
#include <thread>
#include <tuple>

using namespace contactform;
using webtest::BrowserStep;

namespace {

constexpr char Sent[] = "Email was sucesfully sent";
constexpr char CheckAgain[] = "To keep robots out, please check your message and press Send again.";

struct GuardedSite {
    testkit::TempDir dir;
    testkit::TempDir temp;
    webtest::MailTrap trap;
    std::unique_ptr<webtest::PhpServer> server;

    explicit GuardedSite(ContactFormSettings s)
    {
        s.ScriptPath = dir.file("contact.php");
        sitekit::text::writeLineList(BuildMailHandlerScript(s), s.ScriptPath);
        testkit::writeFile(dir.file("index.html"),
                           "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
                           "<title>Contact us</title>\r\n</head>\r\n<body>\r\n<main>\r\n<h1>Contact us</h1>\r\n"
                               + sitekit::text::joinLines(BuildContactFormMarkup(s))
                               + "</main>\r\n</body>\r\n</html>\r\n");
        std::vector<std::string> ini = webtest::PhpTestIni(trap.sendmailPath());
        ini.push_back("sys_temp_dir=" + temp.path().string());
        // Workaround: php -S alone answers one connection at a time, and a
        // connection Chromium opens ahead and leaves idle holds up the page
        // for seconds; with workers of its own each connection has one.
        ::setenv("PHP_CLI_SERVER_WORKERS", "4", 1);
        server = std::make_unique<webtest::PhpServer>(dir.path(), ini);
    }
};

ContactFormSettings Guarded()
{
    ContactFormSettings s;
    s.SpamGuard = true;
    s.Honeypot = true;
    // More work than the default, so that a Send at once surely comes
    // before the proof.
    s.SpamGuardWork = 18;
    return s;
}

// A person's pace: the fields typed key by key, and a moment to read.
void TypeMessage(std::vector<BrowserStep>& steps)
{
    steps.push_back({"type", "[name=name]", "Ann Visitor"});
    steps.push_back({"type", "[name=email]", "ann@example.org"});
    steps.push_back({"type", "[name=subject]", "Question"});
    steps.push_back({"type", "[name=message]", "Hello, see www.example.org please"});
    steps.push_back({"pause", "", "3000"});
}

constexpr char PageText[] = "document.body.innerText";

// The script's answer page once it has loaded, after a Send that may wait
// for the proof. The proof's time varies a lot from one token to the next
// (18 bits: about a second here, many times that now and then, and more on
// a loaded machine), so its wait is a long one.
constexpr char AnswerPage[] =
    "location.pathname == '/contact.php' && document.readyState == 'complete' && document.body.innerText";
constexpr int ProofTime = 120000;

// Fills the form at once and presses Send, as a program driving a browser
// does the moment the page has loaded; the live region's text right after.
constexpr char RobotPresses[] = R"(
    document.querySelector('[name=name]').value = 'Bot';
    document.querySelector('[name=email]').value = 'bot@example.net';
    document.querySelector('[name=subject]').value = 'Offer';
    document.querySelector('[name=message]').value = 'Buy now';
    document.querySelector('[type=submit]').click();
    document.querySelector('[role=status]').textContent)";

// The same without the form's own events: submit() posts what the fields hold.
constexpr char RobotSubmits[] = R"(
    document.querySelector('[name=name]').value = 'Bot';
    document.querySelector('[name=email]').value = 'bot@example.net';
    document.querySelector('[name=subject]').value = 'Offer';
    document.querySelector('[name=message]').value = 'Buy now';
    HTMLFormElement.prototype.submit.call(document.querySelector('form')); 'submitted')";

} // namespace

// One browser, in turn: a person who types and sends; a robot that presses
// Send at load (the form waits and says "Checking…", the script gives the
// text back), after which a person's second press sends it; a robot that
// posts the form's fields itself. Every request of the page went to the
// site.
TEST(SpamGuardInBrowser, PeopleGetThroughAndRobotsDoNot)
{
    GuardedSite site(Guarded());
    std::vector<BrowserStep> steps;
    TypeMessage(steps);
    steps.push_back({"eval", "",
                     "performance.getEntriesByType('resource').map(e => new URL(e.name).origin)"
                     ".every(origin => origin == location.origin)"});
    steps.push_back({"click", "[type=submit]", ""});
    steps.push_back({"wait_for", "", AnswerPage, false, ProofTime});

    steps.push_back({"goto", "", site.server->url("index.html")});
    steps.push_back({"eval", "", RobotPresses});
    steps.push_back({"wait_for", "", AnswerPage, false, ProofTime});
    steps.push_back({"eval", "", "document.querySelector('[name=message]').value"});
    steps.push_back({"pause", "", "3000"});
    steps.push_back({"click", "[type=submit]", ""});
    steps.push_back({"wait_load", "", "", false, ProofTime});
    steps.push_back({"eval", "", PageText});

    steps.push_back({"goto", "", site.server->url("index.html")});
    steps.push_back({"eval", "", RobotSubmits});
    steps.push_back({"wait_load", "", ""});
    steps.push_back({"eval", "", PageText});
    steps.push_back({"errors", "", ""});

    const auto result = webtest::RunInBrowser(site.server->url("index.html"), steps);
    ASSERT_TRUE(result.ok) << result.error << "\n" << result.driverErr << "\n" << site.server->log();
    const auto& v = result.values;
    ASSERT_EQ(v.size(), 9u);
    EXPECT_EQ(v[0], "true") << "a request to another host";
    EXPECT_NE(v[1].find(Sent), std::string::npos) << v[1];
    EXPECT_EQ(v[2], "Checking\u2026");
    EXPECT_NE(v[3].find(CheckAgain), std::string::npos) << v[3];
    EXPECT_EQ(v[4], "Buy now");
    EXPECT_NE(v[5].find(Sent), std::string::npos) << v[5]; // the second press
    EXPECT_EQ(v[6], "submitted");
    EXPECT_NE(v[7].find(CheckAgain), std::string::npos) << v[7];
    EXPECT_EQ(v.back(), "[]");

    const auto mails = site.trap.take();
    ASSERT_EQ(mails.size(), 2u) << site.server->log();
    EXPECT_NE(mails[0].text.find("Ann Visitor"), std::string::npos);
    EXPECT_NE(mails[1].text.find("Buy now"), std::string::npos);
}

// With scripts off (Chromium) the first Send gives the message back, the
// second, after a moment to read it, sends it.
TEST(SpamGuardInBrowser, WithoutScriptsTheSecondPressSends)
{
    if (webtest::BrowserEngine() != "chromium")
        GTEST_SKIP() << "only Chromium turns scripts off";
    GuardedSite site(Guarded());
    std::vector<BrowserStep> steps = {{"scripts", "", "off"}, {"goto", "", site.server->url("index.html")}};
    TypeMessage(steps);
    steps.push_back({"click", "[type=submit]", ""});
    steps.push_back({"wait_load", "", ""});
    steps.push_back({"eval", "", PageText});
    steps.push_back({"pause", "", "3000"});
    steps.push_back({"click", "[type=submit]", ""});
    steps.push_back({"wait_load", "", ""});
    steps.push_back({"eval", "", PageText});
    const auto result = webtest::RunInBrowser(site.server->url("index.html"), steps);
    ASSERT_TRUE(result.ok) << result.error << "\n" << result.driverErr;
    ASSERT_EQ(result.values.size(), 2u);
    EXPECT_NE(result.values[0].find(CheckAgain), std::string::npos) << result.values[0];
    EXPECT_NE(result.values[1].find(Sent), std::string::npos) << result.values[1];
    const auto mails = site.trap.take();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_NE(mails[0].text.find("see www.example.org please"), std::string::npos);
}

// A plain HTTP client, as a text browser: the first post gives the form
// back with a token, the same post with it after the wait sends the mail.
TEST(SpamGuardInBrowser, APlainHttpClientSendsOnTheSecondPost)
{
    if (webtest::BrowserEngine() != "chromium")
        GTEST_SKIP() << "one engine is enough: no browser takes part";
    GuardedSite site(Guarded());
    webtest::FormFields fields = {
        {"name", "Ann"}, {"email", "ann@example.org"}, {"subject", "Hi"}, {"message", "Hello"}, {HoneypotField, ""}};
    const auto first = webtest::HttpPost(site.server->port(), "/contact.php", fields);
    EXPECT_NE(first.body.find(CheckAgain), std::string::npos) << first.body;
    std::smatch token;
    ASSERT_TRUE(std::regex_search(first.body, token, std::regex(R"~(name="form_token" value="([^"]+)")~")));
    fields.push_back({"form_token", token[1]});
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const auto second = webtest::HttpPost(site.server->port(), "/contact.php", fields);
    EXPECT_NE(second.body.find(Sent), std::string::npos) << second.body;
    EXPECT_EQ(site.trap.take().size(), 1u);
}

// In the accessible style, the form with the guard and the guard's pages
// (no token, too many links) pass html-validate and axe-core, and the
// guard's page says why in its one heading and keeps the page language.
TEST(SpamGuardInBrowser, AccessibleStylePagesPassTheValidatorAndAxe)
{
    ContactFormSettings s = Guarded();
    s.Style = MarkupStyle::Accessible;
    s.PageLanguage = "de";
    s.MaxLinks = 0;
    s.Mode = RecipientMode::List;
    s.Recipients = {{"Sales", "sales@example.com"}, {"R&D \"lab\"", "lab@example.com"}};
    GuardedSite site(s);
    webtest::FormFields fields = {{"sendto", "R&D \"lab\""},    {"name", "Zoë"},
                                  {"email", "zoe@example.org"}, {"subject", "Grüße"},
                                  {"message", "Hello <you>"},   {HoneypotField, ""}};
    const std::string script = site.dir.file("contact.php");
    const auto ini = webtest::PhpTestIni(site.trap.sendmailPath());
    std::vector<std::string> files = {site.dir.file("index.html")};
    for (const auto& [file, message, says] : {std::tuple{"guard.html", "Hello <you>", CheckAgain},
                                              std::tuple{"links.html", "see www.example.org", "more than 0 links"}}) {
        fields[4].second = message;
        const auto response = webtest::PostToPhpCgi(script, fields, ini);
        EXPECT_TRUE(response.body.starts_with("<!DOCTYPE html>\r\n<html lang=\"de\">")) << response.body;
        EXPECT_NE(response.body.find(says), std::string::npos) << response.body;
        EXPECT_NE(response.body.find("<h1>Please check your message</h1>"), std::string::npos);
        testkit::writeFile(site.dir.file(file), response.body);
        files.push_back(site.dir.file(file));
    }
    EXPECT_TRUE(site.trap.take().empty());
    if (webtest::BrowserEngine() == "chromium") {
        EXPECT_EQ(webtest::ValidateHtml(files), std::vector<std::string>{});
    }

    testkit::writeFile(site.dir.file("axe.min.js"), testkit::readFile(webtest::AxeScriptPath()));
    std::vector<BrowserStep> steps;
    for (const char* size : {"1280x800", "375x667"}) {
        for (const char* page : {"index.html", "guard.html", "links.html"}) {
            steps.push_back({"viewport", "", size});
            steps.push_back({"goto", "", site.server->url(page)});
            const auto axe = webtest::AxeSteps("/axe.min.js");
            steps.insert(steps.end(), axe.begin(), axe.end());
        }
    }
    const auto result = webtest::RunInBrowser(site.server->url("index.html"), steps);
    ASSERT_TRUE(result.ok) << result.error << "\n" << result.driverErr;
    for (size_t i = 1; i < result.values.size(); i += 2)
        EXPECT_EQ(result.values[i], "[]") << "page " << i / 2;
}
