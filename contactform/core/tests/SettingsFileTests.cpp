// SPDX-License-Identifier: MIT
// The settings file as the window saves and opens it: every setting makes
// the round trip, and a file that cannot be written is named.

#include "contactform/core/SettingsFile.h"
#include "testing/Files.h"

#include <gtest/gtest.h>

using namespace contactform;

TEST(SettingsFile, EverySettingMakesTheRoundTrip)
{
    testkit::TempDir folder;
    ContactFormSettings s;
    s.Mode = RecipientMode::List;
    s.SingleAddress = R"(me "x" \ @example.org)";
    s.Recipients = {{" Sales ", "s@example.org"}, {"Zoë \"Z\" \\ 東京", ""}, {"", "empty@example.org"}};
    s.ValidateName = s.ValidateMessage = false;
    s.SubjectPrefix = "";
    s.SenderAddress = "forms@site.example";
    s.Honeypot = true;
    s.MaxPerHour = 2147483647;
    s.MaxPerHourAll = 40;
    s.TrustedProxies = {"203.0.113.7", "2001:db8::7"};
    s.ThankYouUrl = "https://site.example/thanks?a=1&b=\"2\"";
    s.HideRecipient = true;
    s.HostLookup = false;
    s.SmtpHost = "mail.site.example";
    s.SmtpPort = 65535;
    s.Security = SmtpSecurity::None;
    s.SmtpUser = "forms@site.example";
    s.SmtpPassword = R"(p"a$s\s?>w ö)";
    s.SmtpCaFile = "/etc/ssl/site ca.pem";
    s.KeepCopies = "../copies";
    s.StateStore = "rediss://forms@[2001:db8::6]:6380/15";
    s.StateStorePasswordFile = "/etc/contactform/redis password";
    s.Style = MarkupStyle::Accessible;
    s.PageLanguage = "de-CH";

    const std::string path = folder.file("site.json");
    WriteSettingsFile(path, s);
    EXPECT_EQ(ReadSettingsFile(path), s);
    // Read over other settings, every key replaces what it names.
    ContactFormSettings other;
    other.Recipients = {{"Old", "old@example.org"}};
    other.ScriptPath = "/kept/contact.php";
    ContactFormSettings expected = s;
    expected.ScriptPath = other.ScriptPath;
    EXPECT_EQ(ReadSettingsFile(path, other), expected);
    for (const auto security : {SmtpSecurity::StartTls, SmtpSecurity::Tls}) {
        s.Security = security;
        s.SmtpPassword.clear();
        s.SmtpPasswordFile = "/home/site/password";
        WriteSettingsFile(path, s);
        EXPECT_EQ(ReadSettingsFile(path), s);
    }

    // The defaults, written out whole: every key, in a fixed order.
    WriteSettingsFile(path, ContactFormSettings{});
    EXPECT_EQ(testkit::readFile(path), R"({
  "mode": "single",
  "singleAddress": "you@example.com",
  "recipients": [],
  "validate": {
    "name": true,
    "email": true,
    "subject": true,
    "message": true
  },
  "subjectPrefix": "[webform]",
  "senderAddress": "",
  "honeypot": false,
  "maxPerHour": 0,
  "maxPerHourAll": 0,
  "trustedProxies": [],
  "thankYouUrl": "",
  "hideRecipient": false,
  "hostLookup": true,
  "smtpHost": "",
  "smtpPort": 0,
  "smtpSecurity": "starttls",
  "smtpUser": "",
  "smtpPassword": "",
  "smtpPasswordFile": "",
  "smtpCaFile": "",
  "keepCopies": "",
  "stateStore": "folder",
  "stateStorePasswordFile": "",
  "markupStyle": "classic",
  "pageLanguage": "en"
}
)");
}

TEST(SettingsFile, ErrorsNameTheFileAndLeaveItAsItWas)
{
    testkit::TempDir folder;
    const std::string path = folder.file("site.json");
    testkit::writeFile(path, "{\"mode\": \"list\"}");
    ContactFormSettings notText;
    notText.SubjectPrefix = "\xff";
    try {
        WriteSettingsFile(path, notText);
        FAIL() << "written";
    } catch (const SettingsFileError& e) {
        EXPECT_EQ(e.path(), path);
        EXPECT_EQ(std::string(e.what()), "Settings file \"" + path + "\": the settings hold text that is not UTF-8");
    }
    EXPECT_EQ(ReadSettingsFile(path).Mode, RecipientMode::List);

    const std::string blocked = path + "/inside.json";
    try {
        WriteSettingsFile(blocked, ContactFormSettings{});
        FAIL() << "written";
    } catch (const platform::Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + blocked + "\". Not a directory.");
    }

    try {
        SettingsFromJson(R"({"recipients": [{"name": "A", "address": "a"}, {"name": "A", "address": "b"}]})",
                         "/x.json");
        FAIL() << "read";
    } catch (const SettingsFileError& e) {
        EXPECT_EQ(e.path(), "/x.json");
        EXPECT_EQ(e.problem(),
                  "The name of recipient 2, \"A\", is also the name of recipient 1. Each recipient needs "
                  "a name of its own, or the visitor's choice cannot tell them apart.");
    }
}

// What the script would write into a header or a string must be one line of
// UTF-8 text, and the limits' options must be what the script can use; the
// message names the key.
TEST(SettingsFile, RefusesTextsTheScriptCannotCarry)
{
    struct Case {
        std::string json;
        std::string problem;
    };
    for (
        const auto& c : std::vector<Case>{
            {R"({"singleAddress": "you@example.com\u0000"})",
             R"("singleAddress" holds a control character (a line break, a tab or the like): "you@example.com\x00")"},
            {R"({"singleAddress": "you@example.com\r\nBcc: x@y"})",
             R"("singleAddress" holds a control character (a line break, a tab or the like): "you@example.com\r\nBcc: x@y")"},
            {R"({"recipients": [{"name": "A", "address": "a@x"}, {"name": "B", "address": "b@x\n"}]})",
             R"("recipients[1].address" holds a control character (a line break, a tab or the like): "b@x\n")"},
            {R"({"subjectPrefix": "[web]\tform"})",
             R"("subjectPrefix" holds a control character (a line break, a tab or the like): "[web]\tform")"},
            {R"({"maxPerHourAll": -1})", R"("maxPerHourAll" must be 0 (no limit) or more, not -1)"},
            {R"({"trustedProxies": "203.0.113.7"})", R"("trustedProxies" must be a list)"},
            {R"({"trustedProxies": [7]})", R"("trustedProxies[0]" must be a text)"},
            {R"({"trustedProxies": ["203.0.113.7", "proxy.example"]})",
             R"("trustedProxies[1]" must be an IPv4 or IPv6 address such as 203.0.113.7 or 2001:db8::7; not "proxy.example")"},
            {R"({"trustedProxies": ["203.0.113.0/24"]})",
             R"("trustedProxies[0]" must be an IPv4 or IPv6 address such as 203.0.113.7 or 2001:db8::7; not "203.0.113.0/24")"},
            {R"({"stateStore": "redis://:secret@redis.example"})",
             R"("stateStore" must not hold the password: it belongs in the password file ("stateStorePasswordFile"))"},
            {R"({"stateStore": "redis://forms@redis.example"})",
             R"("stateStore" names the Redis user "forms", who logs in with a password: give "stateStorePasswordFile" too)"},
            {R"({"stateStore": "redis://127.0.0.1", "stateStorePasswordFile": "php://stdin"})",
             R"("stateStorePasswordFile" must be a path on the web server such as /etc/contactform/redis-password, not an address: "php://stdin")"},
            {R"({"stateStore": "memcached://127.0.0.1"})",
             R"("stateStore" must be "folder" or a Redis address such as redis://127.0.0.1:6379/0 or rediss://redis.example.com (redis://[USER@]HOST[:PORT][/DATABASE]); not "memcached://127.0.0.1")"},
            {R"({"thankYouUrl": "https://example.com/)" + std::string(1990, 'a') + R"("})",
             R"("thankYouUrl" must be at most 2,000 characters long (characters outside ASCII count two to four); this one has 2010)"},
        }) {
        SCOPED_TRACE(c.json.substr(0, 80));
        try {
            SettingsFromJson(c.json, "/x.json");
            ADD_FAILURE() << "read";
        } catch (const SettingsFileError& e) {
            EXPECT_EQ(e.problem(), c.problem);
        }
    }
    const std::string longest = "https://example.com/" + std::string(1980, 'a');
    EXPECT_EQ(SettingsFromJson(R"({"thankYouUrl": ")" + longest + R"("})", "/x.json").ThankYouUrl, longest);
}

// Every form of address the script can use, and each mistake told plainly.
TEST(SettingsFile, StateStoreAddresses)
{
    struct Good {
        std::string url;
        bool tls;
        std::string user, host;
        int port, database;
    };
    for (const auto& c : std::vector<Good>{
             {"redis://127.0.0.1", false, "", "127.0.0.1", 6379, 0},
             {"redis://redis.example.com:7000/3", false, "", "redis.example.com", 7000, 3},
             {"rediss://forms@redis.example.com/", true, "forms", "redis.example.com", 6379, 0},
             {"redis://[::1]:6390/2147483647", false, "", "::1", 6390, 2147483647},
         }) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(CheckStateStore(c.url), std::nullopt);
        const auto address = ParseStateStore(c.url);
        ASSERT_TRUE(address);
        EXPECT_EQ(address->Tls, c.tls);
        EXPECT_EQ(address->User, c.user);
        EXPECT_EQ(address->Host, c.host);
        EXPECT_EQ(address->Port, c.port);
        EXPECT_EQ(address->Database, c.database);
    }
    EXPECT_EQ(CheckStateStore("folder"), std::nullopt);
    EXPECT_FALSE(ParseStateStore("folder"));
    struct Bad {
        std::string url, problem;
    };
    for (const auto& c : std::vector<Bad>{
             {"", "must be \"folder\" or a Redis address"},
             {"Folder", "must be \"folder\" or a Redis address"},
             {"127.0.0.1:6379", "must be \"folder\" or a Redis address"},
             {"redis://", "must name the Redis host"},
             {"redis://:6379", "must name the Redis host"},
             {"redis://host:0", "must have a port from 1 to 65535; not \"0\""},
             {"redis://host:65536", "must have a port from 1 to 65535"},
             {"redis://host:", "has a \":\" without a port"},
             {"redis://host/db1", "must name the database by its number"},
             {"redis://host/-1", "must name the database by its number"},
             {"redis://host/2147483648", "must name the database by its number"},
             {"redis://host?timeout=5", "must not hold a query"},
             {"redis://ho_st", "must name the host by a name"},
             {"redis://[::1", "without its closing"},
             {"redis://[zz]", "must hold an IPv6 address"},
             {"redis://a b@host", "must name the Redis user"},
             {"redis://host\n", "holds a control character"},
         }) {
        SCOPED_TRACE(c.url);
        const auto problem = CheckStateStore(c.url);
        ASSERT_TRUE(problem);
        EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
    }
}
