// SPDX-License-Identifier: MIT
// ombrisk-cli: each kind and its options reach the same generators the window
// calls, values as given; refusals; the output file; the real executable.

#include "snippets/cli/OmbriskCli.h"
#include "snippets/core/Snippets.h"
#include "snippets/core/TodaysBrowsers.h"

#include "platform/Services.h"
#include "testing/BuiltPrograms.h"
#include "testing/Files.h"
#include "text/LineList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

namespace snippets::cli {
namespace {

// What one run leaves behind. Runs inside the test program and runs of the real executable both
// return it, so the two are checked in the same way.
struct Result {
    int status;
    std::string out;
    std::string err;
};

// Calls the front end inside the test program with string streams in place of standard output and
// standard error, so each run starts with fresh settings and its messages can be compared.
Result RunCli(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    const int status = RunOmbriskCli(args, out, err);
    return {status, out.str(), err.str()};
}

using testkit::TempDir;

// The expected lines are given as a function, so the generator is called when the test runs and
// not while the table is being set up.
struct CliCase {
    // Becomes part of the test's name, so it may hold only letters and digits and must be unique
    // within its group. The groups have prefixes of their own, so a name may return in another
    // group.
    const char* name;
    std::vector<std::string> args;
    std::function<LineList()> expected;
};

class CliKinds : public testing::TestWithParam<CliCase> {};

TEST_P(CliKinds, WritesTheGeneratorsLinesAsALineList)
{
    const CliCase& c = GetParam();
    const Result r = RunCli(c.args);
    // On failure the message from the error stream is shown, which usually tells more than the
    // status.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Compares the whole output, line endings included, with what the generator's lines give when
    // joined in the same way as the front end joins them.
    EXPECT_EQ(r.out, sitekit::text::joinLines(c.expected()));
}

// Fills the record by position, so the arguments must stand in the order of its members: status
// text, link, width, height, image.
LogoBrandingSettings Logo(std::string status, std::string link, int32_t width, int32_t height, std::string image)
{
    return {std::move(status), std::move(link), width, height, std::move(image)};
}

// Changes the two sizes and leaves the other settings at their initial content, for cases where
// only --width and --height are given.
LogoBrandingSettings LogoSize(int32_t width, int32_t height)
{
    LogoBrandingSettings s;
    s.Width = width;
    s.Height = height;
    return s;
}

// No options at all: each kind must give what its generator makes of untouched settings. For the
// logo this also shows that the sizes survive their way through text and back to numbers.
INSTANTIATE_TEST_SUITE_P(
    Defaults, CliKinds,
    testing::Values(CliCase{"BreakFrames", {"break-frames"}, [] { return BuildBreakFrames(); }},
                    CliCase{"BookmarkUs", {"bookmark-us"}, [] { return BuildBookmarkUs({}); }},
                    CliCase{"EmailThisPage", {"email-this-page"}, [] { return BuildEmailThisPage(); }},
                    CliCase{"SetHomepage", {"set-homepage"}, [] { return BuildSetHomepage({}); }},
                    CliCase{"LogoBranding", {"logo-branding"}, [] { return BuildLogoBranding({}); }},
                    CliCase{"FramelessPopup", {"frameless-popup"}, [] { return BuildFramelessPopup({}); }},
                    CliCase{"BrowserEntry", {"browser-entry"}, [] { return BuildBrowserEntry({}); }},
                    CliCase{"Language", {"language"}, [] { return BuildLanguageRedirect(); }},
                    CliCase{"Metasearch", {"metasearch"}, [] { return BuildMetasearch(); }},
                    CliCase{"PopupPage", {"popup-page"}, [] { return BuildPopupPage({}); }}),
    [](const testing::TestParamInfo<CliCase>& info) { return info.param.name; });

// Values must arrive exactly as typed, whether joined with "=" or given as the next word. Logo
// sizes are the exception, since they are read as numbers: "1.5" and an empty value give 0, "007"
// gives 7, 2147483648 is one too large for 32 bits and gives 0, while -2147483648 is the lowest
// number that fits and is kept.
INSTANTIATE_TEST_SUITE_P(
    Options, CliKinds,
    testing::Values(CliCase{"BookmarkBoth",
                            {"bookmark-us", "--url=http://a.example.com", "--site-name=Joe's \"best\""},
                            [] {
                                // The quotes and the apostrophe reach the generator as typed;
                                // escaping them is not the front end's work.
                                return BuildBookmarkUs({"http://a.example.com", "Joe's \"best\""});
                            }},
                    CliCase{"BookmarkEmptyAndBlanks",
                            {"bookmark-us", "--site-name=", "--url=  x  "},
                            [] {
                                // An empty value replaces the initial site name and does not count
                                // as "not given", and the blanks around x stay. The record lists
                                // the address first, although the options came the other way
                                // round.
                                return BuildBookmarkUs({"  x  ", ""});
                            }},
                    CliCase{"BookmarkSeparateValueWords",
                            {"bookmark-us", "--site-name", "", "--url", "--url=-x"},
                            [] {
                                // The word after "--url" is its value even though it looks like
                                // the same option again, so the address is the text "--url=-x".
                                // The empty word after "--site-name" is taken as its value too.
                                return BuildBookmarkUs({"--url=-x", ""});
                            }},
                    CliCase{"HomepageUrl",
                            {"set-homepage", "--url=http://h.example.com/a=b"},
                            [] { return BuildSetHomepage({"http://h.example.com/a=b"}); }},
                    CliCase{"LogoAll",
                            {"logo-branding", "--status-text= it's ", "--link-url=L", "--width=300", "--height=-40",
                             "--image-url=I"},
                            [] { return BuildLogoBranding(Logo(" it's ", "L", 300, -40, "I")); }},
                    CliCase{"LogoOneAndAHalfAndEmpty",
                            {"logo-branding", "--width=1.5", "--height="},
                            [] { return BuildLogoBranding(LogoSize(0, 0)); }},
                    CliCase{"LogoMinusFiveAndDoubleOhSeven",
                            {"logo-branding", "--width", "-5", "--height=007"},
                            [] { return BuildLogoBranding(LogoSize(-5, 7)); }},
                    CliCase{"LogoOutOfRange",
                            {"logo-branding", "--width=2147483648", "--height=-2147483648"},
                            [] { return BuildLogoBranding(LogoSize(0, INT32_MIN)); }},
                    CliCase{"FramelessAll",
                            {"frameless-popup", "--url=U", "--width=", "--height=6'0", "--auto-close=false"},
                            [] {
                                // Unlike the logo's, these sizes are plain text, so an empty width
                                // and a height of 6'0 are handed on without any conversion.
                                return BuildFramelessPopup({"U", "", "6'0", "false"});
                            }},
                    CliCase{"BrowserEntryBoth",
                            {"browser-entry", "--explorer-url=", "--netscape-url=\" n \""},
                            [] {
                                // The quotes and blanks are part of the value here; no shell has
                                // removed them, since the words are passed directly.
                                return BuildBrowserEntry({"", "\" n \""});
                            }},
                    CliCase{"PopupAll",
                            {"popup-page", "--page-url=P", "--delay-seconds=2.5", "--width=640", "--height=480"},
                            [] {
                                // The delay is text as well, so "2.5" must not be rounded or
                                // refused.
                                return BuildPopupPage({"P", "2.5", "640", "480"});
                            }},
                    CliCase{"PopupWidthAsTextNotNumber",
                            {"popup-page", "--width=1.5", "--height=007"},
                            [] {
                                // The counterpart of the logo cases: the same "1.5" and "007" that
                                // are turned into 0 and 7 there must stay as typed here.
                                PopupPageSettings s;
                                s.Width = "1.5";
                                s.Height = "007";
                                return BuildPopupPage(s);
                            }}),
    [](const testing::TestParamInfo<CliCase>& info) { return info.param.name; });

// --today before or after the kind, with options; kinds whose original still
// works get it unchanged.
INSTANTIATE_TEST_SUITE_P(
    Today, CliKinds,
    testing::Values(
        CliCase{"BreakFrames", {"break-frames", "--today"}, [] { return BuildBreakFramesToday(); }},
        CliCase{"BookmarkUs",
                {"--today", "bookmark-us", "--site-name=", "--url", "-u"},
                [] {
                    // A value with a leading dash is still a value when it follows "--url", and
                    // --today before the kind must not swallow the kind as its own value.
                    return BuildBookmarkUsToday({"-u", ""});
                }},
        CliCase{"EmailThisPage", {"email-this-page", "--today"}, [] { return BuildEmailThisPage(); }},
        CliCase{"SetHomepage", {"set-homepage", "--today", "--url=H"}, [] { return BuildSetHomepageToday({"H"}); }},
        CliCase{"LogoBranding",
                {"logo-branding", "--width=1.5", "--today"},
                [] {
                    // The width "1.5" is read as 0 for today's version too, because both versions
                    // get their settings through the same conversion.
                    LogoBrandingSettings s;
                    s.Width = 0;
                    return BuildLogoBrandingToday(s);
                }},
        CliCase{"FramelessPopup",
                {"frameless-popup", "--today", "--auto-close=false"},
                [] {
                    // Only the option that was given differs from the initial settings; --today
                    // between the kind and its option must not disturb the option.
                    FramelessPopupSettings s;
                    s.AutoClose = "false";
                    return BuildFramelessPopupToday(s);
                }},
        CliCase{"BrowserEntry", {"browser-entry", "--today"}, [] { return BuildBrowserEntryToday({}); }},
        CliCase{"Language", {"language", "--today"}, [] { return BuildLanguageRedirect(); }},
        CliCase{"Metasearch", {"--today", "metasearch"}, [] { return BuildMetasearch(); }},
        CliCase{"PopupPage",
                {"popup-page", "--delay-seconds=2.5", "--today"},
                [] {
                    // The delay stays text in today's version as well.
                    PopupPageSettings s;
                    s.DelaySeconds = "2.5";
                    return BuildPopupPageToday(s);
                }}),
    [](const testing::TestParamInfo<CliCase>& info) { return info.param.name; });

TEST(OmbriskCli, HelpAndBrowserFactsTellHowEachKindFaresToday)
{
    const Result help = RunCli({"--help"});
    const Result facts = RunCli({"--browser-facts"});
    EXPECT_EQ(facts.status, 0);
    EXPECT_EQ(facts.err, "");
    // Each search begins just after the start of the previous match, so the objects must come in
    // the order of the kinds; a kind printed too early would not be found.
    size_t after = 0;
    for (int i = 0; i < SnippetKindCount; ++i) {
        const TodaysBrowsers& kind = FactsOf(static_cast<SnippetKind>(i));
        SCOPED_TRACE(kind.name);
        EXPECT_NE(help.out.find("Today's browsers: " + std::string(kind.original)), std::string::npos);
        // Kinds without a version for today get a fixed sentence in the help, which is not
        // compared here.
        if (HasTodayVersion(kind.kind)) {
            EXPECT_NE(help.out.find("With --today: " + std::string(kind.today)), std::string::npos);
        }
        // One line per kind, in menu order; the browser tests read this.
        const size_t line = facts.out.find("{\"kind\": \"" + std::string(kind.name)
                                               + "\", \"original\": {\"chromium\": \""
                                               + std::string(VerdictName(kind.chromium)) + "\", \"firefox\": \""
                                               + std::string(VerdictName(kind.firefox))
                                               + "\"}, \"today\": " + (HasTodayVersion(kind.kind) ? "true" : "false"),
                                           after);
        // Must stop the test on failure: npos + 1 wraps round to 0, and the following kinds would
        // be searched from the beginning again.
        ASSERT_NE(line, std::string::npos) << facts.out;
        after = line + 1;
    }
}

TEST(OmbriskCli, RefusesWhatTheKindDoesNotTake)
{
    // The message is the text expected right after the program's name and may be just the start of
    // it. Where CLI11 words the rest, as for an option given twice, the row names only the part
    // that matters.
    struct Refusal {
        std::vector<std::string> args;
        std::string message;
    };
    // The first row has no arguments at all. In the second, the x of "--url=x" is a value and may
    // not be reported as an unknown kind. Names of kinds are matched with their case, so
    // "Break-Frames" is refused. A leftover option is named without its value: "--width=5" is
    // reported as "--width".
    const std::vector<Refusal> refusals = {
        {{},
         "no snippet kind given. Kinds: break-frames, bookmark-us, email-this-page, set-homepage, "
         "logo-branding, frameless-popup, browser-entry, language, metasearch, popup-page."},
        {{"--url=x"}, "no snippet kind given."},
        {{"breakframes"}, "unknown snippet kind \"breakframes\". Kinds: break-frames,"},
        {{"Break-Frames"}, "unknown snippet kind \"Break-Frames\"."},
        {{"bookmark-us", "--width=5"}, "bookmark-us does not take \"--width\". Its options: --url, --site-name."},
        {{"popup-page", "--auto-close=false"}, "popup-page does not take \"--auto-close\"."},
        {{"break-frames", "--url=x"}, "break-frames does not take \"--url\". break-frames has no options."},
        {{"language", "extra"}, "language does not take \"extra\"."},
        {{"bookmark-us", "--url"}, "--url: 1 required VALUE missing"},
        {{"bookmark-us", "--url=a", "--url=b"}, "--url"},
        {{"break-frames", "-o"}, "--output: 1 required FILE missing"},
    };
    for (const Refusal& refusal : refusals) {
        // Adds the arguments to any failure message, since the checks below are the same for every
        // row.
        SCOPED_TRACE(testing::PrintToString(refusal.args));
        const Result r = RunCli(refusal.args);
        EXPECT_EQ(r.status, ExitUsage);
        // A refusal writes nothing to standard output, so output sent to a file or a pipe does not
        // receive a message in place of a snippet.
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("ombrisk-cli: " + refusal.message), std::string::npos) << r.err;
    }
}

TEST(OmbriskCli, HelpListsEveryKindAndItsOptions)
{
    const Result r = RunCli({"--help"});
    EXPECT_EQ(r.status, 0);
    // Shows only that each word occurs somewhere in the help. Options that several kinds share,
    // such as --url, are therefore listed once. The last entry stands for the initial contents,
    // which are printed as defaults.
    for (const char* word : {"break-frames",         "bookmark-us",      "email-this-page",
                             "set-homepage",         "logo-branding",    "frameless-popup",
                             "browser-entry",        "language",         "metasearch",
                             "popup-page",           "--url=VALUE",      "--site-name=VALUE",
                             "--status-text=VALUE",  "--link-url=VALUE", "--image-url=VALUE",
                             "--width=VALUE",        "--height=VALUE",   "--explorer-url=VALUE",
                             "--netscape-url=VALUE", "--page-url=VALUE", "--delay-seconds=VALUE",
                             "--auto-close=VALUE",   "-o,--output FILE", "(default \"My cool site\")"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;

    // The same option after a kind shows the help of that kind, also with status 0.
    const Result kindHelp = RunCli({"frameless-popup", "--help"});
    EXPECT_EQ(kindHelp.status, 0);
    EXPECT_NE(kindHelp.out.find("--auto-close"), std::string::npos);
}

TEST(OmbriskCli, OutputFileGetsTheLinesAndStandardOutputNothing)
{
    TempDir dir;
    const std::string path = dir.file("frames.html");
    // The file may be named after the kind, before it, or in the long form with "=". Before the
    // kind, the path must be taken as the value of -o and not as the kind.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"break-frames", "-o", path}, {"-o", path, "break-frames"}, {"break-frames", "--output=" + path}}) {
        // Removed before each run, so the content read below must come from this run and not from
        // the one before.
        std::filesystem::remove(path);
        const Result r = RunCli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(platform::services().readFile(path), sitekit::text::joinLines(BuildBreakFrames()));
    }

    // An existing file is replaced, not appended to.
    const Result again = RunCli({"metasearch", "-o", path});
    EXPECT_EQ(again.status, 0);
    // Compares the whole file, so lines left over from the earlier snippet would make this fail.
    EXPECT_EQ(platform::services().readFile(path), sitekit::text::joinLines(BuildMetasearch()));
}

TEST(OmbriskCli, OutputFileThatCannotBeWrittenIsReported)
{
    TempDir dir;
    const std::string blocker = dir.file("plain-file");
    platform::services().writeFile(blocker, "x");
    const std::string path = blocker + "/snippet.html"; // below a regular file: fails even for root
    const Result r = RunCli({"break-frames", "-o", path});
    // A file that cannot be written has a status of its own, apart from the one for wrong
    // arguments, so scripts can tell the two cases apart.
    EXPECT_EQ(r.status, ExitWriteFailed);
    EXPECT_EQ(r.out, "");
    // The comparison ends after the path; the system's reason that follows is left open.
    EXPECT_NE(r.err.find("Cannot create file \"" + path + "\". "), std::string::npos) << r.err;
}

// The real executable: bytes on standard output, exit status, messages on
// standard error.
Result RunProcess(const std::vector<std::string>& args)
{
    // The path of the built program goes first, as in any argument list, and the words of the case
    // follow it unchanged.
    std::vector<std::string> argv{testkit::built::ombriskCli()};
    argv.insert(argv.end(), args.begin(), args.end());
    const testkit::ProcessResult run = testkit::runProcess(argv);
    return {run.exitCode, run.out, run.err};
}

TEST(OmbriskCliProcess, WritesBytesAndExitStatus)
{
    TempDir dir;
    // An empty value and one with blanks at both ends must survive real process arguments too, not
    // just a direct call.
    const Result ok = RunProcess({"popup-page", "--delay-seconds=", "--page-url= p "});
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.err, "");
    // The last two values are the initial width and height, written out because the record is
    // filled by position.
    EXPECT_EQ(ok.out, sitekit::text::joinLines(BuildPopupPage({" p ", "", "500", "500"})));

    // Close to the real name popup-page, but names must match exactly; there is no guessing.
    const Result refused = RunProcess({"pop-up-page"});
    EXPECT_EQ(refused.status, ExitUsage);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("unknown snippet kind \"pop-up-page\""), std::string::npos) << refused.err;

    const std::string path = dir.file("logo.html");
    const Result toFile = RunProcess({"logo-branding", "--width=007", "-o", path});
    EXPECT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(toFile.out, "");
    // "007" was read as 7, and 19 is the logo's initial height, since --height was not given.
    EXPECT_EQ(platform::services().readFile(path), sitekit::text::joinLines(BuildLogoBranding(LogoSize(7, 19))));

    const Result help = RunProcess({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("popup-page"), std::string::npos);
}

} // namespace
} // namespace snippets::cli
