// SPDX-License-Identifier: MIT
// The accessible markup style, for each set of options: the form and every
// page the script answers with (sent, refused for empty fields, over the
// limit, mail server failed) as real PHP writes them, checked by
// html-validate and by axe-core in a real browser at a desktop's and a
// phone's width; the form filled in and sent with the keyboard alone.

#include "contactform/core/ContactForm.h"
#include "contactform/testing/WebHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>

using namespace contactform;
using webtest::BrowserStep;
using webtest::FormFields;

namespace {

struct OptionSet {
    const char* name;
    ContactFormSettings settings;
};

ContactFormSettings Accessible()
{
    ContactFormSettings s;
    s.Style = MarkupStyle::Accessible;
    return s;
}

// Between them every option: both recipient modes, names that need escaping,
// fields required or not, each delivery option, another page language.
std::vector<OptionSet> OptionSets()
{
    std::vector<OptionSet> sets;
    sets.push_back({"start settings", Accessible()});

    ContactFormSettings list = Accessible();
    list.Mode = RecipientMode::List;
    list.Recipients = {{"Sales", "sales@example.com"},
                       {" Sales", "lead-blank@example.com"},
                       {R"(Tom "T" O'Neil)", "quote@example.com"},
                       {"R&D <lab>", "lt@example.com"},
                       {"Zoë", "umlaut@example.com"}};
    list.ValidateSubject = list.ValidateMessage = false;
    sets.push_back({"list, two fields required", list});

    ContactFormSettings delivery = Accessible();
    delivery.ValidateName = delivery.ValidateSubject = delivery.ValidateMessage = false;
    delivery.SenderAddress = "forms@site.example";
    delivery.Honeypot = true;
    delivery.MaxPerHour = 1;
    delivery.HideRecipient = true;
    sets.push_back({"email only, every delivery option", delivery});

    ContactFormSettings thanks = Accessible();
    thanks.ValidateEmail = false;
    thanks.ThankYouUrl = "https://site.example/thanks.html";
    thanks.PageLanguage = "de-CH";
    sets.push_back({"thank-you page, German", thanks});
    return sets;
}

// A plain page of a site that holds the form, as a site owner would write it.
std::string FormPage(const ContactFormSettings& s)
{
    return "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n"
           "<title>Contact us</title>\r\n</head>\r\n<body>\r\n<main>\r\n<h1>Contact us</h1>\r\n"
        + sitekit::text::joinLines(BuildContactFormMarkup(s)) + "</main>\r\n</body>\r\n</html>\r\n";
}

FormFields Filled(const ContactFormSettings& s)
{
    FormFields fields = {
        {"name", "Ann Visitor"}, {"email", "ann@example.org"}, {"subject", "Hello"}, {"message", "Line one\nLine two"}};
    if (s.Mode == RecipientMode::List)
        fields.push_back({"sendto", s.Recipients.back().Name});
    if (s.Honeypot)
        fields.push_back({HoneypotField, ""});
    return fields;
}

// The form's page and the script in a folder, and each page the script
// answers with, as php-cgi wrote it, in a file of its own beside them.
struct Site {
    testkit::TempDir dir;
    webtest::MailTrap trap;
    std::vector<std::pair<std::string, std::string>> pages; // file name, what it should say
    std::vector<webtest::Mail> mails;

    explicit Site(ContactFormSettings s)
    {
        s.ScriptPath = dir.file("contact.php");
        sitekit::text::writeLineList(BuildMailHandlerScript(s), s.ScriptPath);
        testkit::writeFile(dir.file("index.html"), FormPage(s));

        // The limit's file goes to a folder of the test's own; the failing
        // send uses another, so that the limit has no say there.
        testkit::TempDir temp, otherTemp;
        std::vector<std::string> ini = webtest::PhpTestIni(trap.sendmailPath());
        ini.push_back("sys_temp_dir=" + temp.path().string());
        std::vector<std::string> failing = webtest::PhpTestIni("/bin/false");
        failing.push_back("sys_temp_dir=" + otherTemp.path().string());
        const std::string to = s.Mode == RecipientMode::List ? s.Recipients.back().Address : s.SingleAddress;
        auto answer = [&](const std::string& file, const FormFields& fields, const std::vector<std::string>& with,
                          const std::string& says) {
            const auto response = webtest::PostToPhpCgi(s.ScriptPath, fields, with);
            // A failed send says why in the server's log, and nothing else does.
            EXPECT_EQ(response.err,
                      &with == &failing ? "contact form: mail() did not send the mail to " + to
                              + ": the mail program /bin/false reported a failure\n"
                                        : "")
                << file;
            testkit::writeFile(dir.file(file), response.body);
            pages.push_back({file, says});
        };

        if (s.ThankYouUrl.empty())
            answer("sent.html", Filled(s), ini,
                   s.HideRecipient ? "Email was successfully sent</p>" : "Email was successfully sent to: " + to);
        else
            webtest::PostToPhpCgi(s.ScriptPath, Filled(s), ini);
        mails = trap.take();

        const bool required[] = {s.ValidateName, s.ValidateEmail, s.ValidateSubject, s.ValidateMessage};
        const char* const says[] = {"Name field is empty", "Email field is empty", "Subject field is empty",
                                    "Message field is empty"};
        FormFields empty = Filled(s);
        for (size_t i = 0; i < 4; ++i)
            if (required[i])
                empty[i].second = "";
        std::string all;
        for (size_t i = 0; i < 4; ++i)
            if (required[i])
                all += std::string("<li>") + says[i] + "</li>\n";
        answer("empty.html", empty, ini, all);

        answer("failed.html", Filled(s), failing, "<li>The mail server did not accept the email</li>");
        if (s.MaxPerHour > 0) {
            // The sent page's post counted already.
            answer("limit.html", Filled(s), ini,
                   "<li>Too many emails were sent from your address in the last hour, please try again later</li>");
        }
        EXPECT_TRUE(trap.take().empty());
    }

    // php -S serving the folder, its limit kept apart from the posts above.
    testkit::TempDir serverTemp;
    std::unique_ptr<webtest::PhpServer> Serve()
    {
        std::vector<std::string> ini = webtest::PhpTestIni(trap.sendmailPath());
        ini.push_back("sys_temp_dir=" + serverTemp.path().string());
        return std::make_unique<webtest::PhpServer>(dir.path(), ini);
    }
};

void PrintTo(const OptionSet& set, std::ostream* out)
{
    *out << set.name;
}

class EachOptionSet : public ::testing::TestWithParam<OptionSet> {};

std::string SetName(const ::testing::TestParamInfo<OptionSet>& info)
{
    std::string name = info.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

} // namespace

// What the pages say and that they are sound HTML: one heading, the page
// language, the texts spelt right, the errors as a list, a link back; no
// finding of the validator in any page nor in the page holding the form.
TEST_P(EachOptionSet, PagesSayWhatHappenedAndPassTheValidator)
{
    const ContactFormSettings& s = GetParam().settings;
    Site site(s);
    ASSERT_EQ(site.mails.size(), 1u);
    EXPECT_TRUE(site.mails[0].problems.empty()) << site.mails[0].raw;

    std::vector<std::string> files = {site.dir.file("index.html")};
    for (const auto& [file, says] : site.pages) {
        SCOPED_TRACE(file);
        const std::string page = testkit::readFile(site.dir.file(file));
        files.push_back(site.dir.file(file));
        EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\r\n<html lang=\"" + s.PageLanguage + "\">")) << page;
        EXPECT_NE(page.find(says), std::string::npos) << says << "\n" << page;
        const std::regex heading("<h1>");
        EXPECT_EQ(std::distance(std::sregex_iterator(page.begin(), page.end(), heading), std::sregex_iterator()), 1);
        EXPECT_NE(page.find(R"(<a href="./">Back to the form</a>)"), std::string::npos) << page;
        for (const char* misspelt : {"sucesfully", "feild", "where:"})
            EXPECT_EQ(page.find(misspelt), std::string::npos) << misspelt;
    }
    EXPECT_EQ(webtest::ValidateHtml(files), std::vector<std::string>{});
}

// axe-core finds nothing in the page holding the form nor in any answer
// page, at a desktop's width and at a phone's; at the narrowest phone width
// the form needs no sideways scrolling and its fields show text of 16 px or
// more.
TEST_P(EachOptionSet, NoAxeViolationAndTheFormFitsAPhone)
{
    Site site(GetParam().settings);
    const auto server = site.Serve();
    testkit::writeFile(site.dir.file("axe.min.js"), testkit::readFile(webtest::AxeScriptPath()));
    std::vector<std::string> pages = {"index.html"};
    for (const auto& page : site.pages)
        pages.push_back(page.first);

    std::vector<BrowserStep> steps;
    std::vector<std::string> checked;
    for (const char* size : {"1280x800", "375x667"}) {
        for (const auto& page : pages) {
            steps.push_back({"viewport", "", size});
            steps.push_back({"goto", "", server->url(page)});
            const auto axe = webtest::AxeSteps("/axe.min.js");
            steps.insert(steps.end(), axe.begin(), axe.end());
            checked.push_back(page + " at " + size);
        }
    }
    steps.push_back({"viewport", "", "320x640"});
    steps.push_back({"goto", "", server->url("index.html")});
    steps.push_back({"eval", "", "document.documentElement.scrollWidth <= window.innerWidth"});
    steps.push_back({"eval", "",
                     "[...document.querySelectorAll('.contact-form input:not([tabindex=\"-1\"]), .contact-form "
                     "select, .contact-form textarea')].every(e => parseFloat(getComputedStyle(e).fontSize) >= 16)"});

    const auto result = webtest::RunInBrowser(server->url("index.html"), steps);
    ASSERT_TRUE(result.ok) << result.error << "\n" << result.driverErr;
    ASSERT_EQ(result.values.size(), checked.size() * 2 + 2);
    for (size_t i = 0; i < checked.size(); ++i) {
        EXPECT_EQ(result.values[2 * i], "object") << checked[i];
        EXPECT_EQ(result.values[2 * i + 1], "[]") << checked[i];
    }
    EXPECT_EQ(result.values[checked.size() * 2], "true") << "sideways scrolling at 320 px";
    EXPECT_EQ(result.values[checked.size() * 2 + 1], "true") << "field text under 16 px";
}

// A desktop window of 1280 x 800 zoomed to 200 %: the page is 640 CSS pixels
// wide at two device pixels each. The form needs no sideways scrolling; Tab
// reaches every control in order, and the control that has the focus shows
// its whole width and at least its first line (a box taller than the rest of
// the window is scrolled no further by either engine), with the focus mark
// drawn: a solid outline of 2 px or more that it does not have without the
// focus.
TEST_P(EachOptionSet, AtTwiceTheZoomTheKeyboardReachesEveryControlAndShowsWhereItIs)
{
    const ContactFormSettings& s = GetParam().settings;
    Site site(s);
    const auto server = site.Serve();

    std::vector<std::string> expected = {"2 640 fits"};
    if (s.Mode == RecipientMode::List)
        expected.push_back("sendto");
    for (const char* control : {"name", "email", "subject", "message", "submit"})
        expected.push_back(control);
    // Each control's look without the focus, kept to compare; the zoom and
    // whether the page fits.
    constexpr auto atStart = R"(
        window.mark = e => (s => `${s.outlineStyle} ${s.outlineWidth} ${s.outlineColor} ${s.boxShadow}`)(
            getComputedStyle(e));
        window.unfocused = new Map(
            [...document.querySelectorAll('.contact-form :is(input, select, textarea, button)')].map(e => [e, mark(e)]));
        `${devicePixelRatio} ${innerWidth} ${document.documentElement.scrollWidth <= innerWidth ? 'fits' : 'scrolls'}`)";
    // The control that has the focus: its name, then what is wrong with it.
    constexpr auto focused = R"((e => {
        const r = e.getBoundingClientRect(), s = getComputedStyle(e);
        const inView = r.left >= 0 && r.right <= innerWidth && r.top >= 0 && r.top + 24 <= innerHeight;
        const marked = s.outlineStyle == 'solid' && parseFloat(s.outlineWidth) >= 2 && mark(e) != unfocused.get(e);
        return [e.name || e.type, inView ? '' : 'out of view', marked ? '' : 'unmarked'].filter(t => t).join(' ');
    })(document.activeElement))";
    std::vector<BrowserStep> steps = {
        {"viewport", "", "640x400@2"}, {"goto", "", server->url("index.html")}, {"eval", "", atStart}};
    for (size_t i = 1; i < expected.size(); ++i) {
        steps.push_back({"key", "", "Tab"});
        steps.push_back({"eval", "", focused});
    }

    const auto result = webtest::RunInBrowser(server->url("index.html"), steps);
    ASSERT_TRUE(result.ok) << result.error << "\n" << result.driverErr;
    EXPECT_EQ(result.values, expected);
}

INSTANTIATE_TEST_SUITE_P(AccessibleStyle, EachOptionSet, ::testing::ValuesIn(OptionSets()), SetName);

// With the keyboard alone, from the top of the page: Tab to each field and
// type, Tab on to the send button past the trap field, and Enter. The mail
// goes out and the success page follows; an empty required field is caught
// by the browser before anything is posted.
TEST(AccessibleStyle, KeyboardAloneSendsTheMail)
{
    ContactFormSettings s = OptionSets()[2].settings;
    s.ValidateName = true;
    s.Mode = RecipientMode::List;
    s.Recipients = {{"Sales", "sales@example.com"}, {"Service", "help@example.com"}};
    Site site(s);
    const auto server = site.Serve();
    const std::string focused = "document.activeElement.name || document.activeElement.type";

    std::vector<BrowserStep> steps = {{"key", "", "Tab"}, {"eval", "", focused}};
    // Enter in an empty required field: the browser keeps the page.
    steps.push_back({"key", "", "Tab"});
    steps.push_back({"key", "", "Enter"});
    steps.push_back({"eval", "", "location.pathname + ' ' + document.activeElement.name"});
    for (const char* text : {"Zoë Visitor", "zoe@example.org", "Grüße", "Hello"}) {
        steps.push_back({"eval", "", focused});
        steps.push_back({"type", "", text});
        steps.push_back({"key", "", "Tab"});
    }
    steps.push_back({"eval", "", focused}); // past the trap field
    steps.push_back({"key", "", "Enter"});
    steps.push_back(
        {"wait_for", "", "location.pathname == '/contact.php' && document.querySelector('h1').textContent"});

    const auto result = webtest::RunInBrowser(server->url("index.html"), steps);
    ASSERT_TRUE(result.ok) << result.error << "\n" << result.driverErr << "\n" << server->log();
    EXPECT_EQ(result.values,
              (std::vector<std::string>{"sendto", "/index.html name", "name", "email", "subject", "message", "submit",
                                        "Email sent"}));
    const auto mails = site.trap.take();
    ASSERT_EQ(mails.size(), 1u) << server->log();
    EXPECT_EQ(mails[0].header("To"), "sales@example.com");
    EXPECT_EQ(mails[0].decodedHeader("Subject"), "[webform] Grüße");
    EXPECT_NE(mails[0].text.find("Message: \r\nHello\r\n"), std::string::npos) << mails[0].text;
}
