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
    s.SmtpHost = "mail.site.example";
    s.SmtpPort = 65535;
    s.Security = SmtpSecurity::None;
    s.SmtpUser = "forms@site.example";
    s.SmtpPassword = R"(p"a$s\s?>w ö)";
    s.SmtpCaFile = "/etc/ssl/site ca.pem";
    s.KeepCopies = "../copies";
    s.Style = MarkupStyle::Accessible;
    s.PageLanguage = "de-CH";
    s.SpamGuard = true;
    s.SpamGuardSeconds = 0;
    s.SpamGuardWork = 32;
    s.AllowedOrigins = {"https://www.site.example", "http://[2001:db8::1]:8080"};
    s.MaxLinks = 0;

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
  "smtpHost": "",
  "smtpPort": 0,
  "smtpSecurity": "starttls",
  "smtpUser": "",
  "smtpPassword": "",
  "smtpPasswordFile": "",
  "smtpCaFile": "",
  "keepCopies": "",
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
            {R"({"thankYouUrl": "https://example.com/)" + std::string(1990, 'a') + R"("})",
             R"("thankYouUrl" must be at most 2,000 characters long (characters outside ASCII count two to four); this one has 2010)"},
            {R"({"spamGuard": 1})", R"("spamGuard" must be true or false)"},
            {R"({"spamGuardSeconds": 3601})", R"("spamGuardSeconds" must be from 0 to 3600 seconds, not 3601)"},
            {R"({"spamGuardWork": 1.5})", R"("spamGuardWork" must be a whole number)"},
            {R"({"maxLinks": -1})", R"("maxLinks" must be from 0 to 10000 links, not -1)"},
            {R"({"allowedOrigins": ["https://a.example", "https://b.example/form"]})",
             R"("allowedOrigins[1]" must be an origin such as https://www.example.com (http or https, a host and an optional port, no path), not "https://b.example/form")"},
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
