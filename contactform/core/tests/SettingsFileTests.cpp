// SPDX-License-Identifier: MIT
// The settings file as the window saves and opens it: every setting makes
// the round trip, and a file that cannot be written is named.

#include "contactform/core/SettingsFile.h"
#include "testing/Files.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace contactform;

// Tests for saving and loading the form's settings as JSON. Settings go through WriteSettingsFile
// to a file in a temporary folder and come back through ReadSettingsFile, while most refusals are
// provoked by handing JSON text straight to SettingsFromJson. Refusals arrive as
// SettingsFileError, whose path and problem are compared with the expected wording, so changing a
// message means changing its test too. State store addresses are also checked directly, through
// CheckStateStore and ParseStateStore.
TEST(SettingsFile, EverySettingMakesTheRoundTrip)
{
    testkit::TempDir folder;
    ContactFormSettings s;
    s.Mode = RecipientMode::List;
    // The quotes, the backslash and the space before the @ must survive JSON escaping unchanged.
    s.SingleAddress = R"(me "x" \ @example.org)";
    // Names keep their outer spaces, and an empty name or an empty address is stored as it is. The
    // three names differ because the reader refuses a name given twice.
    s.Recipients = {{" Sales ", "s@example.org"}, {"Zoë \"Z\" \\ 東京", ""}, {"", "empty@example.org"}};
    // ValidateEmail and ValidateSubject stay at their default of true, so both values of a switch
    // make the trip.
    s.ValidateName = s.ValidateMessage = false;
    // The default is "[webform]", so a reader that took an empty text for a missing key would
    // bring the default back and fail the comparison.
    s.SubjectPrefix = "";
    s.SenderAddress = "forms@site.example";
    s.Honeypot = true;
    // The largest value of a signed 32-bit int, which must be neither cut nor turned negative on
    // the way.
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
    s.SmtpTimeLimit = 20;
    // The top of the accepted range of 1 to 1048576 megabytes, so the limit itself has to be
    // allowed.
    s.KeepCopiesLimitMb = 1048576;
    // The domain, the selector and the key file are set together because the reader refuses a
    // domain and selector without the key file.
    s.DkimDomain = "site.example";
    s.DkimSelector = "contact2027";
    s.DkimKeyFile = "/home/site/dkim key.pem";
    // An address that names a user is refused when read without a password file, so the next line
    // has to go with this one.
    s.StateStore = "rediss://forms@[2001:db8::6]:6380/15";
    s.StateStorePasswordFile = "/etc/contactform/redis password";
    s.Style = MarkupStyle::Accessible;
    s.PageLanguage = "de-CH";
    s.SpamGuard = true;
    // Zero is the lowest accepted value here, as it is for MaxLinks below, and must come back as a
    // set value.
    s.SpamGuardSeconds = 0;
    s.SpamGuardWork = 32;
    s.AllowedOrigins = {"https://www.site.example", "http://[2001:db8::1]:8080"};
    s.MaxLinks = 0;

    const std::string path = folder.file("site.json");
    WriteSettingsFile(path, s);
    EXPECT_EQ(ReadSettingsFile(path), s);
    // Read over other settings, every key replaces what it names.
    ContactFormSettings other;
    // This recipient must be gone after the read: the list in the file replaces the old one,
    // giving three recipients and not four.
    other.Recipients = {{"Old", "old@example.org"}};
    other.ScriptPath = "/kept/contact.php";
    // ScriptPath is not stored in the file, so it is the one value expected to come from the
    // settings passed in as the base.
    ContactFormSettings expected = s;
    expected.ScriptPath = other.ScriptPath;
    EXPECT_EQ(ReadSettingsFile(path, other), expected);
    // The first write covered SmtpSecurity::None; these two passes cover the other values. They
    // also write over an existing file and use a password file in place of the password.
    for (const auto security : {SmtpSecurity::StartTls, SmtpSecurity::Tls}) {
        s.Security = security;
        s.SmtpPassword.clear();
        s.SmtpPasswordFile = "/home/site/password";
        WriteSettingsFile(path, s);
        EXPECT_EQ(ReadSettingsFile(path), s);
    }

    // The defaults, written out whole: every key, in a fixed order.
    WriteSettingsFile(path, ContactFormSettings{});
    // Compared as exact text, so the order of keys, the two-space indent and the final line break
    // all count. The keys for the spam guard, the allowed origins and the link limit are not in
    // it, so a writer that added them for default settings would fail here.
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
  "smtpTimeLimit": 50,
  "keepCopies": "",
  "keepCopiesLimitMb": 200,
  "dkimDomain": "",
  "dkimSelector": "",
  "dkimKeyFile": "",
  "stateStore": "folder",
  "stateStorePasswordFile": "",
  "markupStyle": "classic",
  "pageLanguage": "en"
}
)");
}

// A settings file with the mail server's password is readable by its owner
// alone, from its first byte and where it replaces a file others could read;
// one without keeps the usual mode.
TEST(SettingsFile, AFileWithThePasswordIsReadableByItsOwnerAlone)
{
    testkit::TempDir folder;
    const std::string path = folder.file("site.json");
    // The umask belongs to the whole process and decides the mode of new files, so it is fixed for
    // the test. The old value is kept to be put back at the end.
    const mode_t mask = ::umask(022);
    // The file exists beforehand with mode 0644, so the write has to end with a narrower mode and
    // cannot simply keep the old one.
    testkit::writeFile(path, "{}");
    ::chmod(path.c_str(), 0644);
    ContactFormSettings s;
    s.SmtpPassword = "secret";
    WriteSettingsFile(path, s);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask 0777 drops the file type bits that st_mode also carries, leaving the permissions
    // alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadSettingsFile(path), s);

    // Default settings have an empty SmtpPassword, and the path is new, so no earlier mode plays a
    // part.
    const std::string other = folder.file("other.json");
    WriteSettingsFile(other, ContactFormSettings{});
    ASSERT_EQ(::stat(other.c_str(), &info), 0);
    // The usual 0666 for a new file, less the umask 022, gives 0644.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    ::umask(mask);
}

// A refused write must leave the earlier contents readable, a failure of the file system must
// carry the path and the reason, and a refusal of JSON text must carry the path passed in with it.
TEST(SettingsFile, ErrorsNameTheFileAndLeaveItAsItWas)
{
    testkit::TempDir folder;
    const std::string path = folder.file("site.json");
    // The mode "list" differs from the default "single", so the read further down can tell the old
    // file from an emptied or newly written one.
    testkit::writeFile(path, "{\"mode\": \"list\"}");
    ContactFormSettings notText;
    // The byte 0xFF occurs nowhere in valid UTF-8, so these settings cannot be written as JSON
    // text.
    notText.SubjectPrefix = "\xff";
    try {
        WriteSettingsFile(path, notText);
        FAIL() << "written";
    } catch (const SettingsFileError& e) {
        EXPECT_EQ(e.path(), path);
        EXPECT_EQ(std::string(e.what()), "Settings file \"" + path + "\": the settings hold text that is not UTF-8");
    }
    EXPECT_EQ(ReadSettingsFile(path).Mode, RecipientMode::List);

    // site.json is a regular file, so using it as a folder makes the system answer "Not a
    // directory". This failure is caught as platform::Error, not as SettingsFileError.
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
        // Recipients are counted from 1 in this message, while messages that name a key count from
        // 0, as in "recipients[1].address" for the second one.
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
    // Messages are compared whole. Control characters appear escaped, so a zero byte reads \x00.
    // The value 18446744073709551615 is the largest unsigned 64-bit number and must be reported as
    // it stands, not wrapped to -1. The long address has 20 + 1990 = 2010 characters, ten over the
    // limit.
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
            {R"({"smtpTimeLimit": 0})",
             R"("smtpTimeLimit" must be 1 to 600 seconds (web servers give up on a page after about 60), not 0)"},
            {R"({"smtpTimeLimit": 5.5})", R"("smtpTimeLimit" must be a whole number)"},
            {R"({"keepCopiesLimitMb": 18446744073709551615})",
             R"("keepCopiesLimitMb" must be 1 to 1048576 megabytes, not 18446744073709551615)"},
            {R"({"trustedProxies": "203.0.113.7"})", R"("trustedProxies" must be a list)"},
            {R"({"trustedProxies": [7]})", R"("trustedProxies[0]" must be a text)"},
            {R"({"trustedProxies": ["203.0.113.7", "proxy.example"]})",
             R"("trustedProxies[1]" must be an IPv4 or IPv6 address such as 203.0.113.7 or 2001:db8::7; not "proxy.example")"},
            {R"({"trustedProxies": ["203.0.113.0/24"]})",
             R"("trustedProxies[0]" must be an IPv4 or IPv6 address such as 203.0.113.7 or 2001:db8::7; not "203.0.113.0/24")"},
            {R"({"dkimDomain": "bücher.example", "dkimSelector": "s", "dkimKeyFile": "/k.pem"})",
             R"("dkimDomain" must be a name of ASCII letters, digits, '-' and '.' such as example.com; not "bücher.example")"},
            {R"({"dkimDomain": "site.example", "dkimSelector": "s_1", "dkimKeyFile": "/k.pem"})",
             R"("dkimSelector" must be a name of ASCII letters, digits, '-' and '.' such as contact2027; not "s_1")"},
            {R"({"dkimDomain": "site.example", "dkimSelector": "s1"})", DkimIncompleteRefusal},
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
            {R"({"spamGuard": 1})", R"("spamGuard" must be true or false)"},
            {R"({"spamGuardSeconds": 3601})", R"("spamGuardSeconds" must be from 0 to 3600 seconds, not 3601)"},
            {R"({"spamGuardWork": 1.5})", R"("spamGuardWork" must be a whole number)"},
            {R"({"maxLinks": -1})", R"("maxLinks" must be from 0 to 10000 links, not -1)"},
            {R"({"allowedOrigins": ["https://a.example", "https://b.example/form"]})",
             R"("allowedOrigins[1]" must be an origin such as https://www.example.com (http or https, a host and an optional port, no path), not "https://b.example/form")"},
        }) {
        // Names the failing case in the test output, cut to 80 characters because one input is
        // over 2,000 long.
        SCOPED_TRACE(c.json.substr(0, 80));
        try {
            SettingsFromJson(c.json, "/x.json");
            // ADD_FAILURE records the failure and lets the loop go on, where FAIL would leave the
            // test and hide the remaining cases.
            ADD_FAILURE() << "read";
        } catch (const SettingsFileError& e) {
            EXPECT_EQ(e.problem(), c.problem);
        }
    }
    // Exactly at the limit: 20 characters and 1980 more make 2,000, which must still be accepted.
    const std::string longest = "https://example.com/" + std::string(1980, 'a');
    EXPECT_EQ(SettingsFromJson(R"({"thankYouUrl": ")" + longest + R"("})", "/x.json").ThankYouUrl, longest);
}

// Whatever the file holds, reading it ends in the settings or in a refusal
// that names the file and the place: numbers too large for a double, deep
// nesting, bytes that are not JSON.
TEST(SettingsFile, EveryJsonErrorIsARefusalNamingThePlace)
{
    struct Case {
        std::string json;
        std::string problem;
    };
    // The place is where the offending number starts: in the first case 1e999 begins at column 16.
    // For input that breaks off it is one past the end, column 10 after nine characters. The
    // 100,000 nested brackets are valid JSON, so they must be parsed to the end and then refused
    // for not being an object.
    for (const auto& c : std::vector<Case>{
             {R"({"maxPerHour": 1e999})",
              "not valid JSON: value out of range at line 1, column 16: number overflow parsing '1e999'"},
             {"{\n  \"recipients\": [\n    -1e400]}",
              "not valid JSON: value out of range at line 3, column 5: number overflow parsing '-1e400'"},
             {"[1e400]", "not valid JSON: value out of range at line 1, column 2: number overflow parsing '1e400'"},
             {R"({"mode": )",
              "not valid JSON: parse error at line 1, column 10: syntax error while parsing value - "
              "unexpected end of input; expected '[', '{', or a literal"},
             {std::string(100000, '[') + std::string(100000, ']'), "the settings must be a JSON object"},
         }) {
        SCOPED_TRACE(c.json.substr(0, 80));
        try {
            SettingsFromJson(c.json, "/x.json");
            ADD_FAILURE() << "read";
        } catch (const SettingsFileError& e) {
            EXPECT_EQ(e.path(), "/x.json");
            EXPECT_EQ(e.problem(), c.problem);
        }
    }
}

// Refusals quote the value cut and with its control characters shown.
TEST(SettingsFile, RefusalsQuoteValuesCutAndVisible)
{
    const std::string longValue = "x\x1b[2J\r\n" + std::string(32000, 'y');
    // The value starts with seven characters before the y's. With LongestQuotedValue - 8 of those
    // and the ellipsis, that makes LongestQuotedValue, so the limit counts characters before
    // escaping: \x1B counts as one, not four.
    const std::string shown = "\"x\\x1B[2J\\r\\n" + std::string(LongestQuotedValue - 8, 'y') + "\u2026\"";
    // An object whose single key is the long text; dump() escapes the control characters, so the
    // JSON itself is valid.
    nlohmann::json unknown = {{longValue, 1}};
    try {
        SettingsFromJson(unknown.dump(), "/x.json");
        ADD_FAILURE() << "read";
    } catch (const SettingsFileError& e) {
        EXPECT_EQ(e.problem(),
                  "unknown key " + shown + ": the file may come from a newer version of the program, which knows it");
    }
    // Each of these keys refuses the same text with its own list of accepted values, so only the
    // start and the end of the message are checked.
    for (const std::string key : {"mode", "markupStyle", "pageLanguage", "smtpSecurity"}) {
        SCOPED_TRACE(key);
        nlohmann::json root = {{key, longValue}};
        try {
            SettingsFromJson(root.dump(), "/x.json");
            ADD_FAILURE() << "read";
        } catch (const SettingsFileError& e) {
            EXPECT_TRUE(e.problem().starts_with("\"" + key + "\" must be")) << e.problem();
            EXPECT_TRUE(e.problem().ends_with(", not " + shown) || e.problem().ends_with("; not " + shown))
                << e.problem();
        }
    }
}

// A list of half a million recipients reads whole, and a name given twice is
// found however far apart the two are (the check is one pass over the list).
TEST(SettingsFile, LongRecipientListsAndTheirDuplicates)
{
    constexpr size_t count = 500000;
    nlohmann::json list = nlohmann::json::array();
    // With this many entries, comparing each name with every other would take about 125 billion
    // comparisons.
    for (size_t i = 0; i < count; ++i)
        list.push_back({{"name", "Recipient " + std::to_string(i)}, {"address", "r" + std::to_string(i) + "@x.test"}});
    nlohmann::json root = {{"mode", "list"}, {"recipients", list}};
    const auto read = SettingsFromJson(root.dump(), "/x.json");
    ASSERT_EQ(read.Recipients.size(), count);
    // The last entry shows that the end of the list arrived and stayed in its place.
    EXPECT_EQ(read.Recipients.back().Name, "Recipient 499999");

    // "Recipient 7" sits at index 7 and is therefore the eighth recipient; the copy added here is
    // number 500001.
    root["recipients"].push_back({{"name", "Recipient 7"}, {"address", "again@x.test"}});
    try {
        SettingsFromJson(root.dump(), "/x.json");
        FAIL() << "read";
    } catch (const SettingsFileError& e) {
        EXPECT_EQ(e.problem(),
                  "The name of recipient 500001, \"Recipient 7\", is also the name of recipient 8. Each "
                  "recipient needs a name of its own, or the visitor's choice cannot tell them apart.");
    }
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
    // Parts left out get defaults: port 6379, database 0 and no user. A closing slash alone also
    // means database 0, "rediss" turns TLS on, and the brackets around an IPv6 address are not
    // part of the host.
    for (const auto& c : std::vector<Good>{
             {"redis://127.0.0.1", false, "", "127.0.0.1", 6379, 0},
             {"redis://redis.example.com:7000/3", false, "", "redis.example.com", 7000, 3},
             {"rediss://forms@redis.example.com/", true, "forms", "redis.example.com", 6379, 0},
             {"redis://[::1]:6390/2147483647", false, "", "::1", 6390, 2147483647},
         }) {
        SCOPED_TRACE(c.url);
        // No value means no objection. The address with the user "forms" passes here because this
        // check sees the address alone; the demand for a password file comes up when whole
        // settings are read.
        EXPECT_EQ(CheckStateStore(c.url), std::nullopt);
        const auto address = ParseStateStore(c.url);
        // ASSERT ends the test here if there is no address, since the lines below dereference it.
        ASSERT_TRUE(address);
        EXPECT_EQ(address->Tls, c.tls);
        EXPECT_EQ(address->User, c.user);
        EXPECT_EQ(address->Host, c.host);
        EXPECT_EQ(address->Port, c.port);
        EXPECT_EQ(address->Database, c.database);
    }
    EXPECT_EQ(CheckStateStore("folder"), std::nullopt);
    // "folder" is a valid setting but not an address, so an empty result from ParseStateStore does
    // not by itself mean a mistake; CheckStateStore tells the two apart.
    EXPECT_FALSE(ParseStateStore("folder"));
    struct Bad {
        std::string url, problem;
    };
    // Several cases sit just outside a limit: ports 0 and 65536 around 1 to 65535, and database
    // 2147483648, one more than the largest accepted above. "Folder" shows that the word is
    // case-sensitive.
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
        // Only a telling part of each message is looked for, so the rest of the wording can change
        // without touching this table.
        EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
    }
}
