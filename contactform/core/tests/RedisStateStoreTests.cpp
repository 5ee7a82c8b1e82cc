// SPDX-License-Identifier: MIT
// The limits' state in a real Redis shared by two web servers, each its own
// php-cgi set-up with a copy of the script and a temporary folder of its
// own, as the servers of a small web farm behind one address.

#include "contactform/core/ContactForm.h"
#include "contactform/core/PhpLibrary.h"
#include "contactform/core/RedisStateStore.h"
#include "contactform/testing/RedisTestServer.h"
#include "contactform/testing/SmtpTestServer.h"
#include "contactform/testing/WebHarness.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <filesystem>
#include <functional>
#include <future>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

using namespace contactform;
namespace fs = std::filesystem;

namespace {

enum class Outcome { Sent, LimitedVisitor, LimitedAll, Unchecked, NotSent, Other };

Outcome OutcomeOf(const webtest::PhpResponse& response)
{
    const std::string& page = response.body;
    const std::pair<const char*, Outcome> lines[] = {
        {"Email was sucesfully sent", Outcome::Sent},
        {"Too many emails were sent from your address in the last hour", Outcome::LimitedVisitor},
        {"Too many emails were sent through this form in the last hour", Outcome::LimitedAll},
        {"The number of emails sent in the last hour could not be checked, please try again later", Outcome::Unchecked},
        {"The mail server did not accept the email", Outcome::NotSent},
    };
    for (const auto& [line, outcome] : lines)
        if (page.find(line) != std::string::npos)
            return outcome;
    return Outcome::Other;
}

webtest::FormFields Filled()
{
    return {{"name", "Ann"}, {"email", "ann@example.org"}, {"subject", "Hello"}, {"message", "Hi"}};
}

// One web server of the farm: its own copy of the script, temporary folder
// and error log; every server hands its mails to the one trap.
class WebServer {
public:
    WebServer(const ContactFormSettings& settings, const std::string& sendmail) : sendmail_(sendmail)
    {
        fs::create_directory(root_ / "tmp");
        ContactFormSettings s = settings;
        s.ScriptPath = root_.file("contact.php");
        sitekit::text::writeLineList(BuildMailHandlerScript(s), s.ScriptPath);
    }

    // A server of a farm that uploads one script to all its servers.
    WebServer(const LineList& script, const std::string& sendmail) : sendmail_(sendmail)
    {
        fs::create_directory(root_ / "tmp");
        sitekit::text::writeLineList(script, root_.file("contact.php"));
    }

    webtest::PhpResponse post(const std::string& visitor = "192.0.2.1", std::vector<std::string> env = {},
                              std::vector<std::string> ini = {}, const webtest::FormFields& more = {}) const
    {
        std::vector<std::string> settings = webtest::PhpTestIni(sendmail_);
        settings.push_back("sys_temp_dir=" + root_.file("tmp"));
        settings.push_back("error_log=" + root_.file("php.log"));
        settings.insert(settings.end(), ini.begin(), ini.end());
        webtest::CgiRequest request;
        request.remoteAddress = visitor;
        request.headers = std::move(env);
        webtest::FormFields fields = Filled();
        fields.insert(fields.end(), more.begin(), more.end());
        return webtest::PostToPhpCgi(root_.file("contact.php"), fields, settings, request);
    }

    std::string log() const
    {
        const fs::path path = root_ / "php.log";
        return fs::exists(path) ? testkit::readFile(path) : std::string();
    }

    void clearLog() const { fs::remove(root_ / "php.log"); }
    // The script's folder state, which a Redis store never makes.
    bool madeFolderState() const { return !fs::is_empty(root_ / "tmp"); }

private:
    testkit::TempDir root_{"web-server"};
    std::string sendmail_;
};

ContactFormSettings InRedis(const std::string& url, int perVisitor, int all = 0)
{
    ContactFormSettings s;
    s.StateStore = url;
    s.MaxPerHour = perVisitor;
    s.MaxPerHourAll = all;
    return s;
}

class RedisStoreTest : public ::testing::Test {
protected:
    webtest::MailTrap trap;
    testkit::TempDir files{"redis-store-test"};

    // Posts at the same moment, alternating between the servers.
    std::vector<Outcome> PostTogether(const std::vector<const WebServer*>& servers, int count,
                                      const std::function<std::string(int)>& visitor)
    {
        std::vector<std::future<webtest::PhpResponse>> posts;
        for (int i = 0; i < count; ++i) {
            const WebServer* server = servers[i % servers.size()];
            const std::string from = visitor(i);
            posts.push_back(std::async(std::launch::async, [server, from] { return server->post(from); }));
        }
        std::vector<Outcome> outcomes;
        for (auto& post : posts)
            outcomes.push_back(OutcomeOf(post.get()));
        return outcomes;
    }
};

size_t Count(const std::vector<Outcome>& outcomes, Outcome which)
{
    return static_cast<size_t>(std::count(outcomes.begin(), outcomes.end(), which));
}

} // namespace

// 50 posts of one visitor at once, half to each server, with a limit of 5:
// exactly 5 mails leave the farm, and every other post is told why.
TEST_F(RedisStoreTest, FiftySimultaneousPostsOfOneVisitorSendExactlyTheLimitAcrossTwoServers)
{
    redistest::RedisServer redis;
    const WebServer a(InRedis(redis.url(), 5), trap.sendmailPath());
    const WebServer b(InRedis(redis.url(), 5), trap.sendmailPath());
    const auto outcomes = PostTogether({&a, &b}, 50, [](int) { return "192.0.2.1"; });
    EXPECT_EQ(Count(outcomes, Outcome::Sent), 5u);
    EXPECT_EQ(Count(outcomes, Outcome::LimitedVisitor), 45u);
    EXPECT_EQ(trap.take().size(), 5u);
    // Another visitor still sends, through either server.
    EXPECT_EQ(OutcomeOf(a.post("192.0.2.2")), Outcome::Sent);
    EXPECT_EQ(OutcomeOf(b.post("2001:db8:1:2::7")), Outcome::Sent);
    EXPECT_EQ(trap.take().size(), 2u);
    EXPECT_EQ(a.log() + b.log(), "");
    EXPECT_FALSE(a.madeFolderState() || b.madeFolderState());
}

// The site-wide limit counts the posts of all visitors on both servers.
TEST_F(RedisStoreTest, SiteWideLimitHoldsAcrossBothServers)
{
    redistest::RedisServer redis;
    const WebServer a(InRedis(redis.url(), 2, 7), trap.sendmailPath());
    const WebServer b(InRedis(redis.url(), 2, 7), trap.sendmailPath());
    const auto outcomes = PostTogether({&a, &b}, 30, [](int i) { return "198.51.100." + std::to_string(i % 10); });
    EXPECT_EQ(Count(outcomes, Outcome::Sent), 7u);
    EXPECT_EQ(Count(outcomes, Outcome::Sent) + Count(outcomes, Outcome::LimitedAll)
                  + Count(outcomes, Outcome::LimitedVisitor),
              30u);
    EXPECT_EQ(trap.take().size(), 7u);
}

// Redis holds just the times of the last hour, under this form's prefix, and
// every key expires; another form on the same Redis counts on its own.
TEST_F(RedisStoreTest, KeysCarryTheFormsPrefixAndExpire)
{
    redistest::RedisServer redis;
    ContactFormSettings first = InRedis(redis.url(), 1, 5);
    ContactFormSettings second = first;
    second.SingleAddress = "sales@example.com";
    const WebServer a(first, trap.sendmailPath());
    const WebServer other(second, trap.sendmailPath());
    EXPECT_EQ(OutcomeOf(a.post()), Outcome::Sent);
    EXPECT_EQ(OutcomeOf(a.post()), Outcome::LimitedVisitor);
    EXPECT_EQ(OutcomeOf(other.post()), Outcome::Sent);

    const std::string prefix = detail::StateKeyPrefix(first);
    EXPECT_NE(prefix, detail::StateKeyPrefix(second));
    ContactFormSettings stricter = first; // the limits' values are no part of the form's identity
    stricter.MaxPerHour = 9;
    stricter.MaxPerHourAll = 0;
    EXPECT_EQ(detail::StateKeyPrefix(stricter), prefix);
    const std::string keys = redis.command({"--raw", "KEYS", prefix + "*"});
    EXPECT_NE(keys.find(prefix + "visitor:192.0.2.1"), std::string::npos) << keys;
    EXPECT_NE(keys.find(prefix + "all"), std::string::npos) << keys;
    EXPECT_EQ(redis.command({"DBSIZE"}), "4"); // two forms, two keys each
    for (const auto& key : {prefix + "visitor:192.0.2.1", prefix + "all"}) {
        const int ttl = std::stoi(redis.command({"TTL", key}));
        EXPECT_GT(ttl, 3500) << key;
        EXPECT_LE(ttl, 3600) << key;
        EXPECT_EQ(redis.command({"ZCARD", key}), "1") << key;
    }
}

// A mail the mail program refuses gives its place back: the visitor may
// try again and send.
TEST_F(RedisStoreTest, AFailedSendGivesItsPlaceBack)
{
    redistest::RedisServer redis;
    const WebServer a(InRedis(redis.url(), 1, 1), trap.sendmailPath());
    EXPECT_EQ(OutcomeOf(a.post("192.0.2.1", {}, {"sendmail_path=/bin/false"})), Outcome::NotSent);
    EXPECT_EQ(OutcomeOf(a.post()), Outcome::Sent);
    EXPECT_EQ(OutcomeOf(a.post()), Outcome::LimitedVisitor);
    EXPECT_EQ(trap.take().size(), 1u);
}

// The password from its file at each post; a Redis user of its own, with
// only the commands and keys the script needs (the guide's example).
TEST_F(RedisStoreTest, LogsInWithThePasswordFileAsDefaultOrOwnUser)
{
    redistest::RedisServer redis({"--requirepass", "admin secret"});
    ContactFormSettings s = InRedis(redis.url() + "/3", 1);
    const std::string prefix = detail::StateKeyPrefix(s);
    testkit::writeFile(files / "admin", "admin secret\n");
    s.StateStorePasswordFile = files.file("admin");
    const WebServer asDefault(s, trap.sendmailPath());
    EXPECT_EQ(OutcomeOf(asDefault.post()), Outcome::Sent);
    EXPECT_EQ(OutcomeOf(asDefault.post()), Outcome::LimitedVisitor);
    EXPECT_EQ(asDefault.log(), "");
    EXPECT_EQ(redis.command({"-n", "3", "DBSIZE"}, "admin secret"), "1");

    // The guide's own ACL line, with its password.
    const std::string guide = testkit::readFile(SITEKIT_SOURCE_DIR "/docs/deploying-the-contact-form.md");
    const auto acl = guide.find("ACL SETUSER contactform ");
    ASSERT_NE(acl, std::string::npos);
    std::vector<std::string> words;
    std::istringstream line(guide.substr(acl, guide.find('\n', acl) - acl));
    for (std::string word; line >> word;)
        words.push_back(word == ">a-long-random-password" ? ">form secret" : word);
    EXPECT_EQ(redis.command(words, "admin secret"), "OK");
    s.StateStore = "redis://contactform@127.0.0.1:" + std::to_string(redis.port()) + "/3";
    testkit::writeFile(files / "form", "form secret");
    s.StateStorePasswordFile = files.file("form");
    const WebServer asUser(s, trap.sendmailPath());
    EXPECT_EQ(OutcomeOf(asUser.post("192.0.2.9")), Outcome::Sent);
    EXPECT_EQ(OutcomeOf(asUser.post("192.0.2.9")), Outcome::LimitedVisitor);
    EXPECT_EQ(OutcomeOf(asUser.post("192.0.2.10", {}, {"sendmail_path=/bin/false"})), Outcome::NotSent);
    EXPECT_EQ(OutcomeOf(asUser.post("192.0.2.10")), Outcome::Sent); // the place was given back
    // The failed mail() is logged, as every failed send is; nothing of the store is.
    const std::string log = asUser.log();
    EXPECT_NE(log.find("mail() did not send the mail"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_EQ(log.find("secret"), std::string::npos) << log;
    EXPECT_EQ(trap.take().size(), 3u);
}

// With the spam guard, the used form tokens are kept in the store too: a
// token that sent a mail through one web server sends nothing through the
// other, and no server keeps tokens in a folder of its own.
TEST_F(RedisStoreTest, ATokenUsedOnOneServerIsRefusedOnTheOther)
{
    redistest::RedisServer redis;
    ContactFormSettings s;
    s.StateStore = redis.url();
    s.SpamGuard = true;
    s.SpamGuardSeconds = 0;
    s.ScriptPath = "contact.php";
    const LineList script = BuildMailHandlerScript(s);
    const WebServer one(script, trap.sendmailPath()), two(script, trap.sendmailPath());

    const auto first = one.post(); // no token: the page that asks to press Send again, with one
    const std::string field = R"(name="form_token" value=")";
    const auto at = first.body.find(field);
    ASSERT_NE(at, std::string::npos) << first.body;
    const auto start = at + field.size();
    const webtest::FormFields token = {{"form_token", first.body.substr(start, first.body.find('"', start) - start)}};

    EXPECT_EQ(OutcomeOf(one.post("192.0.2.1", {}, {}, token)), Outcome::Sent);
    const auto again = two.post("192.0.2.1", {}, {}, token);
    EXPECT_NE(again.body.find("To keep robots out, please check your message and press Send again."), std::string::npos)
        << again.body;
    EXPECT_NE(two.log().find("a form token used before"), std::string::npos) << two.log();
    EXPECT_EQ(trap.take().size(), 1u);
    EXPECT_FALSE(one.madeFolderState());
    EXPECT_FALSE(two.madeFolderState());

    redis.stop(); // a store out of reach keeps every mail back, and says why
    const auto unreachable = two.post("192.0.2.1", {}, {}, token);
    EXPECT_NE(unreachable.body.find("could not be checked just now"), std::string::npos) << unreachable.body;
    EXPECT_TRUE(trap.take().empty());
}

// rediss:// speaks TLS and checks the certificate and the name against the
// web server's trusted certificates (here PHP's openssl.cafile).
TEST_F(RedisStoreTest, TlsChecksTheCertificateAndTheName)
{
    const auto& certs = smtptest::Certs();
    const int tlsPort = webtest::FreePort();
    struct Case {
        const char* what;
        std::string certificate;
        bool trusted;
        Outcome outcome;
        std::string logged;
    };
    for (const auto& c :
         {Case{"a certificate of the trusted CA", "good", true, Outcome::Sent, ""},
          Case{"a CA PHP does not trust", "good", false, Outcome::Unchecked, "certificate verify failed"},
          Case{"another host's certificate", "other", true, Outcome::Unchecked, "did not match"}}) {
        SCOPED_TRACE(c.what);
        redistest::RedisServer redis({"--tls-port", std::to_string(tlsPort), "--tls-cert-file",
                                      certs.cert(c.certificate), "--tls-key-file", certs.key(c.certificate),
                                      "--tls-auth-clients", "no"});
        const WebServer server(InRedis("rediss://localhost:" + std::to_string(tlsPort), 1), trap.sendmailPath());
        const std::vector<std::string> ini = {"openssl.cafile=" + (c.trusted ? certs.ca : certs.cert("self"))};
        EXPECT_EQ(OutcomeOf(server.post("192.0.2.1", {}, ini)), c.outcome);
        if (c.outcome == Outcome::Sent) {
            EXPECT_EQ(OutcomeOf(server.post("192.0.2.1", {}, ini)), Outcome::LimitedVisitor);
        }
        const std::string log = server.log();
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_EQ(c.logged.empty(), log.empty()) << log;
    }
    EXPECT_EQ(trap.take().size(), 1u);
}

// Whenever Redis cannot be used, nothing is sent, the page says the limit
// could not be checked and the error log says exactly why.
TEST_F(RedisStoreTest, EveryFailureRefusesThePostAndLogsWhy)
{
    redistest::RedisServer secured({"--requirepass", "right"});
    redistest::RedisServer replica(
        {"--replicaof", "127.0.0.1", std::to_string(webtest::FreePort()), "--replica-read-only", "yes"});
    redistest::RedisServer stopped;
    const std::string stoppedUrl = stopped.url();
    stopped.stop();
    // A server that takes the connection and never answers.
    const int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 64), 0);
    socklen_t length = sizeof address;
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string silentUrl = "redis://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    testkit::writeFile(files / "wrong", "not-the-password\n");
    testkit::writeFile(files / "empty", "\n");
    fs::create_directory(files / "folder");

    struct Case {
        const char* what;
        std::string url;
        std::string passwordFile;
        std::vector<std::string> env;
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"Redis not running", stoppedUrl, "", {}, "Connection refused"},
        {"no password", secured.url(), "", {}, "NOAUTH Authentication required"},
        {"the wrong password", secured.url(), files.file("wrong"), {}, "refused the password"},
        {"the password file missing", secured.url(), files.file("missing"), {}, "cannot read the password file"},
        {"the password file empty", secured.url(), files.file("empty"), {}, "is empty"},
        {"the password file a folder", secured.url(), files.file("folder"), {}, "is not a plain file"},
        {"a read-only replica", replica.url(), "", {}, "READONLY You can't write against a read only replica"},
        {"no answer", silentUrl, "", {}, "no answer within 2 seconds"},
        {"the extension missing", secured.url(), "", {"PHP_INI_SCAN_DIR="}, "PHP's redis extension"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ContactFormSettings s = InRedis(c.url, 3, 10);
        s.StateStorePasswordFile = c.passwordFile;
        const WebServer server(s, trap.sendmailPath());
        const webtest::PhpResponse response = server.post("192.0.2.1", c.env);
        EXPECT_EQ(OutcomeOf(response), Outcome::Unchecked) << response.body;
        for (const char* message : {"Warning:", "Notice:", "Deprecated:", "Fatal error", "Uncaught"})
            EXPECT_EQ(response.body.find(message), std::string::npos) << response.body;
        const std::string log = server.log();
        EXPECT_NE(log.find("no mail was sent, the limits per hour could not be checked"), std::string::npos) << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_EQ(log.find("not-the-password"), std::string::npos) << log; // never a password
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_FALSE(server.madeFolderState());
    }
    EXPECT_TRUE(trap.take().empty());
    ::close(silent);
}

// The tokens' function, run by a small PHP harness on each of two servers:
// a token is fresh once across both, kept for its time, and never taken for
// fresh when Redis cannot tell.
TEST_F(RedisStoreTest, ATokenIsUsedOnceAcrossServers)
{
    redistest::RedisServer redis;
    ContactFormSettings s = InRedis(redis.url(), 1);
    LineList lines = {"<?php"};
    detail::AddRedisStateStoreFunctions(lines, s, detail::PhpLibrary(s));
    lines.push_back("var_export(redis_state_use_token($argv[1], (int)$argv[2]));");
    sitekit::text::writeLineList(lines, files.file("token.php"));
    auto use = [&](const std::string& token, const std::string& ttl = "600", std::vector<std::string> ini = {}) {
        std::vector<std::string> argv = {"php", "-d", "error_log=" + files.file("token.log")};
        for (const auto& setting : ini)
            argv.insert(argv.end(), {"-d", setting});
        argv.insert(argv.end(), {files.file("token.php"), token, ttl});
        return testkit::runProcess(argv).out;
    };
    EXPECT_EQ(use("t1"), "true");
    EXPECT_EQ(use("t1"), "false");
    EXPECT_EQ(use("t2"), "true");
    const std::string key = detail::StateKeyPrefix(s) + "token:t1";
    const int ttl = std::stoi(redis.command({"TTL", key}));
    EXPECT_GT(ttl, 590);
    EXPECT_LE(ttl, 600);
    EXPECT_FALSE(fs::exists(files / "token.log"));

    redis.stop();
    EXPECT_EQ(use("t3"), "'unchecked'");
    const std::string log = testkit::readFile(files / "token.log");
    EXPECT_NE(log.find("the form's token could not be checked"), std::string::npos) << log;
    EXPECT_NE(log.find("Connection refused"), std::string::npos) << log;
}

// The store is a part of the script only when chosen: with "folder" the
// script is the one it always was.
TEST(RedisStoreScript, OnlyARedisStoreAddsItsBlock)
{
    ContactFormSettings folder;
    folder.MaxPerHour = 3;
    const std::string folderScript = sitekit::text::joinLines(BuildMailHandlerScript(folder));
    EXPECT_EQ(folderScript.find("redis"), std::string::npos);
    ContactFormSettings redis = folder;
    redis.StateStore = "rediss://[2001:db8::5]:6380/2";
    const std::string redisScript = sitekit::text::joinLines(BuildMailHandlerScript(redis));
    EXPECT_NE(redisScript.find("'host' => \"2001:db8::5\", 'port' => 6380, 'tls' => true"), std::string::npos);
    for (const char* folderCode : {"function limit_", "hourly_limit", "sys_get_temp_dir"})
        EXPECT_EQ(redisScript.find(folderCode), std::string::npos) << folderCode;
    EXPECT_NE(redisScript.find("function visitor_address"), std::string::npos);
    testkit::TempDir dir;
    sitekit::text::writeLineList(BuildMailHandlerScript(redis), dir.file("contact.php"));
    std::string output;
    EXPECT_TRUE(webtest::PhpLint(dir.file("contact.php"), &output)) << output;
}

// The store touches only the limits: the form is the same, and so is a
// script without limits, whatever else is set.
TEST(RedisStoreScript, NothingButTheLimitsDependsOnTheStore)
{
    for (int variant = 0; variant < 8; ++variant) {
        ContactFormSettings folder;
        folder.Honeypot = variant & 1;
        if (variant & 2)
            folder.Style = MarkupStyle::Accessible;
        if (variant & 4) {
            folder.SmtpHost = "mail.site.example";
            folder.SenderAddress = "forms@site.example";
            folder.KeepCopies = "/srv/copies";
            folder.HostLookup = false;
        }
        SCOPED_TRACE(variant);
        ContactFormSettings redis = folder;
        redis.StateStore = "redis://10.0.0.5/2";
        redis.StateStorePasswordFile = "/etc/contactform/redis";
        EXPECT_EQ(BuildMailHandlerScript(redis), BuildMailHandlerScript(folder));
        EXPECT_EQ(BuildContactFormMarkup(redis), BuildContactFormMarkup(folder));
        folder.MaxPerHour = redis.MaxPerHour = 4;
        EXPECT_EQ(BuildContactFormMarkup(redis), BuildContactFormMarkup(folder));
        EXPECT_NE(BuildMailHandlerScript(redis), BuildMailHandlerScript(folder));
    }
}
