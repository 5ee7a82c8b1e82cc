// SPDX-License-Identifier: MIT
#include "OmbriskCli.h"

#include "snippets/core/Snippets.h"
#include "snippets/core/TodaysBrowsers.h"

#include "platform/ProgramInfo.h"
#include "platform/Services.h"
#include "text/LineList.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <functional>
#include <iomanip>
#include <ostream>
#include <sstream>

namespace snippets::cli {

namespace {

// One option of a kind: a field of its settings record. Whole-number fields
// are taken as text and read the way the panel's spin edits read theirs.
struct Field {
    std::string option; // without the leading "--"
    // Points into the Records and owns nothing. The same string supplies the default shown in the
    // help and receives the option's value during parsing, so the Records must outlive the Field.
    std::string* text;
    std::string help;
};

// One row of the table that drives the whole front end: subcommands, help and messages are all
// made from it. The build functions read the records when called, so they must run after parsing.
struct Kind {
    SnippetKind kind;
    std::string summary;
    std::vector<Field> fields;
    std::function<LineList()> build;
    std::function<LineList()> buildToday; // empty where the original still works

    // Taken from the same facts as the JSON output, so the word typed on the command line and the
    // "kind" value there cannot differ.
    std::string name() const { return std::string(FactsOf(kind).name); }
};

// The records start with the panels' initial contents; options overwrite fields.
struct Records {
    BookmarkSettings bookmark;
    HomepageSettings homepage;
    LogoBrandingSettings logo;
    // Logo sizes are numbers in the settings but text on the command line. These strings start as
    // the default numbers, are overwritten by the options and are turned back into numbers by
    // Logo().
    std::string logoWidth = std::to_string(LogoBrandingSettings{}.Width);
    std::string logoHeight = std::to_string(LogoBrandingSettings{}.Height);
    FramelessPopupSettings frameless;
    BrowserEntrySettings entry;
    PopupPageSettings popup;

    // The logo's settings with its sizes read from their options' text.
    const LogoBrandingSettings& Logo()
    {
        // Text that is no whole 32-bit number becomes 0 and is no error: "1.5" gives 0, "007"
        // gives 7 and "2147483648", one past the range, gives 0.
        logo.Width = ReadWholeNumber(logoWidth);
        logo.Height = ReadWholeNumber(logoHeight);
        return logo;
    }
};

const char* const NumberHelp = "whole number; anything else, or out of the 32-bit range, counts as 0";

// Menu order.
std::vector<Kind> MakeKinds(Records& r)
{
    // The fields hold pointers into r and the functions hold references to it, so r must stay
    // where it is while the kinds are in use. An empty last entry means there is no separate
    // version for today's browsers, and --today then writes the original. The logo's functions go
    // through r.Logo() so that typed sizes are converted first.
    return {
        {SnippetKind::BreakFrames,
         "Break Frames: a page shown in someone's frame leaves it",
         {},
         [] { return BuildBreakFrames(); },
         [] { return BuildBreakFramesToday(); }},
        {SnippetKind::BookmarkUs,
         "Bookmark Us!: a link that adds the site to the favorites",
         {{"url", &r.bookmark.Url, "address to bookmark"}, {"site-name", &r.bookmark.SiteName, "name of the site"}},
         [&r] { return BuildBookmarkUs(r.bookmark); },
         [&r] { return BuildBookmarkUsToday(r.bookmark); }},
        {SnippetKind::EmailThisPage,
         "Email This Page: a form that mails a link to this page to a friend",
         {},
         [] { return BuildEmailThisPage(); },
         {}},
        {SnippetKind::SetHomepage,
         "Set Homepage Link: a link to make the site the visitor's homepage",
         {{"url", &r.homepage.Url, "address to set as homepage"}},
         [&r] { return BuildSetHomepage(r.homepage); },
         [&r] { return BuildSetHomepageToday(r.homepage); }},
        {SnippetKind::LogoBranding,
         "Logo Branding: a linked logo floating in the lower right corner",
         {{"status-text", &r.logo.StatusText, "status bar text on mouse-over"},
          {"link-url", &r.logo.LinkUrl, "address the logo links to"},
          {"width", &r.logoWidth, std::string("logo width in pixels; ") + NumberHelp},
          {"height", &r.logoHeight, std::string("logo height in pixels; ") + NumberHelp},
          {"image-url", &r.logo.ImageUrl, "address of the logo image"}},
         [&r] { return BuildLogoBranding(r.Logo()); },
         [&r] { return BuildLogoBrandingToday(r.Logo()); }},
        {SnippetKind::FramelessPopup,
         "Frameless Popup: a link that opens a pop-up window",
         {{"url", &r.frameless.Url, "address to open"},
          {"width", &r.frameless.Width, "window width, as typed"},
          {"height", &r.frameless.Height, "window height, as typed"},
          {"auto-close", &r.frameless.AutoClose, "true or false: close the pop-up on leaving the page"}},
         [&r] { return BuildFramelessPopup(r.frameless); },
         [&r] { return BuildFramelessPopupToday(r.frameless); }},
        {SnippetKind::BrowserEntry,
         "Browser-Specific Entry: sends each browser to its own page",
         {{"explorer-url", &r.entry.ExplorerUrl, "page for Internet Explorer"},
          {"netscape-url", &r.entry.NetscapeUrl, "page for every other browser"}},
         [&r] { return BuildBrowserEntry(r.entry); },
         [&r] { return BuildBrowserEntryToday(r.entry); }},
        {SnippetKind::LanguageRedirect,
         "Language: sends the visitor to the page of the browser's language",
         {},
         [] { return BuildLanguageRedirect(); },
         {}},
        {SnippetKind::Metasearch, "Skelby Search: a metasearch box", {}, [] { return BuildMetasearch(); }, {}},
        {SnippetKind::PopupPage,
         "Popup Page: opens a pop-up window some seconds after the page loads",
         {{"page-url", &r.popup.PageUrl, "address to open"},
          {"delay-seconds", &r.popup.DelaySeconds, "seconds to wait, as typed (\"000\" is appended)"},
          {"width", &r.popup.Width, "window width, as typed"},
          {"height", &r.popup.Height, "window height, as typed"}},
         [&r] { return BuildPopupPage(r.popup); },
         [&r] { return BuildPopupPageToday(r.popup); }},
    };
}

std::string KindNames(const std::vector<Kind>& kinds)
{
    std::string names;
    for (const Kind& kind : kinds)
        names += (names.empty() ? "" : ", ") + kind.name();
    return names;
}

std::string OptionNames(const Kind& kind)
{
    // The dashes belong to the separator, so two fields come out as "--url, --site-name" and a
    // kind without fields gives an empty string.
    std::string names;
    for (const Field& field : kind.fields)
        names += (names.empty() ? "--" : ", --") + field.option;
    return names;
}

// The list --help ends with: every kind, its options and what a missing one
// takes, and how the kind fares in today's browsers.
std::string KindsHelp(const std::vector<Kind>& kinds)
{
    // Prints the current text of each field as its default, so it must be called before parsing
    // overwrites the fields.
    std::ostringstream text;
    text << "Kinds and their options (an option not given keeps the panel's initial content;\n"
            "values are written into the snippet exactly as given):\n";
    for (const Kind& kind : kinds) {
        const TodaysBrowsers& facts = FactsOf(kind.kind);
        text << "\n  " << kind.name() << "\n      " << kind.summary << "\n";
        // The option and "=VALUE" are joined first because setw applies only to the next item
        // written; the joined text is padded to 20 columns so that the descriptions line up.
        for (const Field& field : kind.fields)
            text << "      --" << std::left << std::setw(20) << (field.option + "=VALUE") << " " << field.help
                 << " (default \"" << *field.text << "\")\n";
        // A paragraph of its own, also in the manual page made from this help.
        text << "\n      Today's browsers: " << facts.original << "\n";
        if (kind.buildToday)
            text << "      With --today: " << facts.today << "\n";
        else
            text << "      With --today: the original, which still does its job.\n";
    }
    return text.str();
}

// Puts the text in quotes and sets a backslash before each quote or backslash: say "hi" becomes
// "say \"hi\"". Other characters pass unchanged, so the text must hold no control characters,
// which JSON wants escaped too.
std::string JsonString(std::string_view text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// The same facts for scripts and the browser tests: one JSON object per kind.
void WriteBrowserFacts(std::ostream& out)
{
    out << "[\n";
    // Casts the counter to SnippetKind, which needs the kinds to be numbered from 0 without gaps.
    // The comma is left out after the last object because JSON allows none there.
    for (int i = 0; i < SnippetKindCount; ++i) {
        const TodaysBrowsers& facts = FactsOf(static_cast<SnippetKind>(i));
        out << "  {\"kind\": " << JsonString(facts.name)
            << ", \"original\": {\"chromium\": " << JsonString(VerdictName(facts.chromium))
            << ", \"firefox\": " << JsonString(VerdictName(facts.firefox))
            << "}, \"today\": " << (HasTodayVersion(facts.kind) ? "true" : "false")
            << ", \"original_line\": " << JsonString(facts.original) << ", \"today_line\": " << JsonString(facts.today)
            << "}" << (i + 1 < SnippetKindCount ? "," : "") << "\n";
    }
    out << "]\n";
}

// Options that take no value.
bool IsFlag(const std::string& word)
{
    // A new option without a value must be added here as well. Otherwise SplitOptionValues takes
    // the word after it for its value, and KindWord skips that word, which may be the kind.
    return word == "--help" || word == "--version" || word == "--today" || word == "--browser-facts";
}

// Workaround: CLI11 drops an empty value after "=" and takes the next word
// instead, yet an empty field is a value like any other; so "--field=VALUE"
// becomes "--field" "VALUE" before CLI11 reads it. Words that are an
// option's value are left whole.
std::vector<std::string> SplitOptionValues(const std::vector<std::string>& args)
{
    std::vector<std::string> words;
    bool nextIsValue = false;
    for (const std::string& arg : args) {
        // A word in the place of a value is passed on whatever it looks like: after "--url", the
        // word "--url=-x" is the address and is not split.
        if (nextIsValue) {
            words.push_back(arg);
            nextIsValue = false;
        } else if (arg.starts_with("--") && !IsFlag(arg)) {
            const size_t equals = arg.find('=');
            words.push_back(arg.substr(0, equals));
            if (equals != std::string::npos)
                words.push_back(arg.substr(equals + 1));
            else
                nextIsValue = true;
        } else {
            words.push_back(arg);
            nextIsValue = arg == "-o";
        }
    }
    return words;
}

// Where the kind stands among the split words: the first that is neither an
// option nor an option's value.
const std::string* KindWord(const std::vector<std::string>& words)
{
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (IsFlag(word) || word == "-h")
            continue;
        // After the split an option and its value are two words, so the value is stepped over too.
        // For "--url=x" alone this skips "--url" and "x" and finds no kind.
        if (word.starts_with("-"))
            ++i;
        else
            return &word;
    }
    return nullptr;
}

} // namespace

int RunOmbriskCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    // Declared before the kinds, which point into it, and kept until the snippet has been built.
    Records records;
    const std::vector<Kind> kinds = MakeKinds(records);

    CLI::App app{"Writes one of Ombrisk's ten page snippets to standard output or FILE.", "ombrisk-cli"};
    app.get_formatter()->label("SUBCOMMAND", "KIND [--FIELD=VALUE]...");
    app.footer(KindsHelp(kinds));
    app.set_version_flag("--version", std::string("ombrisk-cli ") + platform::kVersion);
    // Unknown words are reported below in our own terms, not CLI11's.
    app.allow_extras();
    // Lets the program's own options, such as --today and -o, stand after the kind. It is set
    // before the kinds are added because CLI11 subcommands copy such settings from their parent
    // when they are made.
    app.fallthrough();
    std::string outputPath;
    app.add_option("-o,--output", outputPath,
                   "write the snippet to FILE (CR LF after every line) instead of standard output")
        ->type_name("FILE");
    bool today = false;
    app.add_flag("--today", today,
                 "write the version for today's browsers of a snippet whose original no longer does its job");
    bool browserFacts = false;
    app.add_flag("--browser-facts", browserFacts,
                 "print how each kind fares in today's browsers, as JSON, and write no snippet");

    std::vector<CLI::App*> commands;
    for (const Kind& kind : kinds) {
        CLI::App* command = app.add_subcommand(kind.name(), kind.summary);
        command->group("Kinds");
        // Clears the footer copied from the parent; otherwise the help of a single kind would end
        // with the list of all kinds.
        command->footer("");
        // Each option writes straight into the field's text, so an option not given leaves the
        // initial content in place.
        for (const Field& field : kind.fields)
            command->add_option("--" + field.option, *field.text, field.help)
                ->type_name("VALUE")
                ->default_str(*field.text);
        commands.push_back(command);
    }

    const std::vector<std::string> words = SplitOptionValues(args);
    // CLI11 takes a vector of arguments in reverse order, with the first word at the back.
    std::vector<std::string> reversed(words.rbegin(), words.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::Success& e) { // --help
        // --version arrives here as well; both are exceptions in CLI11 that carry a successful
        // exit status.
        return app.exit(e, out, err);
    } catch (const CLI::ParseError& e) {
        err << "ombrisk-cli: " << e.what() << "\nRun ombrisk-cli --help for the kinds and their options.\n";
        return ExitUsage;
    }

    // Handled before looking for a kind, so this option works without one.
    if (browserFacts) {
        WriteBrowserFacts(out);
        // A full disk or a closed pipe may show only when buffered data are written out, so the
        // stream is flushed before its state decides the exit status.
        out.flush();
        return out ? 0 : ExitWriteFailed;
    }

    const auto chosen = std::find_if(commands.begin(), commands.end(), [](CLI::App* c) { return c->parsed(); });
    const std::vector<std::string> extras = app.remaining();
    if (chosen == commands.end()) {
        // Looks through the split words and not the leftovers, so that the value of an unknown
        // option is not reported as a kind.
        const std::string* word = KindWord(words);
        if (word)
            err << "ombrisk-cli: unknown snippet kind \"" << *word << "\". Kinds: " << KindNames(kinds) << ".\n";
        else
            err << "ombrisk-cli: no snippet kind given. Kinds: " << KindNames(kinds) << ".\n";
        err << "Run ombrisk-cli --help for the kinds and their options.\n";
        return ExitUsage;
    }

    // The commands were added in the order of the kinds, so a position in one list is valid in the
    // other.
    const Kind& kind = kinds[chosen - commands.begin()];
    // Options and values were split apart, so for "--width=5" the message names just "--width".
    if (!extras.empty()) {
        err << "ombrisk-cli: " << kind.name() << " does not take \"" << extras.front() << "\". ";
        if (kind.fields.empty())
            err << kind.name() << " has no options.\n";
        else
            err << "Its options: " << OptionNames(kind) << ".\n";
        return ExitUsage;
    }

    // Asking for today's version of a kind that has none is no error; the original is built
    // instead.
    const LineList lines = today && kind.buildToday ? kind.buildToday() : kind.build();
    if (outputPath.empty()) {
        out << sitekit::text::joinLines(lines);
        out.flush();
        return out ? 0 : ExitWriteFailed;
    }
    try {
        sitekit::text::writeLineList(lines, outputPath);
    } catch (const platform::Error& e) {
        err << "ombrisk-cli: " << e.what() << "\n";
        return ExitWriteFailed;
    }
    return 0;
}

} // namespace snippets::cli
