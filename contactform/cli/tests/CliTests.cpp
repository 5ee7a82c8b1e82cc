// pelmora-cli as a process: options, the settings file, the refusals and the
// errors, each judged by exit status, standard output and error, and the files
// left behind.

#include "contactform/core/ContactForm.h"
#include "contactform/core/tests/harness/WebHarness.h"

#include <gtest/gtest.h>

using namespace contactform;
using webtest::FileExists;
using webtest::ReadFile;

namespace {

ContactFormSettings StartSettings(const std::string& scriptPath)
{
    ContactFormSettings s;
    s.SingleAddress = ExampleRecipientAddress;
    s.ScriptPath = scriptPath;
    return s;
}

class PelmoraCli : public ::testing::Test {
protected:
    webtest::TempDir dir;
    std::string script = dir.file("contact.php");
    std::string markup = dir.file("form.html");

    webtest::ProcessResult Run(std::vector<std::string> args)
    {
        args.insert(args.begin(), PELMORA_CLI);
        return webtest::RunProcess(args);
    }

    std::string Settings(const std::string& json)
    {
        const std::string path = dir.file("settings.json");
        webtest::WriteFile(path, json);
        return path;
    }

    // The run wrote exactly what the generators give for `expected`.
    void ExpectBuilt(const webtest::ProcessResult& run, const ContactFormSettings& expected, bool markupToFile)
    {
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(ReadFile(script), platform::joinLines(BuildMailHandlerScript(expected)));
        const std::string form = platform::joinLines(BuildContactFormMarkup(expected));
        EXPECT_EQ(markupToFile ? ReadFile(markup) : run.out, form);
        if (markupToFile) {
            EXPECT_EQ(run.out, "");
        }
    }

    void ExpectNothingWritten(const webtest::ProcessResult& run)
    {
        EXPECT_NE(run.exitCode, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(FileExists(script));
        EXPECT_FALSE(FileExists(markup));
    }
};

} // namespace

TEST_F(PelmoraCli, StartsFromTheWindowsSettings)
{
    ExpectBuilt(Run({"--script", script}), StartSettings(script), false);
    EXPECT_NE(ReadFile(script).find("$to=\"you@example.com\";\r\n"), std::string::npos);
}

TEST_F(PelmoraCli, OptionsSetWhatTheyName)
{
    struct Case { std::vector<std::string> args; std::function<void(ContactFormSettings&)> change; };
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        std::vector<std::string> args = {"--script", script, "--markup", markup};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ContactFormSettings expected = StartSettings(script);
        c.change(expected);
        ExpectBuilt(Run(args), expected, true);
    }
}

TEST_F(PelmoraCli, SettingsFileFirstThenOptions)
{
    const std::string full = Settings(R"({
        "mode": "list",
        "singleAddress": "single@example.org",
        "recipients": [ { "name": "Sales", "address": "sales@example.org" },
                        { "name": " Zoë \"Z\" ", "address": "z@example.org" } ],
        "validate": { "name": false, "email": true, "subject": false, "message": true },
        "subjectPrefix": "[site]"
    })");
    ContactFormSettings expected = StartSettings(script);
    expected.Mode = RecipientMode::List;
    expected.SingleAddress = "single@example.org";
    expected.Recipients = {{"Sales", "sales@example.org"}, {" Zoë \"Z\" ", "z@example.org"}};
    expected.ValidateName = expected.ValidateSubject = false;
    expected.SubjectPrefix = "[site]";
    ExpectBuilt(Run({"--script", script, "--settings", full}), expected, false);

    // The options win over the file.
    expected.Mode = RecipientMode::Single;
    expected.SingleAddress = "cli@example.org";
    expected.ValidateName = true;
    expected.ValidateEmail = expected.ValidateMessage = false;
    expected.SubjectPrefix = "[cli]";
    ExpectBuilt(Run({"--script", script, "--settings", full, "--to", "cli@example.org", "--require", "name",
                     "--prefix", "[cli]"}),
                expected, false);

    // Keys left out keep the window's start values.
    expected = StartSettings(script);
    expected.ValidateSubject = false;
    ExpectBuilt(Run({"--script", script, "--settings", Settings(R"({"validate": {"subject": false}})")}), expected, false);
    ExpectBuilt(Run({"--script", script, "--settings", Settings("{}")}), StartSettings(script), false);
}

TEST_F(PelmoraCli, RefusesWhatTheWindowRefuses)
{
    const std::string listRefusal = std::string(EmptyRecipientListRefusal) + "\n";
    const std::string validationRefusal = std::string(NoValidationRefusal) + "\n";
    struct Case { std::vector<std::string> args; std::string json; std::string err; };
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
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, c.err);
    }
}

TEST_F(PelmoraCli, MalformedSettingsFileIsNamedAndNothingWritten)
{
    struct Case { std::string json, problem; };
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
        {R"({"recipients": [{"name": "A", "address": "a"}, "B"]})", R"("recipients[1]" must be an object with "name" and "address")"},
        {R"({"recipients": [{"name": 1, "address": "a"}]})", R"("recipients[0].name" must be a text)"},
        {R"({"recipients": [{"name": "A", "address": "a", "phone": "1"}]})", R"(unknown key "recipients[0].phone")"},
        {R"({"validate": true})", R"("validate" must be an object)"},
        {R"({"validate": {"email": "yes"}})", R"("validate.email" must be true or false)"},
        {R"({"validate": {"mail": true}})", R"(unknown key "validate.mail")"},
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

TEST_F(PelmoraCli, WriteFailureShowsThePlatformText)
{
    webtest::WriteFile(dir.file("plain"), "x");
    const std::string blocked = dir.file("plain/contact.php");
    const auto run = Run({"--script", blocked, "--markup", markup});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Cannot create file \"" + blocked + "\". Not a directory.\n");
    EXPECT_FALSE(FileExists(markup));

    const auto markupRun = Run({"--script", script, "--markup", dir.file("plain/form.html")});
    EXPECT_EQ(markupRun.exitCode, 1);
    EXPECT_EQ(markupRun.err, "Cannot create file \"" + dir.file("plain/form.html") + "\". Not a directory.\n");
}

TEST_F(PelmoraCli, UsageErrorsWriteNothing)
{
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
        EXPECT_NE(run.err, "");
    }
    EXPECT_NE(Run({"--script", script, "--require", "name,phone"}).err.find("unknown field \"phone\""),
              std::string::npos);
}

TEST_F(PelmoraCli, HelpExplainsEveryOptionAndTheSettingsFile)
{
    const auto run = Run({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* text : {"--script", "--markup", "--settings", "--to", "--recipient", "--require", "--prefix",
                             "\"mode\"", "\"singleAddress\"", "\"recipients\"", "\"validate\"", "\"subjectPrefix\"",
                             "you@example.com", "[webform]", "standard output"})
        EXPECT_NE(run.out.find(text), std::string::npos) << text;
    EXPECT_FALSE(FileExists(script));
}
