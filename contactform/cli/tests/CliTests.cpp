// SPDX-License-Identifier: MIT
// pelmora-cli: options, the settings file, the refusals and the errors, each
// judged by exit status, standard output and error, and the files left
// behind; run in-process, and once as the real program.

#include "contactform/cli/PelmoraCli.h"
#include "contactform/core/ContactForm.h"
#include "contactform/testing/WebHarness.h"
#include "testing/BuiltPrograms.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <sys/stat.h>

using namespace contactform;
using testkit::fileExists;
using testkit::readFile;

namespace {

// What a run with nothing but --script should amount to. The tests change the result field by
// field and hand it to ExpectBuilt.
ContactFormSettings StartSettings(const std::string& scriptPath)
{
    ContactFormSettings s;
    s.ScriptPath = scriptPath;
    return s;
}

class PelmoraCli : public ::testing::Test {
protected:
    // Must stay ahead of the two paths below: they are built from it, and members are initialised
    // in the order of their declaration.
    testkit::TempDir dir;
    std::string script = dir.file("contact.php");
    std::string markup = dir.file("form.html");

    // Gives an in-process run the same shape as testkit::runProcess does for the real program, so
    // the helpers below can judge either.
    testkit::ProcessResult Run(const std::vector<std::string>& args)
    {
        std::ostringstream out, err;
        testkit::ProcessResult result;
        result.exitCode = cli::RunPelmoraCli(args, out, err);
        result.out = out.str();
        result.err = err.str();
        return result;
    }

    // Writes the same file on every call, so a second text in a test replaces the first. The path
    // returned is meant for --settings.
    std::string Settings(const std::string& json)
    {
        const std::string path = dir.file("settings.json");
        testkit::writeFile(path, json);
        return path;
    }

    // The run wrote exactly what the generators give for `expected`.
    void ExpectBuilt(const testkit::ProcessResult& run, const ContactFormSettings& expected, bool markupToFile)
    {
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(readFile(script), sitekit::text::joinLines(BuildMailHandlerScript(expected)));
        const std::string form = sitekit::text::joinLines(BuildContactFormMarkup(expected));
        EXPECT_EQ(markupToFile ? readFile(markup) : run.out, form);
        if (markupToFile) {
            EXPECT_EQ(run.out, "");
        }
    }

    // Serves refusals and usage errors alike, so it asks only for a status other than 0; tests
    // that expect 1 check that themselves. The files must not exist beforehand: a test that has
    // already built something has to remove it first.
    void ExpectNothingWritten(const testkit::ProcessResult& run)
    {
        EXPECT_NE(run.exitCode, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fileExists(script));
        EXPECT_FALSE(fileExists(markup));
    }
};

} // namespace

TEST_F(PelmoraCli, StartsFromTheWindowsSettings)
{
    ExpectBuilt(Run({"--script", script}), StartSettings(script), false);
    // The comparison above would hold for whatever start address the core has, as both sides use
    // the same default. This pins the actual address, and the CR LF after the line.
    EXPECT_NE(readFile(script).find("$to=\"you@example.com\";\r\n"), std::string::npos);
}

TEST_F(PelmoraCli, OptionsSetWhatTheyName)
{
    struct Case {
        std::vector<std::string> args;
        std::function<void(ContactFormSettings&)> change;
    };
    const std::vector<Case> cases = {
        {{"--to", "me@example.org"}, [](auto& s) { s.SingleAddress = "me@example.org"; }},
        {{"--to", ""}, [](auto& s) { s.SingleAddress = ""; }},
        {{"--recipient", " Sales ", "s@example.org", "--recipient", R"(R&D "lab" $x\)", "r@example.org"},
         [](auto& s) {
             s.Mode = RecipientMode::List;
             s.Recipients = {{" Sales ", "s@example.org"}, {R"(R&D "lab" $x\)", "r@example.org"}};
         }},
        {{"--require", "email"}, [](auto& s) { s.ValidateName = s.ValidateSubject = s.ValidateMessage = false; }},
        {{"--require", " message , name,"}, [](auto& s) { s.ValidateEmail = s.ValidateSubject = false; }},
        {{"--prefix", ""}, [](auto& s) { s.SubjectPrefix = ""; }},
        {{"--prefix", R"([my "site" $1])"}, [](auto& s) { s.SubjectPrefix = R"([my "site" $1])"; }},
        {{"--sender", "forms@site.example"}, [](auto& s) { s.SenderAddress = "forms@site.example"; }},
        {{"--sender", ""}, [](auto& s) { s.SenderAddress = ""; }},
        {{"--honeypot"}, [](auto& s) { s.Honeypot = true; }},
        {{"--max-per-hour", "5"}, [](auto& s) { s.MaxPerHour = 5; }},
        {{"--max-per-hour", "0"}, [](auto& s) { s.MaxPerHour = 0; }},
        {{"--max-per-hour-all", "50"}, [](auto& s) { s.MaxPerHourAll = 50; }},
        {{"--trusted-proxy", "203.0.113.7", "--trusted-proxy", "2001:db8::7"},
         [](auto& s) {
             s.TrustedProxies = {"203.0.113.7", "2001:db8::7"};
         }},
        {{"--thank-you-url", "HTTPS://site.example/thanks?x=\"1\""},
         [](auto& s) { s.ThankYouUrl = "HTTPS://site.example/thanks?x=\"1\""; }},
        {{"--hide-recipient"}, [](auto& s) { s.HideRecipient = true; }},
        {{"--no-host-lookup"}, [](auto& s) { s.HostLookup = false; }},
        {{"--sender", "forms@site.example", "--smtp-host", "mail.site.example", "--smtp-port", "2525",
          "--smtp-security", "tls", "--smtp-user", R"(u "x" $y)", "--smtp-password", R"(p"a$s\s?>'w)", "--smtp-ca-file",
          R"(/etc/ca "1".pem)", "--keep-copies", "../mail copies ?>"},
         [](auto& s) {
             s.SenderAddress = "forms@site.example";
             s.SmtpHost = "mail.site.example";
             s.SmtpPort = 2525;
             s.Security = SmtpSecurity::Tls;
             s.SmtpUser = R"(u "x" $y)";
             s.SmtpPassword = R"(p"a$s\s?>'w)";
             s.SmtpCaFile = R"(/etc/ca "1".pem)";
             s.KeepCopies = "../mail copies ?>";
         }},
        {{"--sender", "forms@site.example", "--smtp-host", "[::1]", "--smtp-security", "none", "--smtp-user", "u",
          "--smtp-password-file", "/home/site/smtp-password"},
         [](auto& s) {
             s.SenderAddress = "forms@site.example";
             s.SmtpHost = "[::1]";
             s.Security = SmtpSecurity::None;
             s.SmtpUser = "u";
             s.SmtpPasswordFile = "/home/site/smtp-password";
         }},
        {{"--keep-copies", "/srv/copies"}, [](auto& s) { s.KeepCopies = "/srv/copies"; }},
        {{"--keep-copies-limit-mb", "30", "--smtp-time-limit", "20"},
         [](auto& s) {
             s.KeepCopiesLimitMb = 30;
             s.SmtpTimeLimit = 20;
         }},
        {{"--dkim-domain", "site.example", "--dkim-selector", "contact2027", "--dkim-key-file", "/home/site/k y.pem"},
         [](auto& s) {
             s.DkimDomain = "site.example";
             s.DkimSelector = "contact2027";
             s.DkimKeyFile = "/home/site/k y.pem";
         }},
        {{"--max-per-hour", "5", "--state-store", "rediss://forms@redis.site.example:6380/2",
          "--state-store-password-file", "/etc/contactform/redis"},
         [](auto& s) {
             s.MaxPerHour = 5;
             s.StateStore = "rediss://forms@redis.site.example:6380/2";
             s.StateStorePasswordFile = "/etc/contactform/redis";
         }},
        {{"--state-store", "folder"}, [](auto&) {}},
        {{"--markup-style", "accessible"}, [](auto& s) { s.Style = MarkupStyle::Accessible; }},
        {{"--markup-style", "classic"}, [](auto&) {}},
        {{"--markup-style", "accessible", "--page-language", "de-CH"},
         [](auto& s) {
             s.Style = MarkupStyle::Accessible;
             s.PageLanguage = "de-CH";
         }},
        {{"--max-links", "0"}, [](auto& s) { s.MaxLinks = 0; }},
        // The guard's own settings without the guard (with it, each build
        // has a secret of its own: see below).
        {{"--spam-guard-seconds", "0", "--spam-guard-work", "32", "--allowed-origin", "https://a.example",
          "--allowed-origin", "HTTP://[::1]:8080"},
         [](auto& s) {
             s.SpamGuardSeconds = 0;
             s.SpamGuardWork = 32;
             s.AllowedOrigins = {"https://a.example", "HTTP://[::1]:8080"};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string> args = {"--script", script, "--markup", markup};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ContactFormSettings expected = StartSettings(script);
        c.change(expected);
        ExpectBuilt(Run(args), expected, true);
        // A script that holds the password is readable by its owner alone,
        // also where it replaces one that others could read.
        struct stat info {};
        ASSERT_EQ(::stat(script.c_str(), &info), 0);
        if (!expected.SmtpPassword.empty()) {
            EXPECT_EQ(info.st_mode & 0777, 0600u);
        }
    }
}

// With the guard, the script signs with a secret made at each build, kept
// in the script alone; the form gets its token fields and script.
TEST_F(PelmoraCli, SpamGuardMakesANewSecretAtEachBuild)
{
    std::vector<std::string> secrets;
    for (int build = 0; build < 2; ++build) {
        const auto run = Run({"--script", script, "--markup", markup, "--spam-guard", "--spam-guard-seconds", "5"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string text = readFile(script);
        const auto at = text.find("hex2bin('");
        ASSERT_NE(at, std::string::npos);
        secrets.push_back(text.substr(at + 9, 64));
        EXPECT_EQ(secrets.back().find_first_not_of("0123456789abcdef"), std::string::npos) << secrets.back();
        EXPECT_EQ(text.at(at + 9 + 64), '\'');
        EXPECT_NE(text.find("if ($age < 5)"), std::string::npos);
        const std::string form = readFile(markup);
        EXPECT_NE(form.find(R"(<input type="hidden" name="form_token" value="">)"), std::string::npos) << form;
        EXPECT_NE(form.find("<script>"), std::string::npos);
        EXPECT_EQ(form.find(secrets.back()), std::string::npos);
    }
    EXPECT_NE(secrets[0], secrets[1]);
}

TEST_F(PelmoraCli, SettingsFileFirstThenOptions)
{
    // Holds a name with blanks, escaped quotes and a letter outside ASCII, which must come out of
    // the JSON unescaped but otherwise untouched.
    const std::string full = Settings(R"({
        "mode": "list",
        "singleAddress": "single@example.org",
        "recipients": [ { "name": "Sales", "address": "sales@example.org" },
                        { "name": " Zoë \"Z\" ", "address": "z@example.org" } ],
        "validate": { "name": false, "email": true, "subject": false, "message": true },
        "subjectPrefix": "[site]",
        "senderAddress": "forms@site.example",
        "honeypot": true,
        "maxPerHour": 3,
        "thankYouUrl": "https://site.example/thanks.html",
        "hideRecipient": true,
        "markupStyle": "accessible",
        "pageLanguage": "fr"
    })");
    ContactFormSettings expected = StartSettings(script);
    expected.Style = MarkupStyle::Accessible;
    expected.PageLanguage = "fr";
    expected.SenderAddress = "forms@site.example";
    expected.Honeypot = expected.HideRecipient = true;
    expected.MaxPerHour = 3;
    expected.ThankYouUrl = "https://site.example/thanks.html";
    expected.Mode = RecipientMode::List;
    expected.SingleAddress = "single@example.org";
    expected.Recipients = {{"Sales", "sales@example.org"}, {" Zoë \"Z\" ", "z@example.org"}};
    // Email and message are true in the file as in the start values, so only the two flags that
    // fall are set here.
    expected.ValidateName = expected.ValidateSubject = false;
    expected.SubjectPrefix = "[site]";
    ExpectBuilt(Run({"--script", script, "--settings", full}), expected, false);

    // The options win over the file.
    expected.Mode = RecipientMode::Single;
    // expected goes on from the file's values. The honeypot, the hidden recipient address and the
    // page language are named by no option in this run, so they must come through from the file.
    expected.SingleAddress = "cli@example.org";
    // --require name takes the place of the file's email and message instead of adding to them.
    // Subject was already off.
    expected.ValidateName = true;
    expected.ValidateEmail = expected.ValidateMessage = false;
    expected.SubjectPrefix = "[cli]";
    expected.SenderAddress = "cli@site.example";
    // The file says 3 and the option 0. The 0 must win, which shows that it is taken as a value
    // and not as "not given".
    expected.MaxPerHour = 0;
    expected.ThankYouUrl = "http://site.example/";
    expected.Style = MarkupStyle::Classic;
    ExpectBuilt(Run({"--script", script, "--settings", full, "--to", "cli@example.org", "--require", "name", "--prefix",
                     "[cli]", "--sender", "cli@site.example", "--max-per-hour", "0", "--thank-you-url",
                     "http://site.example/", "--markup-style", "classic"}),
                expected, false);

    // Keys left out keep the window's start values.
    expected = StartSettings(script);
    // The keys inside "validate" are merged one by one as well: naming only subject leaves the
    // other three fields required.
    expected.ValidateSubject = false;
    ExpectBuilt(Run({"--script", script, "--settings", Settings(R"({"validate": {"subject": false}})")}), expected,
                false);
    ExpectBuilt(Run({"--script", script, "--settings", Settings("{}")}), StartSettings(script), false);
}

TEST_F(PelmoraCli, RefusesWhatTheWindowRefuses)
{
    // The constants hold the bare message; the front end adds the line end when it prints a
    // refusal.
    const std::string listRefusal = std::string(EmptyRecipientListRefusal) + "\n";
    const std::string validationRefusal = std::string(NoValidationRefusal) + "\n";
    // The file's text, the options that follow it and the whole of standard error. Most of what is
    // wrong here lies in the combined settings, which is why a case may need both a file and an
    // option.
    struct Case {
        std::vector<std::string> args;
        std::string json;
        std::string err;
    };
    // A file that only sets the mode is refused because the start list is empty. For --require, ""
    // and " , " both split into no field at all, pass the check made during the parse, and clear
    // the four flags; the refusal then comes from the check of the finished settings.
    const std::vector<Case> cases = {
        {{}, R"({"mode": "list"})", listRefusal},
        {{}, R"({"mode": "list", "recipients": []})", listRefusal},
        {{"--require", ""}, R"({"mode": "list"})", listRefusal}, // the list is checked first
        {{"--require", ""}, "{}", validationRefusal},
        {{"--require", " , "}, "{}", validationRefusal},
        {{}, R"({"validate": {"name": false, "email": false, "subject": false, "message": false}})", validationRefusal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        std::vector<std::string> args = {"--script", script, "--markup", markup, "--settings", Settings(c.json)};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = Run(args);
        ExpectNothingWritten(run);
        // Status 1 tells a refusal from a usage error, which would end with CLI11's own status.
        EXPECT_EQ(run.exitCode, 1);
        // Compared as a whole: the message stands alone, with no option or file named before it.
        EXPECT_EQ(run.err, c.err);
    }
}

TEST_F(PelmoraCli, MalformedSettingsFileIsNamedAndNothingWritten)
{
    struct Case {
        std::string json, problem;
    };
    const std::vector<Case> cases = {
        {"{\n  \"mode\": \"list\",\n", "not valid JSON: parse error at line 3, column 1"},
        {"{\"mode\": 'list'}", "not valid JSON: parse error at line 1, column 10"},
        {"", "not valid JSON"},
        {"[]", "the settings must be a JSON object"},
        {R"({"mode": "both"})", R"("mode" must be "single" or "list", not "both")"},
        {R"({"mode": 1})", R"("mode" must be a text)"},
        {R"({"singleAddress": null})", R"("singleAddress" must be a text)"},
        {R"({"subjectPrefix": ["x"]})", R"("subjectPrefix" must be a text)"},
        {R"({"subjectprefix": "x"})", R"(unknown key "subjectprefix")"},
        {R"({"recipients": {"name": "A"}})", R"("recipients" must be a list)"},
        {R"({"recipients": [{"name": "A"}]})", R"("recipients[0]" must be an object with "name" and "address")"},
        {R"({"recipients": [{"name": "A", "address": "a"}, "B"]})",
         R"("recipients[1]" must be an object with "name" and "address")"},
        {R"({"recipients": [{"name": 1, "address": "a"}]})", R"("recipients[0].name" must be a text)"},
        {R"({"recipients": [{"name": "A", "address": "a", "phone": "1"}]})", R"(unknown key "recipients[0].phone")"},
        {R"({"validate": true})", R"("validate" must be an object)"},
        {R"({"validate": {"email": "yes"}})", R"("validate.email" must be true or false)"},
        {R"({"validate": {"mail": true}})", R"(unknown key "validate.mail")"},
        {R"({"senderAddress": true})", R"("senderAddress" must be a text)"},
        {R"({"senderAddress": "a@b.example\r\nBcc: c@d.example"})", R"("senderAddress" must be one plain address)"},
        {R"({"senderAddress": "Forms <forms@site.example>"})", R"("senderAddress" must be one plain address)"},
        {R"({"honeypot": "yes"})", R"("honeypot" must be true or false)"},
        {R"({"maxPerHour": -1})", R"("maxPerHour" must be 0 (no limit) or more, not -1)"},
        {R"({"maxPerHour": 2.5})", R"("maxPerHour" must be a whole number)"},
        {R"({"maxPerHour": "5"})", R"("maxPerHour" must be a whole number)"},
        {R"({"maxPerHour": 2147483648})", R"("maxPerHour" must be at most 2147483647, not 2147483648)"},
        {R"({"maxPerHour": 18446744073709551615})",
         R"("maxPerHour" must be at most 2147483647, not 18446744073709551615)"},
        {R"({"maxPerHour": 1e30})", R"("maxPerHour" must be a whole number)"},
        {R"j({"thankYouUrl": "javascript:alert(1)"})j", R"("thankYouUrl" must be an http:// or https:// address)"},
        {R"({"thankYouUrl": "https://"})", R"("thankYouUrl" must be an http:// or https:// address)"},
        {R"({"thankYouUrl": "https://a.example/x\ny"})", R"("thankYouUrl" must be an http:// or https:// address)"},
        {R"({"hideRecipient": 1})", R"("hideRecipient" must be true or false)"},
        {R"({"hostLookup": "no"})", R"("hostLookup" must be true or false)"},
        {R"({"smtpHost": "mail.site.example\r\nRCPT TO:<x@y.example>"})", R"("smtpHost" must be a host name)"},
        {R"({"smtpHost": "mail.site.example:25"})", R"("smtpHost" must be a host name)"},
        {R"({"smtpHost": "\"?>"})", R"("smtpHost" must be a host name)"},
        {R"({"smtpPort": 65536})",
         R"("smtpPort" must be from 1 to 65535, or 0 for the usual port of the security, not 65536)"},
        {R"({"smtpPort": "25"})", R"("smtpPort" must be a whole number)"},
        {R"({"smtpSecurity": "ssl"})", R"("smtpSecurity" must be "starttls", "tls" or "none", not "ssl")"},
        {R"({"smtpUser": "u\u0000"})",
         R"("smtpUser" holds a control character (a line break, a tab or the like): "u\x00")"},
        {R"({"smtpPassword": "secret\r\n"})",
         R"("smtpPassword" holds a control character (a line break, a tab or the like))"},
        {R"({"smtpPasswordFile": "/a\nb"})", R"("smtpPasswordFile" holds a control character)"},
        {R"({"smtpCaFile": 1})", R"("smtpCaFile" must be a text)"},
        {R"({"keepCopies": "/srv/\u0000"})", R"("keepCopies" holds a control character)"},
        {R"({"smtpPassword": "a", "smtpPasswordFile": "/b"})", SmtpPasswordTwiceRefusal},
        {R"({"markupStyle": "modern"})", R"("markupStyle" must be "classic" or "accessible", not "modern")"},
        {R"({"markupStyle": true})", R"("markupStyle" must be a text)"},
        {R"({"pageLanguage": "en_GB"})",
         R"("pageLanguage" must be a language tag such as en, de or pt-BR, not "en_GB")"},
        {R"({"pageLanguage": "\"><script>"})", R"("pageLanguage" must be a language tag)"},
        {R"({"recipients": [{"name": "Sales\r\n", "address": "a"}]})",
         R"(The name of recipient 1, "Sales\r\n", holds a control character)"},
        {R"({"recipients": [{"name": "A", "address": "a"}, {"name": "B\u0000", "address": "b"}]})",
         R"(The name of recipient 2, "B\x00", holds a control character)"},
        {R"({"recipients": [{"name": "A", "address": "a"}, {"name": "B", "address": "b"}, {"name": "A", "address": "c"}]})",
         R"(The name of recipient 3, "A", is also the name of recipient 1.)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const std::string path = Settings(c.json);
        const auto run = Run({"--script", script, "--markup", markup, "--settings", path});
        ExpectNothingWritten(run);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.starts_with("Settings file \"" + path + "\"")) << run.err;
        EXPECT_NE(run.err.find(c.problem), std::string::npos) << run.err;
    }

    const auto missing = Run({"--script", script, "--settings", dir.file("nowhere.json")});
    ExpectNothingWritten(missing);
    EXPECT_EQ(missing.err, "Cannot open file \"" + dir.file("nowhere.json") + "\". No such file or directory.\n");
}

// A value the generated code could not carry out is refused by its option,
// with the option named; nothing is written.
TEST_F(PelmoraCli, BadOptionValuesAreNamedAndNothingWritten)
{
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"--sender", "forms@site.example\r\nBcc: x@y.example"}, "--sender: must be one plain address"},
        {{"--sender", "a@b.example, c@d.example"}, "--sender: must be one plain address"},
        {{"--max-per-hour", "-1"}, "--max-per-hour: must be 0 (no limit) or more, not -1\n"},
        {{"--max-per-hour", "ten"}, "--max-per-hour: must be a whole number, not \"ten\"\n"},
        {{"--max-per-hour", "2147483648"}, "--max-per-hour: must be at most 2147483647, not 2147483648\n"},
        {{"--max-per-hour", "99999999999999999999"},
         "--max-per-hour: must be at most 2147483647, not 99999999999999999999\n"},
        {{"--max-per-hour", "1.5"}, "--max-per-hour: must be a whole number, not \"1.5\"\n"},
        {{"--thank-you-url", "ftp://site.example/"}, "--thank-you-url: must be an http:// or https:// address"},
        {{"--thank-you-url", "thanks.html"}, "--thank-you-url: must be an http:// or https:// address"},
        {{"--markup-style", "Accessible"}, "--markup-style: must be classic or accessible, not \"Accessible\"\n"},
        {{"--page-language", ""}, "--page-language: must be a language tag such as en, de or pt-BR, not \"\"\n"},
        {{"--recipient", "Sales", "a@example.org", "--recipient", "Sales", "b@example.org"},
         "--recipient: The name of recipient 2, \"Sales\", is also the name of recipient 1."},
        {{"--recipient", "Sa\nles", "a@example.org"},
         "--recipient: The name of recipient 1, \"Sa\\nles\", holds a control character"},
        {{"--recipient", std::string("\xE9t\xE9", 3), "a@example.org"},
         "--recipient: The name of recipient 1 is not UTF-8 text."},
        {{"--smtp-host", "mail.site.example"}, std::string(SmtpWithoutSenderRefusal) + "\n"},
        {{"--smtp-host", "mail.site.example\r\nQUIT"}, "--smtp-host: must be a host name"},
        {{"--smtp-host", "mail/../x"}, "--smtp-host: must be a host name"},
        {{"--smtp-port", "65536"},
         "--smtp-port: must be from 1 to 65535, or 0 for the usual port of the security, not 65536\n"},
        {{"--smtp-port", "-1"}, "--smtp-port: must be from 1 to 65535"},
        {{"--smtp-port", "587x"}, "--smtp-port: must be a whole number, not \"587x\"\n"},
        {{"--smtp-security", "ssl"}, "--smtp-security: must be starttls, tls or none, not \"ssl\"\n"},
        {{"--smtp-user", "u\r\nx"}, "--smtp-user: holds a control character"},
        // The password is not repeated.
        {{"--smtp-password", std::string("se\0cret", 7)},
         "--smtp-password: holds a control character (a line break, a tab or the like)\n"},
        {{"--smtp-password-file", "/a\tb"}, "--smtp-password-file: holds a control character"},
        {{"--smtp-ca-file", "/a\nb"}, "--smtp-ca-file: holds a control character"},
        {{"--keep-copies", "/a\nb"}, "--keep-copies: holds a control character"},
        {{"--dkim-domain", "site.example", "--dkim-selector", "s1"},
         "DKIM signing (--dkim-domain) needs a selector (--dkim-selector) and the private key's file on the web "
         "server (--dkim-key-file).\n"},
        {{"--dkim-domain", "bücher.example", "--dkim-selector", "s1", "--dkim-key-file", "/k.pem"},
         "--dkim-domain must be a name of ASCII letters, digits, '-' and '.' such as example.com; not "
         "\"bücher.example\"\n"},
        {{"--dkim-domain", "site.example", "--dkim-selector", "s1", "--dkim-key-file", "/k\n.pem"},
         "--dkim-key-file holds a control character"},
        {{"--to", std::string("you@example.com\0", 16)},
         "--to: holds a control character (a line break, a tab or the like): \"you@example.com\\x00\"\n"},
        {{"--to", "you@example.com\r\nBcc: x@y"}, "--to: holds a control character"},
        {{"--to", "y\xF6u@example.com"}, "--to: is not UTF-8 text\n"},
        {{"--prefix", "[web]\nBcc: x@y"}, "--prefix: holds a control character"},
        {{"--prefix", "[\xE9t\xE9]"}, "--prefix: is not UTF-8 text\n"},
        {{"--recipient", "Sales", "a@example.org\n"},
         "--recipient: the address of \"Sales\" holds a control character"},
        {{"--max-per-hour-all", "-1"}, "--max-per-hour-all: must be 0 (no limit) or more, not -1\n"},
        {{"--max-per-hour-all", "x"}, "--max-per-hour-all: must be a whole number, not \"x\"\n"},
        {{"--trusted-proxy", "proxy.example"}, "--trusted-proxy: must be an IPv4 or IPv6 address"},
        {{"--trusted-proxy", "203.0.113.7", "--trusted-proxy", "203.0.113.0/24"},
         "--trusted-proxy: must be an IPv4 or IPv6 address"},
        {{"--thank-you-url", "https://site.example/" + std::string(1980, 'a')},
         "--thank-you-url: must be at most 2,000 characters long"},
        {{"--spam-guard-seconds", "3601"}, "--spam-guard-seconds: must be from 0 to 3600 seconds, not 3601\n"},
        {{"--spam-guard-work", "33"}, "--spam-guard-work: must be from 0 to 32 bits, not 33\n"},
        {{"--spam-guard-work", "many"}, "--spam-guard-work: must be a whole number, not \"many\"\n"},
        {{"--max-links", "-1"}, "--max-links: must be from 0 to 10000 links, not -1\n"},
        {{"--smtp-time-limit", "601"},
         "--smtp-time-limit: must be 1 to 600 seconds (web servers give up on a page "
         "after about 60), not 601\n"},
        {{"--keep-copies-limit-mb", "0"}, "--keep-copies-limit-mb: must be 1 to 1048576 megabytes, not 0\n"},
        {{"--allowed-origin", "https://a.example/"}, "--allowed-origin: must be an origin such as"},
        {{"--allowed-origin", "a.example"}, "--allowed-origin: must be an origin such as"},
        {{"--allowed-origin", "https://a.example:0"}, "--allowed-origin: must be an origin such as"},
        {{"--state-store", "redis.site.example:6379"}, "--state-store: must be \"folder\" or a Redis address"},
        {{"--state-store", "redis://user:secret@redis.site.example"},
         "--state-store: must not hold the password: it belongs in the password file"},
        {{"--state-store", "redis://forms@redis.site.example"},
         "--state-store: \"stateStore\" names the Redis user \"forms\", who logs in with a password"},
        {{"--state-store", "redis://127.0.0.1", "--state-store-password-file", "/a\nb"},
         "--state-store-password-file: \"stateStorePasswordFile\" holds a control character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string> args = {"--script", script, "--markup", markup};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = Run(args);
        ExpectNothingWritten(run);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.starts_with(c.err)) << run.err;
    }
}

TEST_F(PelmoraCli, WriteFailureShowsThePlatformText)
{
    // A plain file used as if it were a folder: nothing can be created below it, whoever runs the
    // test, so the failure does not depend on access rights.
    testkit::writeFile(dir.file("plain"), "x");
    const std::string blocked = dir.file("plain/contact.php");
    const auto run = Run({"--script", blocked, "--markup", markup});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Cannot create file \"" + blocked + "\". Not a directory.\n");
    // The script is written first, so when that fails the run ends before the markup's turn,
    // although its path is good.
    EXPECT_FALSE(fileExists(markup));

    // Now the script can be written and the markup is the one to fail; the message must name the
    // markup's path.
    const auto markupRun = Run({"--script", script, "--markup", dir.file("plain/form.html")});
    EXPECT_EQ(markupRun.exitCode, 1);
    EXPECT_EQ(markupRun.err, "Cannot create file \"" + dir.file("plain/form.html") + "\". Not a directory.\n");
}

TEST_F(PelmoraCli, UsageErrorsWriteNothing)
{
    // In order: --script missing, missing again beside another option, a recipient without an
    // address, an unknown field, two options that exclude each other, one file for both outputs,
    // and an unknown option. The one with the same file twice is found after the parse and ends
    // with 1, the rest by CLI11 with its own statuses, so the loop asks only for a status other
    // than 0.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--markup", markup},
        {"--script", script, "--markup", markup, "--recipient", "OnlyName"},
        {"--script", script, "--markup", markup, "--require", "name,phone"},
        {"--script", script, "--markup", markup, "--to", "a@example.org", "--recipient", "A", "a@example.org"},
        {"--script", script, "--markup", script},
        {"--script", script, "--markup", markup, "--colour", "red"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const auto run = Run(args);
        ExpectNothingWritten(run);
        // ExpectNothingWritten does not look at standard error; a run that fails without a word
        // would get past it.
        EXPECT_NE(run.err, "");
    }
    // The text made by CheckRequireList must come through CLI11's error message, so that the user
    // learns which field was wrong.
    EXPECT_NE(Run({"--script", script, "--require", "name,phone"}).err.find("unknown field \"phone\""),
              std::string::npos);
}

TEST_F(PelmoraCli, HelpExplainsEveryOptionAndTheSettingsFile)
{
    const auto run = Run({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* text : {"--script",
                             "--markup",
                             "--settings",
                             "--to",
                             "--recipient",
                             "--require",
                             "--prefix",
                             "--sender",
                             "--honeypot",
                             "--max-per-hour",
                             "--max-per-hour-all",
                             "--trusted-proxy",
                             "\"maxPerHourAll\"",
                             "\"trustedProxies\"",
                             "--thank-you-url",
                             "--hide-recipient",
                             "\"mode\"",
                             "\"singleAddress\"",
                             "\"recipients\"",
                             "\"validate\"",
                             "\"subjectPrefix\"",
                             "\"senderAddress\"",
                             "\"honeypot\"",
                             "\"maxPerHour\"",
                             "\"thankYouUrl\"",
                             "\"hideRecipient\"",
                             "you@example.com",
                             "[webform]",
                             "--markup-style",
                             "--page-language",
                             "\"markupStyle\"",
                             "\"pageLanguage\"",
                             "--state-store",
                             "--state-store-password-file",
                             "stateStorePasswordFile",
                             "standard output"})
        EXPECT_NE(run.out.find(text), std::string::npos) << text;
    EXPECT_FALSE(fileExists(script));
}

// The program itself: its arguments reach the front end, the markup goes
// to standard output byte for byte, and a refusal ends with status 1.
TEST_F(PelmoraCli, TheProgramRunsTheFrontEnd)
{
    // Without --markup the form goes to the process's real standard output, where a changed line
    // end would show in the comparison. The é in the prefix has to come through the program's
    // arguments unharmed.
    auto run = testkit::runProcess({testkit::built::pelmoraCli(), "--script", script, "--honeypot", "--prefix", "[é]"});
    ContactFormSettings expected = StartSettings(script);
    expected.Honeypot = true;
    expected.SubjectPrefix = "[é]";
    ExpectBuilt(run, expected, false);

    // The run above left the script in place, and ExpectNothingWritten would take it for output of
    // the next one. The markup went to standard output, so there is no second file to remove.
    std::filesystem::remove(script);
    run = testkit::runProcess({testkit::built::pelmoraCli(), "--script", script, "--require", ""});
    ExpectNothingWritten(run);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, std::string(NoValidationRefusal) + "\n");
    // An option without its value fails in the parse; its status has to leave the process through
    // main's return value as well.
    EXPECT_NE(testkit::runProcess({testkit::built::pelmoraCli(), "--script"}).exitCode, 0);
}
