// SPDX-License-Identifier: MIT
// The message the generated script hands on, run by real php-cgi on both
// delivery paths (mail() into a sendmail stand-in, SMTP into a real mail
// server on 127.0.0.1): its Date and Message-ID, its folded header lines,
// the visitor's international address, the log line of a failed mail(), and
// the DKIM signature, checked by an independent verifier.

#include "contactform/core/ContactForm.h"
#include "contactform/testing/SmtpTestServer.h"
#include "contactform/testing/WebHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>

using namespace contactform;
namespace fs = std::filesystem;
using webtest::FormFields;

namespace {

FormFields Filled()
{
    return {{"name", "Ann Visitor"}, {"email", "ann@example.org"}, {"subject", "Hello"}, {"message", "Line one"}};
}

bool Succeeded(const webtest::PhpResponse& page)
{
    return page.body.find("Email was sucesfully sent") != std::string::npos;
}

// Every line of the header block, its line end left out.
std::vector<std::string> HeaderLines(const std::string& raw)
{
    std::vector<std::string> lines;
    const std::string head = raw.substr(0, raw.find("\r\n\r\n"));
    for (size_t start = 0; start <= head.size();) {
        const size_t end = std::min(head.find("\r\n", start), head.size());
        lines.push_back(head.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// A 2048-bit RSA key pair as openssl makes it, once for the test program.
struct KeyPair {
    testkit::TempDir dir{"dkim-key"};
    std::string privateKey = dir.file("private.pem");
    std::string publicKey; // the p= value of the TXT record

    KeyPair()
    {
        const auto made = testkit::runProcess(
            {"openssl", "genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", privateKey});
        const auto pub = testkit::runProcess(
            {"sh", "-c", "openssl pkey -in '" + privateKey + "' -pubout -outform DER | base64 -w0"});
        if (made.exitCode != 0 || pub.exitCode != 0)
            throw std::runtime_error("openssl could not make the DKIM key: " + made.err + pub.err);
        publicKey = pub.out;
    }
};

// The settings with delivery through the test mail server (STARTTLS, AUTH).
ContactFormSettings ThroughServer(ContactFormSettings s, const smtptest::SmtpServer& server)
{
    s.SingleAddress = smtptest::Recipient;
    s.SenderAddress = smtptest::Sender;
    s.SmtpHost = "localhost";
    s.SmtpPort = server.port();
    s.SmtpUser = smtptest::User;
    s.SmtpPassword = smtptest::Password;
    s.SmtpCaFile = smtptest::Certs().ca;
    return s;
}

const KeyPair& Key()
{
    static const KeyPair key;
    return key;
}

class MailMessageTest : public ::testing::Test {
protected:
    testkit::TempDir dir{"mail-message"};
    webtest::MailTrap trap;

    ContactFormSettings Settings() const
    {
        ContactFormSettings s;
        s.SenderAddress = "forms@site.test";
        return s;
    }

    webtest::PhpResponse Send(ContactFormSettings s, const FormFields& fields = Filled(),
                              const webtest::CgiRequest& request = {}, const std::string& sendmail = {})
    {
        s.ScriptPath = dir.file("contact.php");
        sitekit::text::writeLineList(BuildMailHandlerScript(s), s.ScriptPath);
        return webtest::PostToPhpCgi(s.ScriptPath, fields,
                                     webtest::PhpTestIni(sendmail.empty() ? trap.sendmailPath() : sendmail), request);
    }

    // The one mail mail() sent, well-formed.
    webtest::Mail OneMail()
    {
        auto mails = trap.take();
        EXPECT_EQ(mails.size(), 1u);
        if (mails.empty())
            return {};
        EXPECT_TRUE(mails[0].problems.empty()) << ::testing::PrintToString(mails[0].problems) << mails[0].raw;
        return mails[0];
    }
};

} // namespace

// Both paths give every mail a Date and a Message-ID of the sender's domain,
// else of the server's; the kept copy is the very message sent.
TEST_F(MailMessageTest, EveryMailHasDateAndMessageIdAndTheCopyIsTheMailSent)
{
    const std::regex date(R"((Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) )"
                          R"(\d{4} \d\d:\d\d:\d\d [+-]\d{4})");
    const fs::path copies = dir.path() / "copies";
    fs::create_directory(copies);
    struct Case {
        const char* what;
        std::function<void(ContactFormSettings&)> set;
        std::string domain;
    };
    for (const auto& c : std::vector<Case>{
             {"mail(), no sender", [](auto& s) { s.SenderAddress.clear(); }, "127.0.0.1"},
             {"mail(), sender", [](auto&) {}, "site.test"},
             {"mail(), copies kept", [&](auto& s) { s.KeepCopies = copies.string(); }, "site.test"},
         }) {
        SCOPED_TRACE(c.what);
        ContactFormSettings s = Settings();
        c.set(s);
        const auto page = Send(s);
        EXPECT_TRUE(Succeeded(page)) << page.body << page.err;
        const auto mail = OneMail();
        EXPECT_EQ(mail.headerCount("Date"), 1u);
        EXPECT_TRUE(std::regex_match(mail.header("Date"), date)) << mail.header("Date");
        EXPECT_TRUE(std::regex_match(mail.header("Message-ID"), std::regex("<[0-9a-f]{32}@" + c.domain + ">")))
            << mail.header("Message-ID");
        if (!s.KeepCopies.empty()) {
            ASSERT_EQ(std::distance(fs::directory_iterator(copies), fs::directory_iterator()), 1);
            EXPECT_EQ(testkit::readFile(fs::directory_iterator(copies)->path()), mail.raw);
        }
    }

    // Through the mail server, with a copy: the same message in both.
    smtptest::SmtpServer server({});
    ContactFormSettings s = ThroughServer(Settings(), server);
    fs::remove_all(copies);
    fs::create_directory(copies);
    s.KeepCopies = copies.string();
    EXPECT_TRUE(Succeeded(Send(s)));
    const auto received = server.mails();
    ASSERT_EQ(received.size(), 1u);
    const auto mail = webtest::ParseMail(received[0].content);
    EXPECT_TRUE(std::regex_match(mail.header("Date"), date));
    EXPECT_TRUE(std::regex_match(mail.header("Message-ID"), std::regex("<[0-9a-f]{32}@site\\.test>")));
    EXPECT_EQ(testkit::readFile(fs::directory_iterator(copies)->path()), received[0].content);
}

// Subject and names fold before a blank, or into encoded words, so that no
// header line is longer than 78 characters; every mail program reads back
// the text as typed.
TEST_F(MailMessageTest, LongHeadersFoldAt78)
{
    std::string words, wide;
    for (int i = 0; i < 60; ++i)
        words += "word" + std::to_string(i) + " ";
    words.pop_back();
    for (int i = 0; i < 100; ++i)
        wide += "東ü";
    struct Case {
        std::string subject, name;
    };
    for (const auto& c : std::vector<Case>{
             {words, "Ann Visitor"},
             {std::string(900, 'x'), std::string(150, 'n')},
             {wide, wide.substr(0, 180)},
             {"Grüße " + words, "Zoë " + words.substr(0, 120)},
             {"a", std::string(70, 'q')},
         }) {
        SCOPED_TRACE(c.subject.substr(0, 30));
        FormFields fields = Filled();
        fields[0].second = c.name;
        fields[2].second = c.subject;
        const auto page = Send(Settings(), fields);
        EXPECT_TRUE(Succeeded(page)) << page.body << page.err;
        const auto mail = OneMail();
        for (const auto& line : HeaderLines(mail.raw))
            EXPECT_LE(line.size(), 78u) << line;
        EXPECT_EQ(mail.decodedHeader("Subject"), ("[webform] " + c.subject).substr(0, 900));
        // The strict reader puts a blank where two encoded words of a name meet.
        auto unblanked = [](std::string text) {
            std::erase(text, ' ');
            return text;
        };
        ASSERT_EQ(mail.displayNames.at("From").size(), 1u);
        EXPECT_EQ(unblanked(mail.displayNames.at("From")[0]), unblanked(c.name));
        EXPECT_EQ(mail.mailboxes.at("Reply-To"), std::vector<std::string>{"ann@example.org"});
    }
}

// When mail() fails, the server's error log says so in one line, with what
// PHP or the mail program reported, and the visitor gets the error page.
TEST_F(MailMessageTest, AFailedMailIsLoggedInOneLine)
{
    for (const std::string& sendmail : {std::string("/bin/false"), dir.file("no-such-program")}) {
        SCOPED_TRACE(sendmail);
        ContactFormSettings s = Settings();
        s.SingleAddress = "you@example.com";
        const auto page = Send(s, Filled(), {}, sendmail);
        EXPECT_FALSE(Succeeded(page));
        EXPECT_NE(page.body.find("The mail server did not accept the email"), std::string::npos) << page.body;
        std::smatch line;
        ASSERT_TRUE(std::regex_search(page.err, line,
                                      std::regex("contact form: mail\\(\\) did not send the mail to "
                                                 "you@example\\.com: [^\n]+\n")))
            << page.err;
        EXPECT_EQ(page.err.find("contact form:", line.position() + 1), std::string::npos) << page.err;
    }
}

// A visitor's address on an international domain reaches Reply-To with the
// domain in punycode, with PHP's intl and without it (php-cgi -n); one that
// no 7-bit header can carry is refused with the error page.
TEST_F(MailMessageTest, InternationalDomainsBecomePunycode)
{
    struct Case {
        std::string typed, replyTo; // "" when refused
    };
    const std::vector<Case> cases = {
        {"juergen@bücher.example", "juergen@xn--bcher-kva.example"},
        {"juergen@BÜCHER.example", "juergen@xn--bcher-kva.example"},
        {"info@münchen-ost.de", "info@xn--mnchen-ost-9db.de"},
        {"post@東京.jp", "post@xn--1lqs71d.jp"},
        {"mail@правительство.рф", "mail@xn--80aealotwbjpid2k.xn--p1ai"},
        {"a@straße.de", "a@xn--strae-oqa.de"},
        {"jürgen@bücher.example", ""},
        {"juergen@bücher..example", ""},
        {"juergen@bü cher.example", ""},
        {"juergen@bücher.example, evil@example.net", ""},
    };
    for (const bool intl : {true, false}) {
        webtest::CgiRequest request;
        request.noIniFiles = !intl;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed + (intl ? " with intl" : " without intl"));
            FormFields fields = Filled();
            fields[1].second = c.typed;
            const auto page = Send(Settings(), fields, request);
            EXPECT_EQ(page.err, "");
            if (c.replyTo.empty()) {
                EXPECT_NE(page.body.find("Email address is not valid<br>"), std::string::npos) << page.body;
                EXPECT_TRUE(trap.take().empty());
                continue;
            }
            EXPECT_TRUE(Succeeded(page)) << page.body;
            const auto mail = OneMail();
            EXPECT_EQ(mail.mailboxes.at("Reply-To"), std::vector<std::string>{c.replyTo});
            EXPECT_NE(mail.text.find("E-mail: " + c.typed + "\r\n"), std::string::npos) << mail.text;
        }
    }
}

// With dkimDomain the script signs every mail on both paths; the verifier
// accepts it with the published key, names and text outside ASCII included,
// and refuses it once a byte of the text or a signed header is changed.
TEST_F(MailMessageTest, DkimSignaturesVerifyOnBothPaths)
{
    ContactFormSettings s = Settings();
    s.DkimDomain = "site.test";
    s.DkimSelector = "contact";
    s.DkimKeyFile = Key().privateKey;
    FormFields fields = {
        {"name", "Zoë „Z“ 東京"},
        {"email", "zoe@bücher.example"},
        {"subject", "Grüße aus München, a subject long enough to be folded twice or more, " + std::string(40, 'x')},
        {"message", "Zeile eins  \r\nZeile zwei\t \r\n\r\n.dot\r\n\r\n\r\n"}};

    auto check = [](const std::string& raw) {
        EXPECT_TRUE(webtest::DkimVerifies(raw, Key().publicKey)) << raw;
        const auto mail = webtest::ParseMail(raw);
        EXPECT_TRUE(std::regex_search(mail.header("DKIM-Signature"),
                                      std::regex("^v=1; a=rsa-sha256; c=relaxed/relaxed; d=site\\.test; s=contact;")))
            << mail.header("DKIM-Signature");
        std::string tampered = raw;
        tampered.replace(tampered.find("Zeile"), 5, "Seile");
        EXPECT_FALSE(webtest::DkimVerifies(tampered, Key().publicKey));
        tampered = raw;
        tampered.replace(tampered.find("Reply-To: "), 10, "Reply-To: =?UTF-8?B?RXZl?= <e@evil.example>,");
        EXPECT_FALSE(webtest::DkimVerifies(tampered, Key().publicKey));
    };

    auto page = Send(s, fields);
    EXPECT_TRUE(Succeeded(page)) << page.body << page.err;
    EXPECT_EQ(page.err, "");
    check(OneMail().raw);

    smtptest::SmtpServer server({});
    page = Send(ThroughServer(s, server), fields);
    EXPECT_TRUE(Succeeded(page)) << page.body << page.err;
    ASSERT_EQ(server.mails().size(), 1u);
    check(server.mails()[0].content);
}

// A key that cannot be used never stops the mail: it goes unsigned, and the
// error log says why.
TEST_F(MailMessageTest, AKeyThatCannotBeUsedSendsUnsignedAndLogs)
{
    testkit::writeFile(dir.file("not-a-key.pem"),
                       "-----BEGIN PRIVATE KEY-----\nbm90IGEga2V5\n-----END PRIVATE KEY-----\n");
    struct Case {
        std::string file, logged;
    };
    for (const auto& c : std::vector<Case>{
             {dir.file("missing.pem"), "cannot read the key " + dir.file("missing.pem") + ": "},
             {dir.file("not-a-key.pem"), dir.file("not-a-key.pem") + " holds no RSA private key in PEM form"},
         }) {
        SCOPED_TRACE(c.file);
        ContactFormSettings s = Settings();
        s.DkimDomain = "site.test";
        s.DkimSelector = "contact";
        s.DkimKeyFile = c.file;
        const auto page = Send(s);
        EXPECT_TRUE(Succeeded(page)) << page.body;
        EXPECT_NE(page.err.find("contact form: the mail is sent without a DKIM signature: " + c.logged),
                  std::string::npos)
            << page.err;
        EXPECT_EQ(OneMail().headerCount("DKIM-Signature"), 0u);
    }
}
