// pelmora-cli: the contact form build without the window, for site builds
// that are scripted. Same generators, same refusals, same files.

#include "SettingsFile.h"

#include "contactform/core/ContactForm.h"
#include "platform/LineList.h"
#include "platform/Services.h"

#include <CLI/CLI.hpp>

#include <iostream>

using namespace contactform;

namespace {

// What the window shows when it starts.
ContactFormSettings WindowStartSettings()
{
    ContactFormSettings s;
    s.Mode = RecipientMode::Single;
    s.SingleAddress = ExampleRecipientAddress;
    s.ValidateName = s.ValidateEmail = s.ValidateSubject = s.ValidateMessage = true;
    s.SubjectPrefix = "[webform]";
    return s;
}

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "name,email" -> the four flags; an empty list clears them all.
std::vector<std::string> SplitRequireList(const std::string& list)
{
    std::vector<std::string> fields;
    size_t from = 0;
    while (from <= list.size()) {
        size_t comma = list.find(',', from);
        if (comma == std::string::npos)
            comma = list.size();
        if (auto field = Trimmed(list.substr(from, comma - from)); !field.empty())
            fields.push_back(field);
        from = comma + 1;
    }
    return fields;
}

std::string CheckRequireList(const std::string& list)
{
    for (const auto& field : SplitRequireList(list)) {
        if (field != "name" && field != "email" && field != "subject" && field != "message")
            return "unknown field \"" + field + "\"; the fields are name, email, subject, message";
    }
    return {};
}

void ApplyRequireList(const std::string& list, ContactFormSettings& s)
{
    s.ValidateName = s.ValidateEmail = s.ValidateSubject = s.ValidateMessage = false;
    for (const auto& field : SplitRequireList(list)) {
        s.ValidateName |= field == "name";
        s.ValidateEmail |= field == "email";
        s.ValidateSubject |= field == "subject";
        s.ValidateMessage |= field == "message";
    }
}

constexpr const char* HelpFooter = R"(
The settings start as the window starts: one address (you@example.com), all
four fields required, subject prefix "[webform]", an empty recipient list.
A settings file (--settings) changes what it names; the options change what
they name after that:

  {
    "mode": "list",
    "singleAddress": "me@example.com",
    "recipients": [ { "name": "Sales", "address": "sales@example.com" },
                    { "name": "Service", "address": "help@example.com" } ],
    "validate": { "name": true, "email": true, "subject": false, "message": true },
    "subjectPrefix": "[webform]"
  }

"mode" is "single" (mail to "singleAddress") or "list" (the visitor picks
one of "recipients"). Every key may be left out. --to selects the single
address, --recipient (repeatable) the list, in the order given, instead of
the file's list.

The mail-handler script is written to --script; the form markup, which posts
to the script's file name, to --markup or else to standard output. Lines end
in CR LF. A list without entries or no required field is refused, as the
window refuses it with the window's message; that message, and any other
error, goes to standard error, the exit status is not 0 (1 for a refusal, a
bad settings file or a file that cannot be written) and no file is written.

Example:
  pelmora-cli --script site/contact.php --markup form.html \
      --recipient Sales sales@example.com --recipient Service help@example.com \
      --require name,email --prefix "[site]"
)";

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Builds a contact form: the HTML form for your page and the PHP script that mails what "
                 "visitors send.",
                 "pelmora-cli"};
    app.footer(HelpFooter);

    std::string scriptPath, markupPath, settingsPath, to, requireList, prefix;
    std::vector<std::pair<std::string, std::string>> recipients;
    app.add_option("--script", scriptPath, "Where to write the PHP mail-handler script")
        ->required()
        ->type_name("PATH");
    auto* markupOption = app.add_option("--markup", markupPath, "Where to write the form markup (default: standard output)")
                             ->type_name("FILE");
    auto* settingsOption = app.add_option("--settings", settingsPath, "Read the settings from this JSON file first")
                               ->type_name("FILE.json");
    auto* toOption = app.add_option("--to", to, "Send every mail to this one address")->type_name("ADDRESS");
    auto* recipientOption =
        app.add_option("--recipient", recipients, "Let the visitor choose among these recipients (repeatable)")
            ->type_name("NAME ADDRESS")
            ->excludes(toOption);
    auto* requireOption = app.add_option("--require", requireList,
                                         "Fields that must be filled in before a mail is sent: a comma list of "
                                         "name, email, subject, message")
                              ->type_name("LIST")
                              ->check(CLI::Validator(CheckRequireList, ""));
    auto* prefixOption = app.add_option("--prefix", prefix, "Text put before the subject of every mail")
                             ->type_name("TEXT");
    CLI11_PARSE(app, argc, argv);

    try {
        ContactFormSettings settings = WindowStartSettings();
        if (settingsOption->count())
            cli::ReadSettingsFile(settingsPath, settings);
        if (toOption->count()) {
            settings.Mode = RecipientMode::Single;
            settings.SingleAddress = to;
        }
        if (recipientOption->count()) {
            settings.Mode = RecipientMode::List;
            settings.Recipients.clear();
            for (auto& [name, address] : recipients)
                settings.Recipients.push_back({name, address});
        }
        if (requireOption->count())
            ApplyRequireList(requireList, settings);
        if (prefixOption->count())
            settings.SubjectPrefix = prefix;
        settings.ScriptPath = scriptPath;

        if (auto refusal = CheckBuildSettings(settings)) {
            std::cerr << *refusal << '\n';
            return 1;
        }
        if (markupOption->count() && platform::absolutePath(markupPath) == platform::absolutePath(scriptPath)) {
            std::cerr << "--markup and --script name the same file \"" << platform::absolutePath(scriptPath) << "\"\n";
            return 1;
        }

        const LineList markup = BuildContactFormMarkup(settings);
        platform::writeLineList(BuildMailHandlerScript(settings), scriptPath);
        if (markupOption->count())
            platform::writeLineList(markup, markupPath);
        else
            std::cout << platform::joinLines(markup) << std::flush;
    } catch (const platform::Error& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 0;
}
