// SPDX-License-Identifier: MIT
// The spam guard of the generated script, run by real php-cgi: what robots
// send is never mailed, what people send always is (at worst after one more
// press), the used tokens' folder is never trusted when it is not safe, and
// each refusal leaves one line in the error log without the visitor's text.

#include "contactform/core/ContactForm.h"
#include "contactform/testing/WebHarness.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sys/stat.h>

using namespace contactform;
using webtest::FormFields;
namespace fs = std::filesystem;

namespace {

// The visitor's words; the error log must never hold them.
constexpr char Message[] = "\nPrivate words <b>&amp; more\nsecond line";

FormFields Filled(FormFields more = {})
{
    FormFields fields = {
        {"name", "Ann \"A\""}, {"email", "ann@example.org"}, {"subject", "Hello"}, {"message", Message}};
    fields.insert(fields.end(), more.begin(), more.end());
    return fields;
}

enum class Outcome { Sent, CheckAgain, TooManyLinks, Later, Forbidden, Other };

const char* Name(Outcome outcome)
{
    static const char* const names[] = {"sent", "check again", "too many links", "later", "403", "other"};
    return names[static_cast<int>(outcome)];
}

Outcome OutcomeOf(const webtest::PhpResponse& response)
{
    const std::string& page = response.body;
    if (response.headers.find("Status: 403") != std::string::npos)
        return Outcome::Forbidden;
    if (page.find("Email was sucesfully sent") != std::string::npos)
        return Outcome::Sent;
    if (page.find("To keep robots out, please check your message and press Send again.") != std::string::npos)
        return Outcome::CheckAgain;
    if (page.find("more than 2 links") != std::string::npos)
        return Outcome::TooManyLinks;
    if (page.find("could not be checked just now") != std::string::npos)
        return Outcome::Later;
    return Outcome::Other;
}

class SpamGuard : public ::testing::Test {
protected:
    testkit::TempDir site;
    testkit::TempDir temp;
    webtest::MailTrap trap;
    std::string script = site.file("contact.php");
    std::string log = site.file("php.log");
    std::string secret;

    void Write(ContactFormSettings s)
    {
        s.ScriptPath = script;
        sitekit::text::writeLineList(BuildMailHandlerScript(s), script);
        std::smatch found;
        const std::string text = testkit::readFile(script);
        ASSERT_TRUE(std::regex_search(text, found, std::regex("hex2bin\\('([0-9a-f]{64})'\\)")));
        secret = found[1];
    }

    static ContactFormSettings Guarded()
    {
        ContactFormSettings s;
        s.SpamGuard = true;
        s.SpamGuardWork = 8;
        s.MaxLinks = 2;
        s.Honeypot = true;
        return s;
    }

    // A token as the script makes it, issued `age` seconds ago.
    std::string Token(char kind, long age, const std::string& id = "0123456789abcdef") const
    {
        const std::string text = std::string(1, kind) + "." + std::to_string(std::time(nullptr) - age) + "." + id;
        const auto mac = testkit::runProcess(
            {"php", "-r", "echo hash_hmac('sha256', $argv[1], hex2bin($argv[2]));", text, secret});
        return text + "." + mac.out;
    }

    // The proof the form's script would find: the first number whose
    // SHA-256 with the token starts with `bits` zero bits.
    static std::string Proof(const std::string& token, int bits)
    {
        const auto run = testkit::runProcess(
            {"php", "-r",
             "for ($n = 0;; $n++) { $h = hash('sha256', $argv[1] . ':' . $n, true); $b = (int)$argv[2];"
             " for ($i = 0; $b >= 8 && $h[$i] === \"\\0\"; $i++, $b -= 8); if ($b < 8 && ($b == 0 || ord($h[$i]) >> (8 - $b) == 0)) { echo $n; break; } }",
             token, std::to_string(bits)});
        return run.out;
    }

    std::vector<std::string> Ini() const
    {
        std::vector<std::string> ini = webtest::PhpTestIni(trap.sendmailPath());
        ini.push_back("sys_temp_dir=" + temp.path().string());
        ini.push_back("error_log=" + log);
        return ini;
    }

    webtest::PhpResponse Post(const FormFields& fields, std::vector<std::string> headers = {})
    {
        webtest::CgiRequest request;
        headers.push_back("HTTP_HOST=www.example.com");
        request.headers = std::move(headers);
        auto response = webtest::PostToPhpCgi(script, fields, Ini(), request);
        for (const char* message : {"Warning:", "Notice:", "Deprecated:", "Fatal error", "Uncaught"})
            EXPECT_EQ(response.body.find(message), std::string::npos) << response.body;
        return response;
    }

    std::vector<std::string> LogLines() const
    {
        std::vector<std::string> lines;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

} // namespace

// Each post in order, against one script: the ones that robots make send
// nothing and tell why in one log line, the ones people make are sent.
TEST_F(SpamGuard, RobotsSendNothingPeopleGetThrough)
{
    // Tokens good after 30 s: the one posted back "at once" is still too
    // young when its turn comes on a loaded machine, and the others are
    // made 40 s old.
    ContactFormSettings settings = Guarded();
    settings.SpamGuardSeconds = 30;
    Write(settings);
    const std::string person = Token('c', 40);
    const std::string worked = Token('w', 40, "fedcba9876543210");
    const std::string proof = Proof(worked, 8);
    const std::string wrongProof = std::to_string(std::stoll(proof) + 1);
    std::string tampered = Token('c', 40, "1111111111111111");
    tampered[2] = tampered[2] == '9' ? '8' : '9'; // another issue time under the same mac

    const struct {
        const char* name;
        FormFields fields;
        std::vector<std::string> headers;
        Outcome outcome;
        const char* logged; // what the log line says, "" for a sent mail
    } posts[] = {
        {"a direct post", Filled(), {}, Outcome::CheckAgain, "no form token"},
        {"the guard's page posted back at once",
         Filled({{"form_token", Token('c', 0)}}),
         {},
         Outcome::CheckAgain,
         "seconds after it was issued"},
        {"a token of two days ago",
         Filled({{"form_token", Token('c', 2 * 86400)}}),
         {},
         Outcome::CheckAgain,
         "older than 24 hours"},
        {"a tampered token", Filled({{"form_token", tampered}}), {}, Outcome::CheckAgain, "not genuine"},
        {"a made-up token",
         Filled({{"form_token", "c.1.0123456789abcdef.00"}}),
         {},
         Outcome::CheckAgain,
         "not genuine"},
        {"the script's token without its proof",
         Filled({{"form_token", worked}}),
         {},
         Outcome::CheckAgain,
         "without its proof of work"},
        {"the script's token with a wrong proof",
         Filled({{"form_token", worked}, {"form_proof", wrongProof}}),
         {},
         Outcome::CheckAgain,
         "without its proof of work"},
        {"another site's page",
         Filled({{"form_token", person}}),
         {"HTTP_ORIGIN=https://spam.example"},
         Outcome::Forbidden,
         "a post from another site (https://spam.example)"},
        {"another site named by Referer",
         Filled({{"form_token", person}}),
         {"HTTP_REFERER=http://www.example.com.spam.example/form.html"},
         Outcome::Forbidden,
         "another site"},
        {"too many links",
         Filled({{"form_token", person}, {"message", "http://a.example https://b.example www.c.example"}}),
         {},
         Outcome::TooManyLinks,
         "more than 2 links"},
        {"a person without script, after the wait",
         Filled({{"form_token", person}}),
         {"HTTP_ORIGIN=http://www.example.com"},
         Outcome::Sent,
         ""},
        {"the same token again",
         Filled({{"form_token", person}}),
         {"HTTP_ORIGIN=http://www.example.com"},
         Outcome::CheckAgain,
         "used before"},
        {"a person with script",
         Filled({{"form_token", worked}, {"form_proof", proof}}),
         {"HTTP_REFERER=http://www.example.com/contact/"},
         Outcome::Sent,
         ""},
        {"its token replayed",
         Filled({{"form_token", worked}, {"form_proof", proof}}),
         {},
         Outcome::CheckAgain,
         "used before"},
        {"a page that sends no referrer",
         Filled({{"form_token", Token('c', 40, "2222222222222222")}}),
         {"HTTP_ORIGIN=null"},
         Outcome::Sent,
         ""},
        {"two links are fine",
         Filled(
             {{"form_token", Token('c', 40, "3333333333333333")}, {"message", "see www.a.example, http://b.example"}}),
         {},
         Outcome::Sent,
         ""},
    };
    size_t logged = 0, sent = 0;
    for (const auto& post : posts) {
        SCOPED_TRACE(post.name);
        const auto response = Post(post.fields, post.headers);
        EXPECT_STREQ(Name(OutcomeOf(response)), Name(post.outcome)) << response.headers << "\n" << response.body;
        const auto mails = trap.take();
        EXPECT_EQ(mails.size(), post.outcome == Outcome::Sent ? 1u : 0u);
        sent += mails.size();
        const auto lines = LogLines();
        if (*post.logged) {
            ASSERT_EQ(lines.size(), logged + 1);
            EXPECT_NE(lines.back().find(std::string("no mail was sent: ")), std::string::npos) << lines.back();
            EXPECT_NE(lines.back().find(post.logged), std::string::npos) << lines.back();
            ++logged;
        }
        EXPECT_EQ(lines.size(), logged);
    }
    EXPECT_EQ(sent, 4u);
    for (const auto& line : LogLines())
        EXPECT_EQ(line.find("Private"), std::string::npos) << line;
}

// The guard's page gives every field back as it was posted, the trap field
// empty, with a fresh token of its own, and posted back after the wait it
// sends the mail.
TEST_F(SpamGuard, TheGuardsPageKeepsTheMessageAndSendsItOnTheSecondPress)
{
    ContactFormSettings s = Guarded();
    // Long enough that the post "at once" stays within it on a loaded
    // machine: the age counts whole seconds, so it may read one more.
    s.SpamGuardSeconds = 4;
    s.Mode = RecipientMode::List;
    s.Recipients = {{"Sales", "sales@example.com"}, {"R&D \"lab\"", "lab@example.com"}};
    Write(s);
    const auto first = Post(Filled({{"sendto", "R&D \"lab\""}, {HoneypotField, ""}}));
    ASSERT_EQ(OutcomeOf(first), Outcome::CheckAgain) << first.body;
    const std::string& page = first.body;
    EXPECT_NE(page.find(R"(name="name" value="Ann &quot;A&quot;")"), std::string::npos) << page;
    EXPECT_NE(page.find(R"(name="email" value="ann@example.org")"), std::string::npos) << page;
    EXPECT_NE(page.find(R"(name="subject" value="Hello")"), std::string::npos) << page;
    // The line break HTML drops, then the message's own.
    EXPECT_NE(page.find(">\n\nPrivate words &lt;b&gt;&amp;amp; more\nsecond line</textarea>"), std::string::npos)
        << page;
    EXPECT_NE(page.find(R"(<option selected value="R&amp;D &quot;lab&quot;">)"), std::string::npos) << page;
    EXPECT_NE(page.find(R"(<option value="Sales">)"), std::string::npos) << page;
    EXPECT_NE(page.find(R"(name="website" value="")"), std::string::npos) << page;
    EXPECT_NE(page.find("<script>"), std::string::npos) << page;
    EXPECT_NE(page.find("no-store"), std::string::npos) << first.headers;
    std::smatch token;
    ASSERT_TRUE(std::regex_search(page, token,
                                  std::regex(R"~(name="form_token" value="(c\.[0-9]+\.[0-9a-f]{16}\.[0-9a-f]{64})")~")))
        << page;
    EXPECT_EQ(page.find(secret), std::string::npos);

    FormFields again = Filled({{"sendto", "R&D \"lab\""}, {HoneypotField, ""}, {"form_token", token[1]}});
    EXPECT_EQ(OutcomeOf(Post(again)), Outcome::CheckAgain); // at once
    ::sleep(5);
    EXPECT_EQ(OutcomeOf(Post(again)), Outcome::Sent);
    const auto mails = trap.take();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].header("To"), "lab@example.com");
    EXPECT_NE(mails[0].text.find("Private words <b>&amp; more"), std::string::npos) << mails[0].text;
}

// The origins given are the only ones; the port is part of the origin, and
// the usual port may be left out.
TEST_F(SpamGuard, AllowedOriginsAreTheOnlyOnes)
{
    ContactFormSettings s = Guarded();
    s.AllowedOrigins = {"https://WWW.Example.com", "http://[2001:db8::1]:8080"};
    Write(s);
    const struct {
        const char* origin;
        bool allowed;
    } origins[] = {
        {"https://www.example.com", true}, {"https://www.example.com:443", true},   {"http://[2001:db8::1]:8080", true},
        {"http://www.example.com", false}, {"https://www.example.com:8443", false}, {"http://[2001:db8::1]", false},
        {"https://example.com", false},
    };
    char id = 'a';
    for (const auto& origin : origins) {
        SCOPED_TRACE(origin.origin);
        const auto response = Post(Filled({{"form_token", Token('c', 5, std::string(16, id++))}}),
                                   {std::string("HTTP_ORIGIN=") + origin.origin});
        EXPECT_STREQ(Name(OutcomeOf(response)), Name(origin.allowed ? Outcome::Sent : Outcome::Forbidden));
        EXPECT_EQ(trap.take().size(), origin.allowed ? 1u : 0u);
    }
}

// The used tokens' folder must be the account's own and closed to others,
// as the limits' folder: otherwise nothing is sent (the visitor keeps the
// text and is asked to try later), and the log says why.
TEST_F(SpamGuard, AnUnsafeTokenFolderSendsNothing)
{
    Write(Guarded());
    const auto md5 = testkit::runProcess({"php", "-r", "echo md5($argv[1]);", script});
    const fs::path state = temp.path() / ("contactform-" + std::to_string(::geteuid()) + "-" + md5.out);
    fs::create_directory(state);
    fs::permissions(state, fs::perms(0777));
    const auto open = Post(Filled({{"form_token", Token('c', 5)}}));
    EXPECT_EQ(OutcomeOf(open), Outcome::Later) << open.body;
    EXPECT_NE(open.body.find("value=\"Hello\""), std::string::npos);
    fs::permissions(state, fs::perms(0700));
    fs::remove_all(state / "tokens");
    testkit::writeFile((state / "tokens").string(), "");
    EXPECT_EQ(OutcomeOf(Post(Filled({{"form_token", Token('c', 5)}}))), Outcome::Later);
    EXPECT_TRUE(trap.take().empty());
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("may be entered by other accounts"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("is not a folder"), std::string::npos) << lines[1];

    fs::remove(state / "tokens");
    EXPECT_EQ(OutcomeOf(Post(Filled({{"form_token", Token('c', 5)}}))), Outcome::Sent);
}

// Tokens of hours no token can hold in any more are dropped a few at each
// post; the last day's stay, so a replay within it is still caught.
TEST_F(SpamGuard, OldUsedTokensAreSweptAFewAtATime)
{
    Write(Guarded());
    const auto md5 = testkit::runProcess({"php", "-r", "echo md5($argv[1]);", script});
    const fs::path tokens = temp.path() / ("contactform-" + std::to_string(::geteuid()) + "-" + md5.out) / "tokens";
    const long hour = std::time(nullptr) / 3600;
    const fs::path old = tokens / std::to_string(hour - 30) / "ab";
    const fs::path recent = tokens / std::to_string(hour - 23) / "ab";
    fs::create_directories(old);
    fs::create_directories(recent);
    fs::permissions(tokens.parent_path(), fs::perms(0700));
    fs::permissions(tokens, fs::perms(0700));
    for (int i = 0; i < 100; ++i) {
        testkit::writeFile((old / std::to_string(i)).string(), "");
        testkit::writeFile((recent / std::to_string(i)).string(), "");
    }
    auto count = [](const fs::path& folder) {
        return fs::exists(folder) ? std::distance(fs::directory_iterator(folder), fs::directory_iterator()) : 0;
    };
    EXPECT_EQ(OutcomeOf(Post(Filled({{"form_token", Token('c', 5, "aaaaaaaaaaaaaaaa")}}))), Outcome::Sent);
    const auto left = count(old);
    EXPECT_GT(left, 0);
    EXPECT_LT(left, 100);
    EXPECT_EQ(OutcomeOf(Post(Filled({{"form_token", Token('c', 5, "bbbbbbbbbbbbbbbb")}}))), Outcome::Sent);
    EXPECT_LT(count(old), left);
    for (int i = 0; i < 3; ++i)
        Post(Filled({{"form_token", Token('c', 5, std::string(16, static_cast<char>('c' + i)))}}));
    EXPECT_FALSE(fs::exists(old.parent_path()));
    EXPECT_EQ(count(recent), 100);
}

// Refused posts do not count toward the limits per hour: after any number
// of them the one mail a visitor may send still goes, and only it counts.
TEST_F(SpamGuard, OnlySentMailsCountTowardTheLimits)
{
    ContactFormSettings s = Guarded();
    s.MaxPerHour = 1;
    Write(s);
    EXPECT_EQ(OutcomeOf(Post(Filled())), Outcome::CheckAgain);
    EXPECT_EQ(OutcomeOf(Post(Filled({{"form_token", Token('c', 0)}}))), Outcome::CheckAgain);
    EXPECT_EQ(OutcomeOf(Post(Filled({{"form_token", Token('c', 5)}, {"message", "www.a www.b www.c"}}))),
              Outcome::TooManyLinks);
    EXPECT_EQ(OutcomeOf(Post(Filled({{"form_token", Token('c', 5)}}), {"HTTP_ORIGIN=https://spam.example"})),
              Outcome::Forbidden);
    EXPECT_EQ(OutcomeOf(Post(Filled({{"form_token", Token('c', 5)}}))), Outcome::Sent);
    const auto limited = Post(Filled({{"form_token", Token('c', 5, "9999999999999999")}}));
    EXPECT_NE(limited.body.find("Too many emails were sent from your address"), std::string::npos) << limited.body;
    EXPECT_EQ(trap.take().size(), 1u);
}
