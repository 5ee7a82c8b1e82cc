// The generated mail-handler script run by real PHP (php -S on 127.0.0.1, and
// php-cgi for a broken mail setup), with every error shown in the page and
// each mail caught by a sendmail stand-in.

#include "contactform/core/ContactForm.h"
#include "contactform/core/tests/harness/WebHarness.h"

#include <gtest/gtest.h>

#include <regex>

using namespace contactform;
using webtest::FormFields;

namespace {

// What the visitor's browser gets, and what PHP said besides.
struct Answer {
    int status = 0;
    std::string body;
    std::string err;
};

const char* const PhpMessages[] = {"Warning:", "Notice:", "Deprecated:", "Fatal error", "Parse error", "Uncaught"};

void ExpectNoPhpMessages(const Answer& response)
{
    for (const char* message : PhpMessages) {
        EXPECT_EQ(response.body.find(message), std::string::npos) << message << " in page:\n" << response.body;
        EXPECT_EQ(response.err.find(message), std::string::npos) << message << " on stderr:\n" << response.err;
    }
}

const char* const EmptyFieldLines[] = {"Name feild is empty", "Email feild is empty", "Subject feild is empty",
                                       "Message feild is empty"};

// Which of name, email, subject, message the error page names as empty.
std::vector<bool> NamedEmptyFields(const std::string& page)
{
    std::vector<bool> named;
    for (const char* line : EmptyFieldLines)
        named.push_back(page.find(line) != std::string::npos);
    return named;
}

bool IsSuccessPage(const std::string& page)
{
    return page.find("Email was sucesfully sent to: ") != std::string::npos;
}

FormFields Filled(const std::string& sendto = {}, bool withSendto = false)
{
    FormFields fields = {{"name", "Ann Visitor"}, {"email", "ann@example.org"}, {"subject", "Hello"},
                         {"message", "Line one\nLine two"}};
    if (withSendto || !sendto.empty())
        fields.insert(fields.begin(), {"sendto", sendto});
    return fields;
}

ContactFormSettings Settings()
{
    ContactFormSettings s;
    s.SingleAddress = ExampleRecipientAddress;
    return s;
}

// Bit 0 to 3 of `flags` require name, email, subject, message.
ContactFormSettings Requiring(int flags)
{
    ContactFormSettings s = Settings();
    s.ValidateName = flags & 1;
    s.ValidateEmail = flags & 2;
    s.ValidateSubject = flags & 4;
    s.ValidateMessage = flags & 8;
    return s;
}

// Names a build may meet: blanks at the ends and repeated, characters with a
// meaning in PHP strings or HTML, and names PHP's loose comparison would
// take as equal numbers.
const std::vector<RecipientEntry> AwkwardRecipients = {
    {"Sales", "sales@example.com"},
    {" Sales", "lead-blank@example.com"},
    {"Sales ", "trail-blank@example.com"},
    {"Sales  team", "two-blanks@example.com"},
    {R"(Tom "T" O'Neil)", "quotes@example.com"},
    {R"(C:\dir\)", "backslash@example.com"},
    {"$HOME {$x}", "dollar@example.com"},
    {"R&D <lab>", "html&chars@example.com"},
    {"1", "one@example.com"},
    {"01", "zero-one@example.com"},
    {"1.0", "one-point-zero@example.com"},
    {"Zoë", "umlaut@example.com"},
};

class MailScriptTest : public ::testing::Test {
protected:
    webtest::TempDir dir;
    webtest::MailTrap trap;
    webtest::PhpServer server{dir.path(), webtest::PhpTestIni(trap.sendmailPath())};

    // Writes the script into the server's folder; gives its file name.
    std::string Write(ContactFormSettings s, const std::string& name = "contact.php")
    {
        s.ScriptPath = dir.file(name);
        platform::writeLineList(BuildMailHandlerScript(s), s.ScriptPath);
        return name;
    }

    Answer Post(const std::string& script, const FormFields& fields)
    {
        const std::string logBefore = server.log();
        const auto response = webtest::HttpPost(server.port(), "/" + script, fields);
        EXPECT_EQ(response.status, 200) << response.headers;
        return {response.status, response.body, server.log().substr(logBefore.size())};
    }
};

} // namespace

TEST_F(MailScriptTest, PhpAcceptsEveryGeneratedScript)
{
    std::vector<ContactFormSettings> variants;
    for (int flags = 1; flags < 16; ++flags) {
        variants.push_back(Requiring(flags));
    }
    ContactFormSettings awkward = Settings();
    awkward.Mode = RecipientMode::List;
    awkward.Recipients = AwkwardRecipients;
    awkward.Recipients.push_back({R"(end\)", R"(x"\$y@example.com)"});
    awkward.SubjectPrefix = R"([a "b" $c \d {$e}\)";
    variants.push_back(awkward);
    ContactFormSettings empty = Settings();
    empty.SingleAddress = R"(\)";
    empty.SubjectPrefix = "";
    variants.push_back(empty);

    for (size_t i = 0; i < variants.size(); ++i) {
        std::string output;
        EXPECT_TRUE(webtest::PhpLint(dir.file(Write(variants[i], "v" + std::to_string(i) + ".php")), &output))
            << "variant " << i << ": " << output;
    }
}

TEST_F(MailScriptTest, EachChoiceReachesItsOwnAddressAnUnknownOneTheFirst)
{
    ContactFormSettings s = Settings();
    s.Mode = RecipientMode::List;
    s.Recipients = AwkwardRecipients;
    const auto script = Write(s);

    struct Choice { FormFields fields; std::string address; };
    std::vector<Choice> choices;
    for (const auto& entry : AwkwardRecipients)
        choices.push_back({Filled(entry.Name, true), entry.Address});
    choices.push_back({Filled("Nobody", true), "sales@example.com"});
    choices.push_back({Filled("", true), "sales@example.com"});
    choices.push_back({Filled(), "sales@example.com"}); // not posted at all
    choices.push_back({Filled("1e0", true), "sales@example.com"});

    for (const auto& choice : choices) {
        SCOPED_TRACE(webtest::UrlEncodeForm(choice.fields));
        const auto response = Post(script, choice.fields);
        ExpectNoPhpMessages(response);
        EXPECT_TRUE(IsSuccessPage(response.body)) << response.body;
        const auto mails = trap.take();
        ASSERT_EQ(mails.size(), 1u);
        EXPECT_EQ(mails[0].header("To"), choice.address);
        std::string shown = choice.address;
        if (auto amp = shown.find('&'); amp != std::string::npos)
            shown.replace(amp, 1, "&amp;");
        EXPECT_NE(response.body.find("sent to: " + shown + "</font>"), std::string::npos) << response.body;
    }
}

TEST_F(MailScriptTest, MailCarriesPrefixedSubjectSenderAndText)
{
    struct Case { std::string prefix, subject, expected; };
    for (const auto& c : std::vector<Case>{
             {"[webform]", "Hello", "[webform] Hello"},
             {R"([a "b" $c \d {$e}\)", "Hi $there", R"([a "b" $c \d {$e}\ Hi $there)"},
             {"", "Plain", " Plain"},
         }) {
        ContactFormSettings s = Settings();
        s.SubjectPrefix = c.prefix;
        FormFields fields = Filled();
        fields[2].second = c.subject;
        const auto response = Post(Write(s), fields);
        ExpectNoPhpMessages(response);
        const auto mails = trap.take();
        ASSERT_EQ(mails.size(), 1u);
        EXPECT_EQ(mails[0].header("Subject"), c.expected);
        EXPECT_EQ(mails[0].header("To"), "you@example.com");
        EXPECT_EQ(mails[0].header("From"), "Ann Visitor <ann@example.org>");
        EXPECT_NE(mails[0].body.find("Message from: Ann Visitor"), std::string::npos);
        EXPECT_NE(mails[0].body.find("Line one\nLine two"), std::string::npos);
        EXPECT_TRUE(std::regex_search(mails[0].body, std::regex(R"(Host: 127\.0\.0\.1\.\S+)")));
        EXPECT_TRUE(std::regex_search(mails[0].body, std::regex(R"(Time: \d{1,2}:\d\d:\d\d on \d{1,2}/\d\d/\d\d)")))
            << mails[0].body;
    }
}

// For each choice of required fields: all left empty, each one left empty
// alone, and each one not posted at all. The error page names exactly the
// required fields that are empty, and no mail goes out.
TEST_F(MailScriptTest, EmptyRequiredFieldsGiveTheErrorPageNamingExactlyThem)
{
    const char* const fieldNames[] = {"name", "email", "subject", "message"};
    for (int flags = 1; flags < 16; ++flags) {
        const auto script = Write(Requiring(flags), "f" + std::to_string(flags) + ".php");
        auto required = [flags](int field) { return (flags >> field & 1) != 0; };

        struct Request { FormFields fields; std::vector<bool> empty; };
        std::vector<Request> posts;
        FormFields allEmpty;
        for (const char* name : fieldNames)
            allEmpty.push_back({name, ""});
        posts.push_back({allEmpty, {true, true, true, true}});
        posts.push_back({{}, {true, true, true, true}});
        for (int field = 0; field < 4; ++field) {
            std::vector<bool> empty(4, false);
            empty[field] = true;
            FormFields oneEmpty = Filled();
            oneEmpty[field].second = "";
            posts.push_back({oneEmpty, empty});
            FormFields oneMissing = Filled();
            oneMissing.erase(oneMissing.begin() + field);
            posts.push_back({oneMissing, empty});
        }

        for (const auto& post : posts) {
            SCOPED_TRACE("flags " + std::to_string(flags) + ", post " + webtest::UrlEncodeForm(post.fields));
            std::vector<bool> expected(4);
            bool refused = false;
            for (int field = 0; field < 4; ++field) {
                expected[field] = required(field) && post.empty[field];
                refused |= expected[field];
            }
            const auto response = Post(script, post.fields);
            const auto mails = trap.take();
            if (refused) {
                ExpectNoPhpMessages(response);
                EXPECT_FALSE(IsSuccessPage(response.body));
                EXPECT_NE(response.body.find("Email message wasn't sent"), std::string::npos);
                EXPECT_EQ(NamedEmptyFields(response.body), expected) << response.body;
                EXPECT_TRUE(mails.empty());
            } else {
                // A field that is not required may be left empty; the mail goes.
                EXPECT_TRUE(IsSuccessPage(response.body)) << response.body;
                EXPECT_EQ(mails.size(), 1u);
            }
        }
    }
}

// A later required field is tested for a true value, so "0" there stops the
// mail; the error page then names that field rather than nothing.
TEST_F(MailScriptTest, ZeroInALaterRequiredFieldIsNamed)
{
    const auto script = Write(Settings());
    FormFields fields = Filled();
    fields[3].second = "0";
    const auto response = Post(script, fields);
    ExpectNoPhpMessages(response);
    EXPECT_EQ(NamedEmptyFields(response.body), (std::vector<bool>{false, false, false, true}));
    EXPECT_TRUE(trap.take().empty());

    fields = Filled();
    fields[0].second = "0"; // the first required field is compared with "" only
    EXPECT_TRUE(IsSuccessPage(Post(script, fields).body));
}

TEST_F(MailScriptTest, AFailedSendIsNotReportedAsSent)
{
    const auto script = dir.file(Write(Settings()));
    const auto response = webtest::PostToPhpCgi(script, Filled(), webtest::PhpTestIni("/bin/false"));
    ExpectNoPhpMessages({response.exitCode, response.body, response.err});
    EXPECT_FALSE(IsSuccessPage(response.body)) << response.body;
    EXPECT_NE(response.body.find("The mail server did not accept the email<br>"), std::string::npos) << response.body;
    EXPECT_NE(response.body.find("Email message wasn't sent"), std::string::npos);
    EXPECT_EQ(NamedEmptyFields(response.body), std::vector<bool>(4, false));
}

TEST_F(MailScriptTest, LineBreaksInVisitorTextsAddNoHeader)
{
    const auto script = Write(Settings());
    const FormFields fields = {
        {"name", "Eve\r\nBcc: spy1@example.net"},
        {"email", "eve@example.org\r\nCc: spy2@example.net\nBcc: spy3@example.net"},
        {"subject", "Hi\r\nBcc: spy4@example.net\r\n Bcc: spy5@example.net"},
        {"message", "Body\r\n\r\nBcc: spy6@example.net"},
    };
    const auto response = Post(script, fields);
    ExpectNoPhpMessages(response);
    EXPECT_TRUE(IsSuccessPage(response.body)) << response.body;
    const auto mails = trap.take();
    ASSERT_EQ(mails.size(), 1u);
    const auto& mail = mails[0];
    for (const auto& [name, value] : mail.headers)
        EXPECT_TRUE(name == "To" || name == "Subject" || name == "From") << name << ": " << value;
    EXPECT_EQ(mail.headerCount("From"), 1u);
    EXPECT_EQ(mail.header("From"), "EveBcc: spy1@example.net <eve@example.orgCc: spy2@example.netBcc: spy3@example.net>");
}

TEST_F(MailScriptTest, PagesEscapeWhatTheyEcho)
{
    ContactFormSettings s = Settings();
    s.SingleAddress = R"(<b>"boss"</b>&co@example.com)";
    const FormFields fields = {
        {"name", "Ann"},
        {"email", R"(<script>alert("e")</script>)"},
        {"subject", R"(<i>"Hi"</i> & 'bye')"},
        {"message", "<img src=x onerror=alert(1)>"},
    };
    const auto response = Post(Write(s), fields);
    ExpectNoPhpMessages(response);
    const std::string& page = response.body;
    for (const char* raw : {"<b>\"boss\"", "<script>", "<i>", "<img"})
        EXPECT_EQ(page.find(raw), std::string::npos) << raw << " in\n" << page;
    EXPECT_NE(page.find("sent to: &lt;b&gt;&quot;boss&quot;&lt;/b&gt;&amp;co@example.com</font>"), std::string::npos) << page;
    EXPECT_NE(page.find("<b>Subject:</b> &lt;i&gt;&quot;Hi&quot;&lt;/i&gt; &amp; &#039;bye&#039;<br>"), std::string::npos) << page;
    EXPECT_NE(page.find("<b>From:</b> &lt;script&gt;alert(&quot;e&quot;)&lt;/script&gt; <br>"), std::string::npos) << page;
    EXPECT_NE(page.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos) << page;
}
