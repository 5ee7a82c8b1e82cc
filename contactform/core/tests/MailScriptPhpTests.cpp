// SPDX-License-Identifier: MIT
// The generated mail-handler script run by real PHP (php -S on 127.0.0.1, and
// php-cgi for a broken mail setup), with every error shown in the page and
// each mail caught by a sendmail stand-in.

#include "contactform/core/ContactForm.h"
#include "contactform/testing/WebHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>

using namespace contactform;
using webtest::FormFields;

namespace {

// What the visitor's browser gets, and what PHP said besides.
struct Answer {
    // HTTP status when filled by Post. The php-cgi tests put the process's exit code in this slot,
    // and ExpectNoPhpMessages never reads it.
    int status = 0;
    std::string body;
    // What the server's log gained during the request, or the stderr of a php-cgi run.
    std::string err;
};

// Matched as plain substrings, so a page that holds one of these words for another reason fails
// too. Keep such words out of the posted texts.
const char* const PhpMessages[] = {"Warning:", "Notice:", "Deprecated:", "Fatal error", "Parse error", "Uncaught"};

// Uses EXPECT rather than ASSERT, so one call reports each message found in both places and the
// calling test goes on.
void ExpectNoPhpMessages(const Answer& response)
{
    for (const char* message : PhpMessages) {
        EXPECT_EQ(response.body.find(message), std::string::npos) << message << " in page:\n" << response.body;
        EXPECT_EQ(response.err.find(message), std::string::npos) << message << " on stderr:\n" << response.err;
    }
}

// The order is that of name, email, subject, message, since results are compared by position. The
// spelling has to be the one the script prints; a line corrected here alone would never be found.
const char* const EmptyFieldLines[] = {"Name feild is empty", "Email feild is empty", "Subject feild is empty",
                                       "Message feild is empty"};

// Which of name, email, subject, message the error page names as empty.
std::vector<bool> NamedEmptyFields(const std::string& page)
{
    // Gets one entry per line of EmptyFieldLines, so the result has four entries even for a page
    // that names nothing: {false, false, false, false}.
    std::vector<bool> named;
    for (const char* line : EmptyFieldLines)
        named.push_back(page.find(line) != std::string::npos);
    return named;
}

// Looks for the sentence up to "to: ", so it answers false for a page that hides the recipient and
// for one with other wording. Tests of those pages search for their own text.
bool IsSuccessPage(const std::string& page)
{
    return page.find("Email was sucesfully sent to: ") != std::string::npos;
}

// The flag exists to tell two posts apart: Filled("", true) posts an empty sendto, while Filled()
// posts no sendto at all. A sendto that is not empty is posted whatever the flag says.
FormFields Filled(const std::string& sendto = {}, bool withSendto = false)
{
    // Tests reach into this by position: 0 name, 1 email, 2 subject, 3 message. Changing the order
    // would make them alter the wrong field.
    FormFields fields = {
        {"name", "Ann Visitor"}, {"email", "ann@example.org"}, {"subject", "Hello"}, {"message", "Line one\nLine two"}};
    // Goes in front and moves the other fields up by one, so the positions above hold only for a
    // form without sendto.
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
    // Each mask leaves zero or one bit, and any bit left counts as true. Flags 5, binary 0101,
    // requires name and subject and leaves email and message optional.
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

// GoogleTest builds a new fixture for each test, so scripts and mails of one test are not seen by
// the next, and file names may be used again.
class MailScriptTest : public ::testing::Test {
protected:
    testkit::TempDir dir;
    webtest::MailTrap trap;
    // Declared last because its initialiser uses both dir and trap. Members are built in order of
    // declaration and destroyed in reverse, so the server also goes before its folder and its mail
    // program do.
    webtest::PhpServer server{dir.path(), webtest::PhpTestIni(trap.sendmailPath())};

    // Writes the script into the server's folder; gives its file name.
    std::string Write(ContactFormSettings s, const std::string& name = "contact.php")
    {
        // The settings came by value, so setting the path leaves the caller's copy alone. A second
        // call with the same name replaces the first script.
        s.ScriptPath = dir.file(name);
        sitekit::text::writeLineList(BuildMailHandlerScript(s), s.ScriptPath);
        // The bare name fits the URL that Post builds. Linting and php-cgi need a path instead, so
        // those tests wrap the result in dir.file.
        return name;
    }

    // The mails sent since the last call; each must be well-formed.
    std::vector<webtest::Mail> Mails()
    {
        // Tests count mails per post, so this has to be called after each post that may send;
        // mails left in the trap would be counted with the next post.
        auto mails = trap.take();
        for (const auto& mail : mails)
            EXPECT_TRUE(mail.problems.empty()) << ::testing::PrintToString(mail.problems) << "\n" << mail.raw;
        return mails;
    }

    // For pages answered with 200 by the fixture's own server. Tests that expect a redirect, or
    // that run another server, call HttpPost themselves.
    Answer Post(const std::string& script, const FormFields& fields)
    {
        // The log is read before the request so that its length marks where this request's part
        // begins. This relies on the log only growing: substr throws if the start lies past the
        // end.
        const std::string logBefore = server.log();
        const auto response = webtest::HttpPost(server.port(), "/" + script, fields);
        EXPECT_EQ(response.status, 200) << response.headers;
        return {response.status, response.body, server.log().substr(logBefore.size())};
    }
};

} // namespace

// Only checks that PHP can parse each script; nothing is posted and no mail is sent. What the
// scripts do is left to the other tests.
TEST_F(MailScriptTest, PhpAcceptsEveryGeneratedScript)
{
    std::vector<ContactFormSettings> variants;
    // Runs from 1 to 15, every combination with at least one required field.
    for (int flags = 1; flags < 16; ++flags) {
        variants.push_back(Requiring(flags));
    }
    ContactFormSettings awkward = Settings();
    awkward.Mode = RecipientMode::List;
    awkward.Recipients = AwkwardRecipients;
    // A backslash at the end is the hard case for a quoted PHP string: written unescaped, it would
    // take the closing quote with it and the rest of the script would no longer parse.
    awkward.Recipients.push_back({R"(end\)", R"(x"\$y@example.com)"});
    awkward.SubjectPrefix = R"([a "b" $c \d {$e}\)";
    variants.push_back(awkward);
    ContactFormSettings empty = Settings();
    // The whole address is one backslash, so nothing but the escaping stands between it and the
    // closing quote. The empty prefix covers the other extreme.
    empty.SingleAddress = R"(\)";
    empty.SubjectPrefix = "";
    variants.push_back(empty);
    // Copies the awkward variant, so the options are written together with the list of recipients
    // and the prefix full of quotes.
    ContactFormSettings options = awkward;
    options.SenderAddress = "forms@site.example";
    options.Honeypot = true;
    options.MaxPerHour = 5;
    options.ThankYouUrl = R"(https://site.example/"thanks"/$x\)";
    options.HideRecipient = true;
    variants.push_back(options);
    // The same options again with one recipient and without the honeypot, which covers the other
    // branch of both choices.
    options.Mode = RecipientMode::Single;
    options.Honeypot = false;
    variants.push_back(options);

    // Nineteen scripts in all: fifteen from the flags, then the awkward, the empty and the two
    // option variants. Each gets its own file, v0.php to v18.php, and the number in a failure
    // gives the place in that order.
    for (size_t i = 0; i < variants.size(); ++i) {
        std::string output;
        EXPECT_TRUE(webtest::PhpLint(dir.file(Write(variants[i], "v" + std::to_string(i) + ".php")), &output))
            << "variant " << i << ": " << output;
    }
}

TEST_F(MailScriptTest, EachChoiceReachesItsOwnAddressAnUnknownOneTheFirst)
{
    // Recipients that differ only by a blank or by the way a number is written must stay apart.
    // "Sales", " Sales" and "Sales " are three choices with three addresses.
    ContactFormSettings s = Settings();
    s.Mode = RecipientMode::List;
    s.Recipients = AwkwardRecipients;
    const auto script = Write(s);

    struct Choice {
        FormFields fields;
        std::string address;
    };
    std::vector<Choice> choices;
    // Passes true although each name has text, so that sendto would be posted even for an entry
    // with an empty name.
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
        const auto mails = Mails();
        // ASSERT, because the next line reads mails[0]; with no mail the test has to stop here.
        ASSERT_EQ(mails.size(), 1u);
        EXPECT_EQ(mails[0].header("To"), choice.address);
        std::string shown = choice.address;
        if (auto amp = shown.find('&'); amp != std::string::npos)
            shown.replace(amp, 1, "&amp;");
        EXPECT_NE(response.body.find("sent to: " + shown + "</font>"), std::string::npos) << response.body;
    }
}

// The subject reads as the prefix, a blank and the visitor's subject in every
// mail program: plain ASCII as it is, anything else in encoded words; a
// subject too long for one header line is cut, never a character in two.
TEST_F(MailScriptTest, MailCarriesPrefixedSubjectSenderAndText)
{
    const std::string longSubject(2000, 'x');
    // The character takes three bytes in UTF-8, so this text is 1200 bytes long and a cut at a
    // fixed byte can fall inside a character.
    const std::string longWide = [] {
        std::string text;
        for (int i = 0; i < 400; ++i)
            text += "東";
        return text;
    }();
    struct Case {
        std::string prefix, subject, expected;
    };
    // The long cases show the cut. "[webform] " takes 10 bytes, and 890 letters x make 900. For
    // the wide text, 890 bytes would be 296 characters and two bytes of the next, so it ends at
    // 888 bytes, 296 whole characters. An empty prefix still leaves its blank, and a subject that
    // looks like an encoded word must arrive as typed.
    for (const auto& c : std::vector<Case>{
             {"[webform]", "Hello", "[webform] Hello"},
             {"[webform]", "Grüße aus 東京", "[webform] Grüße aus 東京"},
             {"[Anfrage für uns]", "Hi", "[Anfrage für uns] Hi"},
             {R"([a "b" $c \d {$e}\)", "Hi $there", R"([a "b" $c \d {$e}\ Hi $there)"},
             {"", "Plain", " Plain"},
             {"[webform]", "  blanks  ", "[webform]   blanks  "},
             {"[webform]", "=?UTF-8?B?SGk=?=", "[webform] =?UTF-8?B?SGk=?="},
             {"[webform]", longSubject, "[webform] " + longSubject.substr(0, 890)},
             {"[webform]", longWide, "[webform] " + longWide.substr(0, 888)},
         }) {
        SCOPED_TRACE(c.subject.substr(0, 40));
        ContactFormSettings s = Settings();
        s.SubjectPrefix = c.prefix;
        FormFields fields = Filled();
        // Position 2 is the subject.
        fields[2].second = c.subject;
        // Each case writes contact.php anew under the same name, so the post runs the script with
        // this case's prefix.
        const auto response = Post(Write(s), fields);
        ExpectNoPhpMessages(response);
        const auto mails = Mails();
        ASSERT_EQ(mails.size(), 1u);
        const auto& mail = mails[0];
        // Compared after decoding, so the check holds whether the subject went out as plain ASCII
        // or in encoded words.
        EXPECT_EQ(mail.decodedHeader("Subject"), c.expected);
        EXPECT_EQ(mail.mailboxes.at("To"), std::vector<std::string>{"you@example.com"});
        EXPECT_EQ(mail.mailboxes.at("From"), std::vector<std::string>{"ann@example.org"});
        EXPECT_EQ(mail.displayNames.at("From"), std::vector<std::string>{"Ann Visitor"});
        EXPECT_NE(mail.text.find("Message from: Ann Visitor\r\n"), std::string::npos) << mail.text;
        EXPECT_NE(mail.text.find("Line one\r\nLine two\r\n"), std::string::npos) << mail.text;
        // The default script puts a dot and the looked-up name after the address. Only the form is
        // checked, because the name depends on the machine the test runs on.
        EXPECT_TRUE(std::regex_search(mail.text, std::regex(R"(Host: 127\.0\.0\.1\.\S+)")));
        // Checks the form only, since the clock moves between the post and the check.
        EXPECT_TRUE(std::regex_search(mail.text, std::regex(R"(Time: \d{1,2}:\d\d:\d\d on \d{1,2}/\d\d/\d\d)")))
            << mail.text;
    }
}

// The mail's text has CR LF line ends however the script's own lines end
// after an upload, and its long lines survive the trip whole.
TEST_F(MailScriptTest, MailTextKeepsItsLinesWhateverTheScriptsLineEnds)
{
    const std::string script = Write(Settings());
    // The script as written is the source for both variants. Taking out each CR gives the LF one,
    // and turning each LF of that into CR gives the CR one, so the three differ in nothing but
    // line ends.
    const std::string crlf = testkit::readFile(dir.file(script));
    std::string lf;
    for (char c : crlf)
        if (c != '\r')
            lf += c;
    std::string cr = lf;
    std::replace(cr.begin(), cr.end(), '\n', '\r');
    // Far above the 998 characters a line of a mail may have, so it only arrives in one piece if
    // the text is encoded for the trip.
    const std::string longLine(3000, 'y');
    for (const auto& [name, content] :
         std::vector<std::pair<std::string, std::string>>{{"lf.php", lf}, {"cr.php", cr}}) {
        SCOPED_TRACE(name);
        testkit::writeFile(dir.file(name), content);
        FormFields fields = Filled();
        // Holds a lone CR, a lone LF and a CR LF pair. Each has to come out as exactly one CR LF;
        // a pair turned into two line ends would put an empty line after "Windows".
        fields[3].second = "Mac\rUnix\nWindows\r\n" + longLine;
        const auto response = Post(name, fields);
        ExpectNoPhpMessages(response);
        EXPECT_TRUE(IsSuccessPage(response.body)) << response.body;
        const auto mails = Mails();
        ASSERT_EQ(mails.size(), 1u);
        // These lines come from the script's own text, not from the visitor, so they show that the
        // line ends of the file do not reach the mail.
        EXPECT_NE(mails[0].text.find("\r\nMessage from: Ann Visitor\r\nSubject: Hello\r\n"), std::string::npos)
            << mails[0].text;
        EXPECT_NE(mails[0].text.find("\r\nMac\r\nUnix\r\nWindows\r\n" + longLine + "\r\n"), std::string::npos);
    }
}

// For each choice of required fields: all left empty, and each one left
// empty alone, not posted at all, posted as an array or as a NUL byte. The
// error page names exactly the required fields that are empty, and no mail
// goes out.
TEST_F(MailScriptTest, EmptyRequiredFieldsGiveTheErrorPageNamingExactlyThem)
{
    // The same order as the bits of Requiring, the entries of Filled and EmptyFieldLines. The test
    // uses one index for all of them.
    const char* const fieldNames[] = {"name", "email", "subject", "message"};
    for (int flags = 1; flags < 16; ++flags) {
        const auto script = Write(Requiring(flags), "f" + std::to_string(flags) + ".php");
        // The shift binds tighter than the "&", so this reads (flags >> field) & 1. With flags 6,
        // binary 0110, it is true for fields 1 and 2, email and subject.
        auto required = [flags](int field) { return (flags >> field & 1) != 0; };

        struct Request {
            FormFields fields;
            // Which fields arrive without text, whether they are required or not; what the page
            // should name is worked out per script below.
            std::vector<bool> empty;
        };
        // Eighteen posts for each script: two with everything empty and four for each of the four
        // fields.
        std::vector<Request> posts;
        FormFields allEmpty;
        for (const char* name : fieldNames)
            allEmpty.push_back({name, ""});
        posts.push_back({allEmpty, {true, true, true, true}});
        // No fields at all, which has to give the same page as four fields posted empty.
        posts.push_back({{}, {true, true, true, true}});
        for (int field = 0; field < 4; ++field) {
            std::vector<bool> empty(4, false);
            empty[field] = true;
            FormFields oneEmpty = Filled();
            oneEmpty[field].second = "";
            posts.push_back({oneEmpty, empty});
            FormFields oneMissing = Filled();
            // Erasing moves the later fields down, which does no harm because each variant starts
            // from a fresh Filled().
            oneMissing.erase(oneMissing.begin() + field);
            posts.push_back({oneMissing, empty});
            FormFields oneArray = Filled(); // name[]=x: not a text, so no text at all
            oneArray[field].first += "[]";
            posts.push_back({oneArray, empty});
            FormFields oneNul = Filled();
            // Built by length, since the literal "\0" turned into a string would be empty and
            // repeat the first variant.
            oneNul[field].second = std::string(1, '\0');
            posts.push_back({oneNul, empty});
        }

        for (const auto& post : posts) {
            SCOPED_TRACE("flags " + std::to_string(flags) + ", post " + webtest::UrlEncodeForm(post.fields));
            // A field is expected on the page when it is both required and empty. With flags 5 and
            // all fields empty that gives {true, false, true, false}; with flags 5 and only the
            // email empty nothing is expected and the mail goes.
            std::vector<bool> expected(4);
            bool refused = false;
            for (int field = 0; field < 4; ++field) {
                expected[field] = required(field) && post.empty[field];
                refused |= expected[field];
            }
            const auto response = Post(script, post.fields);
            // Taken before the branches, so the trap is empty for the next post however this one
            // ends.
            const auto mails = Mails();
            if (refused) {
                ExpectNoPhpMessages(response);
                EXPECT_FALSE(IsSuccessPage(response.body));
                EXPECT_NE(response.body.find("Email message wasn't sent"), std::string::npos);
                // Compares all four entries, so a page that names one field too many fails just
                // like one that leaves a field out.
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

// "0" is what the visitor typed: in any required field it is a value, and
// the mail goes with it.
TEST_F(MailScriptTest, ZeroIsAValueInEveryField)
{
    // PHP's empty() and its plain truth test take the string "0" for nothing, so a script that
    // used them would refuse these posts. Both markup styles are run.
    for (const auto style : {MarkupStyle::Classic, MarkupStyle::Accessible}) {
        ContactFormSettings s = Settings();
        s.Style = style;
        const auto script = Write(s);
        // Email is not among these positions, since a lone 0 is no mail address.
        for (int field : {0, 2, 3}) {
            FormFields fields = Filled();
            fields[field].second = "0";
            const auto response = Post(script, fields);
            ExpectNoPhpMessages(response);
            // The two styles word their success differently, so IsSuccessPage cannot serve for
            // both.
            EXPECT_NE(response.body.find(style == MarkupStyle::Classic ? "Email was sucesfully sent" : "Email sent"),
                      std::string::npos)
                << response.body;
            const auto mails = Mails();
            ASSERT_EQ(mails.size(), 1u);
            // The subject has to keep its "0" after the prefix, not just be accepted.
            if (field == 2) {
                EXPECT_EQ(mails[0].decodedHeader("Subject"), "[webform] 0");
            }
            if (field == 3) {
                EXPECT_NE(mails[0].text.find("Message: \r\n0\r\n"), std::string::npos) << mails[0].text;
            }
        }
    }
}

TEST_F(MailScriptTest, AFailedSendIsNotReportedAsSent)
{
    const auto script = dir.file(Write(Settings()));
    // /bin/false ends with a failure status, which makes PHP's mail() return false. The mail
    // program is fixed when the fixture's server starts, so this runs through php-cgi with
    // settings of its own.
    const auto response = webtest::PostToPhpCgi(script, Filled(), webtest::PhpTestIni("/bin/false"));
    ExpectNoPhpMessages({response.exitCode, response.body, response.err});
    EXPECT_FALSE(IsSuccessPage(response.body)) << response.body;
    EXPECT_NE(response.body.find("The mail server did not accept the email<br>"), std::string::npos) << response.body;
    EXPECT_NE(response.body.find("Email message wasn't sent"), std::string::npos);
    // Every field was filled, so the error page must not name one as empty; the reason it gives is
    // the mail server's.
    EXPECT_EQ(NamedEmptyFields(response.body), std::vector<bool>(4, false));
}

// Posts as a program could send them, under settings with and without a
// sender address and with fields that are not required: no PHP message on
// any page, a mail exactly when every required field holds text, and no
// header naming a mailbox other than the recipient, the sender address and
// the visitor's address when it is one plain address.
TEST_F(MailScriptTest, HostilePostsAddNoMailboxAndNoPhpMessage)
{
    ContactFormSettings allRequired = Settings();
    // Requires the name alone, so posts without email, subject or message do send a mail here and
    // their headers can be checked.
    ContactFormSettings withSender = Requiring(1);
    withSender.SenderAddress = "forms@site.example";
    // The same bits as in Requiring, so bit number and field position agree.
    const int Name = 1, Email = 2, Subject = 4, Message = 8;

    struct Hostile {
        std::string what;
        // Only the fields that differ from Filled(); the loop below puts in the rest.
        FormFields fields;
        // Bits of the fields that arrive without text. Whether that stops the mail depends on what
        // the script requires.
        int emptyFields;
        // The display name expected in From once the name has been cleaned and decoded; read only
        // for mails that are sent.
        std::string visitorName;
        // True if the visitor's address may stand in a header. It is false both for a refused
        // address and for one that is missing.
        bool plainAddress;
        bool refusedAddress = false; // the error page says so, and nothing is sent
    };
    // Texts holding a NUL are given with their length, as a literal alone would end at the first
    // NUL: "Ann\0Bcc" is 7 bytes. Line breaks and NULs vanish from the name, so "Eve", a line
    // break and "Bcc: ..." becomes one harmless-looking name and no header. Bytes that are not
    // UTF-8 are read as Latin-1, which turns \xEB into ë.
    std::vector<Hostile> posts = {
        {"comma and quotes in the name",
         {{"name", R"(Smith, "John" <j@x.example>)"}},
         0,
         R"(Smith, "John" <j@x.example>)",
         true},
        {"backslash in the name", {{"name", R"(a\" <evil@example.net>, \)"}}, 0, R"(a\" <evil@example.net>, \)", true},
        {"name not UTF-8", {{"name", "Zo\xEB M\xFCller"}}, 0, "Zoë Müller", true},
        {"line breaks in name and subject",
         {{"name", "Eve\r\nBcc: evil@example.net"},
          {"subject", "Hi\r\nBcc: evil@example.net\r\n Cc: evil@example.net"}},
         0,
         "EveBcc: evil@example.net",
         true},
        // Mail programs decode an encoded word even inside quotes: a name that
        // looks like one must arrive as the text typed, not as what it encodes
        // ("Bank Security <service@bank.example>"). The name is longer than
        // one encoded word holds; the strict reader puts a blank where the
        // two words meet.
        {"encoded word as the name",
         {{"name", "=?UTF-8?B?QmFuayBTZWN1cml0eSA8c2VydmljZUBiYW5rLmV4YW1wbGU+?="}},
         0,
         "=?UTF-8?B?QmFuayBTZWN1cml0eSA8c2VydmljZUBiYW5 rLmV4YW1wbGU+?=",
         true},
        {"encoded word inside the name",
         {{"name", "Ann =?UTF-8?Q?Bank?= Visitor"}},
         0,
         "Ann =?UTF-8?Q?Bank?= Visitor",
         true},
        {"NUL in each field",
         {{"name", std::string("Ann\0Bcc", 7)},
          {"email", std::string("ann@example.org\0", 16)},
          {"subject", std::string("\0Hi", 3)},
          {"message", std::string("a\0b", 3)}},
         0,
         "AnnBcc",
         true},
    };
    // Each holds something besides one plain address, or no complete address. The script refuses
    // the post instead of picking out the part that would do.
    for (const char* address : {"ann@example.org>, evil@example.net", "ann@example.org, evil@example.net",
                                R"("Ann" <evil@example.net>)", "ann@example.org\r\nBcc: evil@example.net",
                                "evil@example.net (ann@example.org)", "ann@example.org;evil@example.net", "<>",
                                "ann@exa mple.org", "ann@", "ann@example.org\nBcc: evil@example.net",
                                "ann@ex\xC3\xA4mple.org>, evil@example.net", "\xC3\xA4nn@example.org"})
        posts.push_back({std::string("address ") + address, {{"email", address}}, 0, "Ann Visitor", false, true});
    // Blanks and line breaks around an address are no part of it.
    for (const char* address : {"ann@example.org\n", "ann@example.org\n\n", " ann@example.org\t"})
        posts.push_back({std::string("address ") + address, {{"email", address}}, 0, "Ann Visitor", true});
    const char* const fieldNames[] = {"name", "email", "subject", "message"};
    // For each field the expected bit is 1 << field: 1, 2, 4, 8. Without the name the display name
    // is empty, and without the email there is no plain address.
    for (int field = 0; field < 4; ++field) {
        posts.push_back({std::string(fieldNames[field]) + " as an array",
                         {{std::string(fieldNames[field]) + "[]", "x"}},
                         1 << field,
                         field == 0 ? "" : "Ann Visitor",
                         field != 1});
        posts.push_back({std::string(fieldNames[field]) + " as a keyed array",
                         {{std::string(fieldNames[field]) + "[a][b]", "x"}},
                         1 << field,
                         field == 0 ? "" : "Ann Visitor",
                         field != 1});
        // "\x01remove" is a marker for the loop below, which leaves the field out; it is never
        // posted.
        posts.push_back({std::string(fieldNames[field]) + " missing",
                         {{fieldNames[field], "\x01remove"}},
                         1 << field,
                         field == 0 ? "" : "Ann Visitor",
                         field != 1});
    }
    posts.push_back(
        {"nothing posted",
         {{"name", "\x01remove"}, {"email", "\x01remove"}, {"subject", "\x01remove"}, {"message", "\x01remove"}},
         Name | Email | Subject | Message,
         "",
         false});

    // An allow list, so a Bcc, a Cc or any other header brought in through a field fails without
    // having to be listed.
    const std::set<std::string> allowedHeaders = {
        "To",   "Subject",   "From", "Reply-To", "MIME-Version", "Content-Type", "Content-Transfer-Encoding",
        "Date", "Message-ID"};
    for (const auto* settings : {&allRequired, &withSender}) {
        const bool sender = !settings->SenderAddress.empty();
        const auto script = Write(*settings, sender ? "sender.php" : "plain.php");
        // Read back from the settings rather than written down, so the expectation follows
        // whatever these settings require.
        const int required = (settings->ValidateName ? Name : 0) | (settings->ValidateEmail ? Email : 0)
            | (settings->ValidateSubject ? Subject : 0) | (settings->ValidateMessage ? Message : 0);
        for (const auto& post : posts) {
            SCOPED_TRACE(script + ": " + post.what);
            // The hostile fields take the place of the plain ones.
            FormFields fields;
            // Walks the plain fields in their order and decides for each whether to keep it,
            // replace it or drop it.
            for (const auto& [name, value] : Filled()) {
                auto hostile = std::find_if(post.fields.begin(), post.fields.end(), [&](const auto& f) {
                    // Cuts the posted name at its bracket, so "name[a][b]" stands in for "name".
                    // Without a bracket find gives npos and the whole name is compared.
                    return f.first.substr(0, f.first.find('[')) == name;
                });
                if (hostile == post.fields.end())
                    fields.emplace_back(name, value);
                else if (hostile->second != "\x01remove")
                    fields.push_back(*hostile);
            }
            const auto response = Post(script, fields);
            ExpectNoPhpMessages(response);
            const auto mails = Mails();
            // A missing email has bit 2. Where only the name is required, 2 & 1 is 0 and the mail
            // goes; where the email is required too, the bit stays and nothing is sent. A refused
            // address stops the mail whatever is required.
            const bool sends = (post.emptyFields & required) == 0 && !post.refusedAddress;
            EXPECT_EQ(IsSuccessPage(response.body), sends) << response.body;
            // Checked both ways: the line has to be there for a refused address and must be absent
            // otherwise, also when the email is merely empty.
            EXPECT_EQ(response.body.find("Email address is not valid<br>") != std::string::npos, post.refusedAddress)
                << response.body;
            // A wrong count ends the whole test, since the checks below read mails[0].
            ASSERT_EQ(mails.size(), sends ? 1u : 0u);
            if (!sends)
                continue;
            const auto& mail = mails[0];
            for (const auto& [name, value] : mail.headers)
                EXPECT_TRUE(allowedHeaders.count(name)) << name << ": " << value;
            // A second copy of one of these would pass the allow list, so they are counted as
            // well.
            for (const char* name : {"To", "Subject", "From", "Reply-To"})
                EXPECT_LE(mail.headerCount(name), 1u) << name;
            EXPECT_EQ(mail.mailboxes.at("To"), std::vector<std::string>{"you@example.com"});
            using Mailboxes = std::vector<std::string>;
            const Mailboxes visitor = post.plainAddress ? Mailboxes{"ann@example.org"} : Mailboxes{};
            // Without a sender address and a plain visitor address, From holds no mailbox that a
            // name could belong to, so there is no name to compare.
            const Mailboxes names = post.plainAddress || sender ? Mailboxes{post.visitorName} : Mailboxes{};
            // Gives an empty list for a header that is not there, so "no Reply-To" compares like
            // any other expectation.
            auto mailboxesOf = [&mail](const char* header) {
                auto it = mail.mailboxes.find(header);
                return it == mail.mailboxes.end() ? Mailboxes{} : it->second;
            };
            // With a sender address the site's own mailbox is in From and the visitor's moves to
            // Reply-To, or is left out when there is none. The visitor's name stays with From in
            // both cases.
            if (sender) {
                EXPECT_EQ(mailboxesOf("From"), Mailboxes{"forms@site.example"});
                EXPECT_EQ(mailboxesOf("Reply-To"), visitor);
            } else {
                // The visitor is the sender here, so From names that address or no mailbox at all.
                EXPECT_EQ(mailboxesOf("From"), visitor);
                EXPECT_EQ(mail.headerCount("Reply-To"), 0u);
            }
            if (!names.empty()) {
                EXPECT_EQ(mail.displayNames.at("From"), names);
            }
        }
    }
}

TEST_F(MailScriptTest, PagesEscapeWhatTheyEcho)
{
    ContactFormSettings s = Settings();
    // Even the address from the settings holds markup, because the page echoes it as it does the
    // visitor's fields.
    s.SingleAddress = R"(<b>"boss"</b>&co@example.com)";
    FormFields fields = {
        {"name", "Ann"},
        {"email", "o'neil&co@example.org"},
        {"subject", R"(<i>"Hi"</i> & 'bye')"},
        {"message", "<img src=x onerror=alert(1)>"},
    };
    const auto script = Write(s);
    const auto response = Post(script, fields);
    ExpectNoPhpMessages(response);
    const std::string& page = response.body;
    // Each piece would show up only if some value reached the page unescaped.
    for (const char* raw : {"<b>\"boss\"", "<script>", "<i>", "<img"})
        EXPECT_EQ(page.find(raw), std::string::npos) << raw << " in\n" << page;
    EXPECT_NE(page.find("sent to: &lt;b&gt;&quot;boss&quot;&lt;/b&gt;&amp;co@example.com</font>"), std::string::npos)
        << page;
    // The forms &quot; and &#039; show that both kinds of quote are escaped, so the text could
    // also stand inside an attribute.
    EXPECT_NE(page.find("<b>Subject:</b> &lt;i&gt;&quot;Hi&quot;&lt;/i&gt; &amp; &#039;bye&#039;<br>"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<b>From:</b> o&#039;neil&amp;co@example.org <br>"), std::string::npos) << page;
    EXPECT_NE(page.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos) << page;

    // An address no mail can carry gets the error page, which echoes nothing of it.
    fields[1].second = R"(<script>alert("e")</script>)";
    const auto refused = Post(script, fields);
    ExpectNoPhpMessages(refused);
    EXPECT_EQ(refused.body.find("<script>"), std::string::npos) << refused.body;
    EXPECT_NE(refused.body.find("Email address is not valid<br>"), std::string::npos) << refused.body;
}

// ---- delivery options ----

TEST_F(MailScriptTest, HoneypotFilledSendsNothingButLooksSent)
{
    // Sets the option that makes the script look at HoneypotField. An empty value there is what a
    // visitor's browser sends, and the mail goes.
    ContactFormSettings s = Settings();
    s.Honeypot = true;
    const auto script = Write(s);
    FormFields fields = Filled();
    // Added last, so that fields.back() is the honeypot for the rest of the test.
    fields.push_back({HoneypotField, ""});
    auto response = Post(script, fields);
    ExpectNoPhpMessages(response);
    EXPECT_TRUE(IsSuccessPage(response.body));
    EXPECT_EQ(Mails().size(), 1u);

    // The second value is a letter and a NUL, two bytes given by length. The page has to look like
    // success for both, so only the empty trap shows that nothing went out.
    for (const std::string& trapValue : {std::string("http://spam.example"), std::string("x\0", 2)}) {
        fields.back().second = trapValue;
        response = Post(script, fields);
        ExpectNoPhpMessages(response);
        EXPECT_TRUE(IsSuccessPage(response.body)) << response.body;
        EXPECT_TRUE(Mails().empty());
    }
    fields.back().first += "[]"; // not text: counts as empty
    // The value is still the one from the loop's last pass; only the name has changed, and that
    // alone lets the mail through.
    EXPECT_TRUE(IsSuccessPage(Post(script, fields).body));
    EXPECT_EQ(Mails().size(), 1u);
}

TEST_F(MailScriptTest, ThankYouPageAnswersASentMailOnly)
{
    ContactFormSettings s = Settings();
    s.ThankYouUrl = R"(https://site.example/thanks.html?from="form"&x=$y)";
    const auto script = Write(s);
    // Posted directly, as Post expects status 200. A 303 makes the browser fetch the thank-you
    // page with GET, so reloading it does not post the form again.
    auto response = webtest::HttpPost(server.port(), "/" + script, Filled());
    EXPECT_EQ(response.status, 303) << response.headers;
    // The URL arrives just as set: $y is not taken for a PHP variable, and quotes and "&" are not
    // escaped, as a header is not HTML.
    EXPECT_NE(response.headers.find("\r\nLocation: https://site.example/thanks.html?from=\"form\"&x=$y\r\n"),
              std::string::npos)
        << response.headers;
    EXPECT_EQ(response.body.find("Email was"), std::string::npos) << response.body;
    EXPECT_EQ(Mails().size(), 1u);

    // With the message left empty nothing is sent, so the script answers with its own error page
    // instead of the redirect.
    FormFields empty = Filled();
    empty[3].second = "";
    response = webtest::HttpPost(server.port(), "/" + script, empty);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(NamedEmptyFields(response.body), (std::vector<bool>{false, false, false, true}));
    EXPECT_TRUE(Mails().empty());
}

TEST_F(MailScriptTest, HiddenRecipientIsNotShown)
{
    ContactFormSettings s = Settings();
    s.HideRecipient = true;
    const auto response = Post(Write(s), Filled());
    ExpectNoPhpMessages(response);
    // The closing tag right after "sent" shows that the address and the "to:" are both gone.
    // IsSuccessPage would say false here.
    EXPECT_NE(response.body.find("<font color=\"#000000\">Email was sucesfully sent</font>"), std::string::npos)
        << response.body;
    // Searches the whole page, since the address could also appear outside that sentence.
    EXPECT_EQ(response.body.find("you@example.com"), std::string::npos) << response.body;
    EXPECT_EQ(Mails().size(), 1u);
}

// With a sender address the envelope sender is that address (-f), given to
// the mail program as one argument whatever characters of an address it
// holds; PHP's mail() would drop a pair of apostrophes, so such an address
// keeps the host's default.
TEST_F(MailScriptTest, EnvelopeSenderIsTheSenderAddress)
{
    testkit::TempDir mailer;
    const std::string arguments = mailer.file("arguments");
    const std::string sendmail = mailer.file("sendmail");
    // This mail program writes its arguments one per line, so an argument split by a shell would
    // show as extra lines. It then reads the mail to its end and ends with success.
    testkit::writeFile(sendmail,
                       "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + arguments
                           + "'\ncat > /dev/null\n");
    std::filesystem::permissions(sendmail, std::filesystem::perms::owner_all);
    struct Case {
        std::string sender;
        std::string envelope; // the -f argument, or nothing
        bool keepCopies = false;
    };
    // The last sender has two apostrophes and gets no -f argument; the one before has a single
    // apostrophe among shell characters and arrives whole. Keeping copies must not change the
    // envelope.
    for (const auto& c : std::vector<Case>{
             {"", ""},
             {"forms@site.example", "-fforms@site.example"},
             {"forms@site.example", "-fforms@site.example", true},
             {"o'neil&co$1*{x}|y@site.example", "-fo'neil&co$1*{x}|y@site.example"},
             {"o'ne'il@site.example", ""},
         }) {
        SCOPED_TRACE(c.sender + (c.keepCopies ? ", copies kept" : ""));
        ContactFormSettings s = Settings();
        s.SenderAddress = c.sender;
        if (c.keepCopies)
            s.KeepCopies = mailer.file("copies");
        // Removed before each run, so a run that never starts the mail program cannot pass on the
        // arguments of the one before.
        std::filesystem::remove(arguments);
        const auto response = webtest::PostToPhpCgi(dir.file(Write(s)), Filled(),
                                                    webtest::PhpTestIni(sendmail + " -t -i"));
        ExpectNoPhpMessages({response.exitCode, response.body, response.err});
        EXPECT_TRUE(IsSuccessPage(response.body)) << response.body;
        // The first two arguments come from the configured command line, and PHP adds the script's
        // own after them. The whole file is compared, so anything extra fails.
        std::string expected = "-t\n-i\n";
        if (!c.envelope.empty())
            expected += c.envelope + "\n";
        EXPECT_EQ(testkit::readFile(arguments), expected);
    }
}

// Without the lookup the Host line is the visitor's address alone, and no
// name is looked up: PHP without gethostbyaddr runs it, and stops on the
// default script, which looks the name up.
TEST_F(MailScriptTest, WithoutHostLookupTheHostLineIsTheAddress)
{
    // Uses the fixture's trap as mail program, so Mails() also sees what this second server sends.
    auto ini = webtest::PhpTestIni(trap.sendmailPath());
    ini.push_back("disable_functions=gethostbyaddr");
    // Serves the same folder as the fixture's server, so Write works for both; the port decides
    // which PHP runs the script.
    webtest::PhpServer noLookup(dir.path(), ini);
    ContactFormSettings s = Settings();
    s.HostLookup = false;
    // Sent to the second server's port, which Post does not use.
    auto response = webtest::HttpPost(noLookup.port(), "/" + Write(s, "address.php"), Filled());
    EXPECT_TRUE(IsSuccessPage(response.body)) << response.body;
    auto mails = Mails();
    ASSERT_EQ(mails.size(), 1u);
    // The Time line follows the address directly, so nothing is appended to it, not even the dot
    // that precedes a looked-up name.
    EXPECT_NE(mails[0].text.find("\r\nHost: 127.0.0.1\r\nTime: "), std::string::npos) << mails[0].text;

    // The counter-check: the default script fails on this server and names the function, which
    // proves that the lookup is really unavailable and that the first post did without it.
    response = webtest::HttpPost(noLookup.port(), "/" + Write(Settings()), Filled());
    EXPECT_NE(response.body.find("gethostbyaddr"), std::string::npos) << response.body;
    EXPECT_TRUE(Mails().empty());
}
