// SPDX-License-Identifier: MIT
// Delivery through a mail server: the generated script, run by real
// php-cgi, talks to a real SMTP server on 127.0.0.1 (testing/smtp_server.py,
// aiosmtpd) whose certificates come from a CA that openssl makes for the run.

#include "contactform/core/ContactForm.h"
#include "contactform/testing/SmtpTestServer.h"
#include "contactform/testing/WebHarness.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace contactform;
namespace fs = std::filesystem;

namespace {

using namespace smtptest;

ContactFormSettings SmtpSettings(const SmtpServer& server, const std::string& security)
{
    ContactFormSettings s;
    s.SingleAddress = Recipient;
    s.SenderAddress = Sender;
    s.SmtpHost = "localhost";
    s.SmtpPort = server.port();
    s.Security = *SmtpSecurityFromName(security);
    s.SmtpUser = User;
    s.SmtpPassword = Password;
    s.SmtpCaFile = Certs().ca;
    return s;
}

// A message whose lines a mail server would take for the end of the data
// unless their dots are doubled.
const webtest::FormFields Post = {{"name", "Ann Visitor"},
                                  {"email", "ann@example.org"},
                                  {"subject", "Dots"},
                                  {"message", "Line one\n.\n..two\n.three\nlast"}};

std::vector<fs::path> Copies(const std::string& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

bool Succeeded(const webtest::PhpResponse& page)
{
    return page.body.find("Email was sucesfully sent") != std::string::npos;
}

class SmtpDeliveryTest : public ::testing::Test {
protected:
    testkit::TempDir dir{"smtp-site"};
    webtest::MailTrap trap; // mail() must not be used: anything it sends lands here
    // Quotes, a PHP end tag and a variable: the folder's name reaches the script as data.
    std::string copies = dir.file(R"(co"p'ies $x ?>)");

    void SetUp() override
    {
        fs::create_directory(copies);
        fs::permissions(copies, fs::perms::owner_all); // whatever the umask: no one else may write there
    }

    webtest::PhpResponse Send(ContactFormSettings s, const webtest::FormFields& fields = Post)
    {
        s.ScriptPath = dir.file("contact.php");
        sitekit::text::writeLineList(BuildMailHandlerScript(s), s.ScriptPath);
        return webtest::PostToPhpCgi(s.ScriptPath, fields, webtest::PhpTestIni(trap.sendmailPath()));
    }
};

} // namespace

// Each security with each AUTH mechanism: the mail arrives with the
// envelope, the headers and the body of the mail() path (each with a Date
// and a Message-ID of its own), and its dotted lines intact.
TEST_F(SmtpDeliveryTest, EverySecurityWithEitherAuthDelivers)
{
    ContactFormSettings plain;
    plain.SingleAddress = Recipient;
    plain.SenderAddress = Sender;
    ASSERT_TRUE(Succeeded(Send(plain)));
    auto viaMail = trap.take();
    ASSERT_EQ(viaMail.size(), 1u);
    const auto dated = [](const auto& h) { return h.first == "Date" || h.first == "Message-ID"; };
    EXPECT_EQ(std::count_if(viaMail[0].headers.begin(), viaMail[0].headers.end(), dated), 2);
    std::erase_if(viaMail[0].headers, dated);

    for (const std::string security : {"starttls", "tls", "none"}) {
        for (const std::string auth : {"plain", "login"}) {
            SCOPED_TRACE(security + " with AUTH " + auth);
            SmtpServer server({.security = security, .auth = auth});
            auto s = SmtpSettings(server, security);
            if (auth == "login") { // the password from a file, outside the site's folder
                s.SmtpPassword.clear();
                s.SmtpPasswordFile = dir.file("password");
                testkit::writeFile(s.SmtpPasswordFile, std::string(Password) + "\n");
            }
            const auto page = Send(s);
            EXPECT_TRUE(Succeeded(page)) << page.body << page.err;
            EXPECT_EQ(page.err, "");
            const auto mails = server.mails();
            ASSERT_EQ(mails.size(), 1u);
            EXPECT_EQ(mails[0].from, Sender);
            EXPECT_EQ(mails[0].to, std::vector<std::string>{Recipient});
            EXPECT_EQ(mails[0].auth, auth == "plain" ? "PLAIN" : "LOGIN");

            auto mail = webtest::ParseMail(mails[0].content);
            EXPECT_EQ(mail.raw.find("\n\n"), std::string::npos) << "every line ends in CR LF";
            EXPECT_NE(mail.header("Date"), "");
            EXPECT_TRUE(std::regex_match(mail.header("Message-ID"), std::regex("<[0-9a-f]{32}@site\\.test>")))
                << mail.header("Message-ID");
            std::erase_if(mail.headers, dated);
            EXPECT_EQ(mail.headers, viaMail[0].headers);
            // The body but its last line, the time of sending.
            auto untimed = [](std::string body) {
                body = std::regex_replace(body, std::regex("\r\n"), "\n");
                return body.substr(0, body.find("Time:"));
            };
            EXPECT_EQ(untimed(mail.body), untimed(viaMail[0].body));
            EXPECT_NE(mail.body.find("\r\n.\r\n..two\r\n.three\r\n"), std::string::npos) << mail.body;
        }
    }
    EXPECT_TRUE(trap.take().empty());
}

// Every way delivery fails: the visitor gets the failure page and is told the
// message was kept, the server's log names the step, the host and the reply
// (never the password), and the kept copy says the send failed.
TEST_F(SmtpDeliveryTest, EveryFailureIsReportedAndTheMessageKept)
{
    struct Case {
        const char* name;
        ServerOptions server;
        const char* step;
        const char* reply; // in the log line
        std::function<void(ContactFormSettings&)> change = [](ContactFormSettings&) {};
    };
    const std::vector<Case> cases = {
        {"wrong password", {.auth = "plain"}, "AUTH", "535", [](auto& s) { s.SmtpPassword = "wrong"; }},
        {"wrong password, LOGIN",
         {.security = "tls", .auth = "login"},
         "AUTH",
         "535",
         [](auto& s) { s.SmtpPassword = "wrong"; }},
        {"untrusted certificate", {.certificate = "self"}, "STARTTLS", "certificate verify failed"},
        {"untrusted without the CA file",
         {.security = "tls"},
         "TLS",
         "certificate verify failed",
         [](auto& s) { s.SmtpCaFile.clear(); }},
        {"certificate of another host", {.security = "tls", .certificate = "other"}, "TLS", "did not match"},
        {"recipient refused", {.behaviour = "reject-rcpt"}, "RCPT TO", "550 5.1.1"},
        {"server closes during DATA", {.behaviour = "close-in-data"}, "message", "closed the connection"},
        {"password file missing",
         {},
         "password file",
         "missing-password",
         [&](auto& s) {
             s.SmtpPassword.clear();
             s.SmtpPasswordFile = dir.file("missing-password");
         }},
        {"plain server asked for STARTTLS", {.security = "none"}, "STARTTLS", "does not offer STARTTLS"},
        // The password file is read only when a plain path names a small regular file.
        {"password file too large",
         {},
         "password file",
         "not a regular file of at most 4096 bytes",
         [&](auto& s) {
             s.SmtpPassword.clear();
             s.SmtpPasswordFile = dir.file("large-password");
             testkit::writeFile(s.SmtpPasswordFile, std::string(4097, 'p'));
         }},
        {"password file endless",
         {},
         "password file",
         "/dev/zero: not a regular file",
         [](auto& s) {
             s.SmtpPassword.clear();
             s.SmtpPasswordFile = "/dev/zero";
         }},
        {"password file a URL",
         {},
         "password file",
         "data:,secret: not the path of a file",
         [](auto& s) {
             s.SmtpPassword.clear();
             s.SmtpPasswordFile = "data:,secret";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SmtpServer server(c.server);
        auto s = SmtpSettings(server, c.server.security == "none" ? "starttls" : c.server.security);
        s.KeepCopies = copies;
        c.change(s);
        for (const auto& file : Copies(copies))
            fs::remove(file);

        const auto page = Send(s);
        EXPECT_FALSE(Succeeded(page));
        EXPECT_NE(page.body.find("Email message wasn't sent"), std::string::npos) << page.body;
        EXPECT_NE(page.body.find("Your message was kept and will be read"), std::string::npos) << page.body;
        EXPECT_NE(
            page.err.find("contact form: the mail was not sent through localhost at step " + std::string(c.step) + ":"),
            std::string::npos)
            << page.err;
        EXPECT_NE(page.err.find(c.reply), std::string::npos) << page.err;
        EXPECT_EQ(page.err.find(Password), std::string::npos);
        EXPECT_TRUE(server.mails().empty());

        const auto kept = Copies(copies);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_TRUE(kept[0].string().ends_with(".failed.eml")) << kept[0];
        EXPECT_NE(testkit::readFile(kept[0]).find("\r\n.\r\n..two\r\n"), std::string::npos);
    }
    EXPECT_TRUE(trap.take().empty());
}

// A server that accepts the connection and never answers holds the post
// for the session's time limit, and not much longer.
TEST_F(SmtpDeliveryTest, SilentServerEndsThePostAtTheTimeLimit)
{
    SmtpServer server({.behaviour = "silent"});
    auto s = SmtpSettings(server, "starttls");
    s.KeepCopies = copies;
    s.SmtpTimeLimit = 3;
    const auto start = std::chrono::steady_clock::now();
    const auto page = Send(s);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(2900));
    EXPECT_LT(took, std::chrono::seconds(20)); // a generous bound: it must end by itself
    EXPECT_FALSE(Succeeded(page));
    EXPECT_NE(page.err.find("at step greeting: (no answer in time)"), std::string::npos) << page.err;
    ASSERT_EQ(Copies(copies).size(), 1u);
    EXPECT_TRUE(Copies(copies)[0].string().ends_with(".failed.eml"));
}

// Servers (or anyone on the path) that break the protocol: bytes that come
// before the command they answer, after STARTTLS's 220 or after any reply,
// end the session as a failure, as do replies too long or of too many lines,
// and a session slower than its time limit. None of them reads as sent.
TEST_F(SmtpDeliveryTest, ServersThatBreakTheProtocolFailTheSession)
{
    struct Case {
        ServerOptions server;
        const char* step;
        const char* reply; // in the log line
        std::string security = "starttls";
    };
    const std::vector<Case> cases = {
        {{.behaviour = "inject-before-tls"}, "STARTTLS", "220 2.0.0 Ready to start TLS / (the server sent more"},
        {{.behaviour = "inject-after-tls"}, "EHLO", "250 AUTH PLAIN LOGIN / (the server sent more than it was asked"},
        {{.security = "none", .behaviour = "extra-lines"},
         "greeting",
         "220 mail.test ESMTP / (the server sent more than it was asked for)",
         "none"},
        {{.behaviour = "huge-line"}, "EHLO", "(a reply line longer than 1024 bytes)"},
        {{.behaviour = "many-lines"}, "EHLO", "(a reply of more than 100 lines)"},
        {{.behaviour = "mute-quit", .delay = 0.7}, "", "(no answer in time)"}, // 9 replies, 0.7 s each
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server.behaviour);
        SmtpServer server(c.server);
        auto s = SmtpSettings(server, c.security);
        s.KeepCopies = copies;
        s.SmtpTimeLimit = 3;
        for (const auto& file : Copies(copies))
            fs::remove(file);

        const auto start = std::chrono::steady_clock::now();
        const auto page = Send(s);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, std::chrono::seconds(10));
        EXPECT_FALSE(Succeeded(page)) << page.body;
        EXPECT_NE(page.body.find("Your message was kept and will be read"), std::string::npos) << page.body;
        EXPECT_EQ(page.body.find("<b>Notice</b>"), std::string::npos) << page.body;
        EXPECT_EQ(page.body.find("<b>Warning</b>"), std::string::npos) << page.body;
        EXPECT_NE(page.err.find("contact form: the mail was not sent through localhost at step " + std::string(c.step)),
                  std::string::npos)
            << page.err.substr(0, 2000);
        EXPECT_NE(page.err.find(c.reply), std::string::npos) << page.err.substr(0, 2000);
        EXPECT_LT(page.err.size(), 3000u);
        EXPECT_TRUE(server.mails().empty());
        const auto kept = Copies(copies);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_TRUE(kept[0].string().ends_with(".failed.eml")) << kept[0];
    }
}

// A server that stops reading the message holds the post no longer than the
// session's time limit: the message was not sent whole, so it failed.
TEST_F(SmtpDeliveryTest, AServerThatStopsReadingEndsThePostAtTheTimeLimit)
{
    SmtpServer server({.behaviour = "stalled-data"});
    auto s = SmtpSettings(server, "starttls");
    s.KeepCopies = copies;
    s.SmtpTimeLimit = 3;
    auto fields = Post;
    fields[3].second = std::string(3 << 20, 'm'); // more than the connection's buffers hold
    const auto start = std::chrono::steady_clock::now();
    const auto page = Send(s, fields);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    EXPECT_FALSE(Succeeded(page));
    EXPECT_NE(page.err.find("at step message: (no time left to send)"), std::string::npos) << page.err.substr(0, 500);
    const auto kept = Copies(copies);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].string().ends_with(".failed.eml")) << kept[0];
}

// The end of the message sent, no answer in time: the server may have taken
// it. The copy is kept as .unknown.eml and the visitor is told the message
// was received and kept, not asked to send it again. QUIT is said and not
// waited for.
TEST_F(SmtpDeliveryTest, NoAnswerToTheMessageKeepsItAsUnknown)
{
    SmtpServer server({.behaviour = "no-dot-reply"});
    auto s = SmtpSettings(server, "starttls");
    s.KeepCopies = copies;
    s.SmtpTimeLimit = 3;
    const auto start = std::chrono::steady_clock::now();
    auto page = Send(s);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(8));
    EXPECT_NE(page.body.find("Your message was received and kept and will be read, there is no need to send it again"),
              std::string::npos)
        << page.body;
    EXPECT_EQ(page.body.find("Email was sucesfully sent"), std::string::npos);
    EXPECT_NE(page.err.find("contact form: the mail may or may not have been sent through localhost"),
              std::string::npos)
        << page.err;
    auto kept = Copies(copies);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].string().ends_with(".unknown.eml")) << kept[0];

    // Without a kept copy the visitor is told it was not sent.
    s.KeepCopies.clear();
    page = Send(s);
    EXPECT_FALSE(Succeeded(page));
    EXPECT_EQ(page.body.find("received and kept"), std::string::npos);

    // A server that takes the mail and never answers QUIT: sent, at once.
    SmtpServer mute({.behaviour = "mute-quit"});
    s = SmtpSettings(mute, "starttls");
    s.KeepCopies = copies;
    const auto quitStart = std::chrono::steady_clock::now();
    page = Send(s);
    EXPECT_LT(std::chrono::steady_clock::now() - quitStart, std::chrono::seconds(3));
    EXPECT_TRUE(Succeeded(page)) << page.body << page.err;
    EXPECT_EQ(mute.mails().size(), 1u);
}

// The copy is written before the send, readable by its owner alone, under a
// name of its own that tells the outcome; a folder that cannot take it is
// logged and the mail still sent. The password (quotes, `$`, `?>`) and the
// folder reach the script as data: the server accepts the one, the copies
// land in the other.
TEST_F(SmtpDeliveryTest, KeptCopies)
{
    SmtpServer server({});
    auto s = SmtpSettings(server, "starttls");
    s.KeepCopies = copies;
    ASSERT_TRUE(Succeeded(Send(s)));
    ASSERT_TRUE(Succeeded(Send(s)));
    const auto kept = Copies(copies);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_NE(kept[0], kept[1]);
    for (const auto& file : kept) {
        EXPECT_TRUE(file.string().ends_with(".sent.eml")) << file;
        struct stat info {};
        ASSERT_EQ(::lstat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
    }
    const auto mails = server.mails();
    ASSERT_EQ(mails.size(), 2u);
    // Each copy is the message as the server received it.
    const std::set<std::string> copied = {testkit::readFile(kept[0]), testkit::readFile(kept[1])};
    EXPECT_EQ(copied, (std::set<std::string>{mails[0].content, mails[1].content}));

    // Unwritable: a file where the folder should be.
    s.KeepCopies = dir.file("not-a-folder");
    testkit::writeFile(s.KeepCopies, "");
    const auto page = Send(s);
    EXPECT_TRUE(Succeeded(page));
    EXPECT_NE(page.err.find("contact form: the message was not kept in " + s.KeepCopies + ": it is not a folder"),
              std::string::npos)
        << page.err;
    EXPECT_EQ(server.mails().size(), 3u);
}

// A copies folder that is not safely this account's own, or whose copies
// have reached their bound, keeps nothing: the mail is still sent and the
// reason logged.
TEST_F(SmtpDeliveryTest, CopiesAreKeptOnlyInASafeFolderWithinTheirBound)
{
    SmtpServer server({});
    struct Case {
        const char* name;
        std::function<std::string()> folder; // made for the case
        const char* reason;
        int limitMb = 200;
    };
    const std::vector<Case> cases = {
        {"a link to a folder",
         [&] {
             fs::create_directory(dir.file("real"));
             fs::create_directory_symlink(dir.file("real"), dir.file("link"));
             return dir.file("link");
         },
         "it is a link, not the folder itself"},
        {"writable by others",
         [&] {
             fs::create_directory(dir.file("open"));
             ::chmod(dir.file("open").c_str(), 0777);
             return dir.file("open");
         },
         "other accounts may write to it"},
        {"another account's",
         [&] {
             fs::create_directory(dir.file("theirs"));
             if (::geteuid() == 0) {
                 EXPECT_EQ(::chown(dir.file("theirs").c_str(), 65534, 65534), 0);
             }
             return dir.file("theirs");
         },
         ::geteuid() == 0 ? "it belongs to account 65534" : nullptr},
        {"missing", [&] { return dir.file("missing"); }, "there is no such folder"},
        {"bound reached",
         [&] {
             fs::create_directory(dir.file("full"));
             testkit::writeFile(dir.file("full/old.sent.eml"), std::string((1 << 20) - 100, 'x'));
             return dir.file("full");
         },
         "the copies there have reached their bound of 1048576 bytes together", 1},
    };
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = SmtpSettings(server, "starttls");
        s.KeepCopies = c.folder();
        s.KeepCopiesLimitMb = c.limitMb;
        if (!c.reason)
            continue; // the test's account cannot give a folder away
        const auto page = Send(s);
        EXPECT_TRUE(Succeeded(page)) << page.body << page.err;
        EXPECT_EQ(server.mails().size(), ++sent);
        EXPECT_NE(page.err.find("contact form: the message was not kept in " + s.KeepCopies + ": " + c.reason),
                  std::string::npos)
            << page.err;
        if (fs::is_directory(s.KeepCopies)) {
            for (const auto& file : Copies(s.KeepCopies))
                EXPECT_TRUE(file.filename() == "old.sent.eml") << file;
        }
    }
}

// A full disk: the copy that cannot be written whole is removed, the reason
// logged, no PHP notice reaches the page, and the mail is still sent. (A
// small tmpfs, where the test may mount one.)
TEST_F(SmtpDeliveryTest, ACopyThatCannotBeWrittenWholeIsRemoved)
{
    const std::string small = dir.file("small");
    fs::create_directory(small);
    if (testkit::runProcess({"mount", "-t", "tmpfs", "-o", "size=64k,mode=0700", "tmpfs", small}).exitCode != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    struct Unmount {
        std::string path;
        ~Unmount() { testkit::runProcess({"umount", path}); }
    } unmount{small};
    testkit::writeFile(small + "/filler", std::string(60 << 10, 'f'));

    SmtpServer server({});
    auto s = SmtpSettings(server, "starttls");
    s.KeepCopies = small;
    auto fields = Post;
    fields[3].second = std::string(20000, 'm');
    const auto page = Send(s, fields);
    EXPECT_TRUE(Succeeded(page)) << page.body << page.err;
    EXPECT_EQ(page.body.find("Notice"), std::string::npos) << page.body;
    EXPECT_EQ(page.body.find("Warning"), std::string::npos) << page.body;
    EXPECT_NE(page.err.find("contact form: the message could not be kept in " + small), std::string::npos) << page.err;
    EXPECT_EQ(server.mails().size(), 1u);
    EXPECT_EQ(Copies(small), std::vector<fs::path>{small + "/filler"});
}

// Quotes, backslashes, `$`, `{$…}` and a PHP end tag in every new text reach
// the script as the very bytes given (control characters are refused before
// a build: see the settings and pelmora-cli tests).
TEST_F(SmtpDeliveryTest, HostileValuesReachTheScriptAsData)
{
    const std::string hostile = R"(a"b'c\d$e{$f}?><?php g)";
    ContactFormSettings s;
    s.SenderAddress = Sender;
    s.SmtpHost = "mail.site.test";
    s.SmtpUser = "u" + hostile;
    s.SmtpPassword = "p" + hostile;
    s.SmtpCaFile = "/ca" + hostile;
    s.KeepCopies = copies;
    s.ScriptPath = dir.file("contact.php");
    sitekit::text::writeLineList(BuildMailHandlerScript(s), s.ScriptPath);
    std::string lint;
    ASSERT_TRUE(webtest::PhpLint(s.ScriptPath, &lint)) << lint;
    const auto run = testkit::runProcess(
        {"php", "-r", "ob_start(); include $argv[1]; ob_end_clean(); echo json_encode(smtp_settings());",
         s.ScriptPath});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const auto values = nlohmann::json::parse(run.out);
    EXPECT_EQ(values["user"], s.SmtpUser);
    EXPECT_EQ(values["password"], s.SmtpPassword);
    EXPECT_EQ(values["caFile"], s.SmtpCaFile);
    EXPECT_EQ(values["passwordFile"], "");
    EXPECT_EQ(values["port"], 587);

    s.SmtpPassword.clear();
    s.SmtpPasswordFile = "/pw" + hostile;
    sitekit::text::writeLineList(BuildMailHandlerScript(s), s.ScriptPath);
    const auto file = testkit::runProcess(
        {"php", "-r", "ob_start(); include $argv[1]; ob_end_clean(); echo json_encode(smtp_settings());",
         s.ScriptPath});
    ASSERT_EQ(file.exitCode, 0) << file.out << file.err;
    EXPECT_EQ(nlohmann::json::parse(file.out)["passwordFile"], s.SmtpPasswordFile);
}
