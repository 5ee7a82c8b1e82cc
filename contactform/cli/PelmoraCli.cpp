// SPDX-License-Identifier: MIT
#include "PelmoraCli.h"

#include "contactform/core/ContactForm.h"
#include "contactform/core/SettingsFields.h"
#include "contactform/core/SettingsFile.h"
#include "platform/ProgramInfo.h"
#include "platform/Services.h"
#include "text/LineList.h"
#include "text/TextTemplate.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <climits>
#include <iterator>
#include <optional>
#include <ostream>
#include <string_view>

namespace contactform::cli {

namespace {

// Cuts spaces and tabs from both ends and leaves those inside; other white space counts as text. A
// text of nothing but blanks, or an empty one, gives an empty string.
std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    // The length runs from the first kept character to the last, both included: " message " has
    // them at 1 and 7, so 7 - 1 + 1 = 7 characters are taken. The last one is sure to exist, since
    // a first one was found.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "name,email" -> the four flags; an empty list clears them all.
std::vector<std::string> SplitRequireList(const std::string& list)
{
    std::vector<std::string> fields;
    size_t from = 0;
    // A turn may start right at the end of the list: " message , name," has 16 characters and its
    // last comma at 15, so the last turn starts at 16, where substr still accepts the position and
    // gives an empty text. One position further it would throw.
    while (from <= list.size()) {
        size_t comma = list.find(',', from);
        // The last field has no comma after it. The end of the list stands in for one, which puts
        // from at size + 1 and ends the loop.
        if (comma == std::string::npos)
            comma = list.size();
        // Blank fields are dropped, so doubled or trailing commas do no harm, and a list such as "
        // , " comes out just as the empty one does.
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
            return "unknown field " + QuoteForMessage(field) + "; the fields are name, email, subject, message";
    }
    return {};
}

// Lets the list alone decide the four flags: a field it does not name is no longer required, even
// if the settings file asked for it. Expects a list that has passed CheckRequireList, as an
// unknown name would be skipped without a word.
void ApplyRequireList(const std::string& list, ContactFormSettings& s)
{
    s.ValidateName = s.ValidateEmail = s.ValidateSubject = s.ValidateMessage = false;
    for (const auto& field : SplitRequireList(list)) {
        // A turn compares one field with all four names, so |= is needed: for "name,email" a plain
        // = would clear ValidateName again on the second turn. Repeated fields change nothing.
        s.ValidateName |= field == "name";
        s.ValidateEmail |= field == "email";
        s.ValidateSubject |= field == "subject";
        s.ValidateMessage |= field == "message";
    }
}

// ⟦Address⟧ and ⟦Prefix⟧ stand for the start values.
constexpr std::string_view HelpFooterText = R"(
The settings start as the window starts: one address (⟦Address⟧), all
four fields required, subject prefix "⟦Prefix⟧", an empty recipient list,
no delivery option. A settings file (--settings) changes what it names; the
options change what they name after that:

  {
    "mode": "list",
    "singleAddress": "me@example.com",
    "recipients": [ { "name": "Sales", "address": "sales@example.com" },
                    { "name": "Service", "address": "help@example.com" } ],
    "validate": { "name": true, "email": true, "subject": false, "message": true },
    "subjectPrefix": "⟦Prefix⟧",
    "senderAddress": "forms@example.com",
    "honeypot": true,
    "maxPerHour": 5,
    "maxPerHourAll": 50,
    "trustedProxies": [ "203.0.113.7" ],
    "thankYouUrl": "https://example.com/thanks.html",
    "hideRecipient": false,
    "markupStyle": "accessible",
    "pageLanguage": "en"
  }

"mode" is "single" (mail to "singleAddress") or "list" (the visitor picks
one of "recipients"). Every key may be left out. --to selects the single
address, --recipient (repeatable) the list, in the order given, instead of
the file's list. Recipient names must differ from each other and hold no
line break or other control character; addresses and the subject prefix
hold no control character either, and all texts must be UTF-8.

Delivery options (all off unless given):
  senderAddress / --sender      From is this address of your site, Reply-To
                                the visitor, and the envelope sender (-f):
                                mail providers then accept the mail as
                                coming from your domain
  honeypot / --honeypot         an extra field people never see; a post that
                                fills it sends nothing
  maxPerHour / --max-per-hour   at most N mails per visitor address and hour
                                (IPv6: per /64)
  maxPerHourAll / --max-per-hour-all  at most N mails per hour from all
                                visitors together
  trustedProxies / --trusted-proxy  a reverse proxy in front of the web
                                server (repeatable): from it the visitor is
                                the right-most X-Forwarded-For address that
                                is no trusted proxy
  thankYouUrl / --thank-you-url after a sent mail, go to this http(s) page
  hideRecipient / --hide-recipient  the success page does not show the
                                recipient's address
  hostLookup / --no-host-lookup  false: the mail's Host line gives the
                                visitor's address alone, without looking up
                                its host name, so no post waits for the
                                name server (default true: address.name)
  keepCopies / --keep-copies    a folder on the web server, best outside
                                the web root, that keeps every message that
                                passes the checks as a .eml file, so that none
                                is lost when delivery fails
  keepCopiesLimitMb / --keep-copies-limit-mb  megabytes the copies may take
                                together (default 200); beyond, a mail is
                                still sent, without a copy

Mail server (SMTP) instead of PHP's mail(), which many hosts restrict:
  smtpHost / --smtp-host        the mail server of your site's domain;
                                needs senderAddress
  smtpPort / --smtp-port        0 (default): 587, 465 or 25 by the security
  smtpSecurity / --smtp-security  "starttls" (default), "tls" or "none"; the
                                server's certificate and name are always
                                checked; "none" sends the password readable
  smtpUser / --smtp-user        log in (AUTH PLAIN or LOGIN) as this user
  smtpPassword / --smtp-password  kept in the script (and in a settings file)
  smtpPasswordFile / --smtp-password-file  or read at each post from this
                                file on the web server, outside the web root
  smtpCaFile / --smtp-ca-file   a CA file on the web server for a mail server
                                with a certificate of its own CA
  smtpTimeLimit / --smtp-time-limit  seconds the whole session with the
                                mail server may take, from the post (default
                                50, 1 to 600)

DKIM signing by the script, where the host does not sign your domain's mail:
  dkimDomain / --dkim-domain    sign as this domain (d=), best the domain of
                                senderAddress; empty (default): no signing
  dkimSelector / --dkim-selector  the selector (s=): the public key is the
                                TXT record <selector>._domainkey.<domain>
  dkimKeyFile / --dkim-key-file the RSA private key (PEM) on the web server,
                                outside the web root, read at each post; when
                                it cannot be read the mail goes unsigned and
                                the reason goes to the error log
State of the limits (a folder of the web server unless given):
  stateStore / --state-store    "folder", or a Redis that all the site's web
                                servers share, so that the limits hold across
                                them: redis://[USER@]HOST[:PORT][/DATABASE],
                                or rediss://... for TLS; needs PHP's redis
                                extension on the web servers
  stateStorePasswordFile / --state-store-password-file  Redis's password,
                                read at each post from this file on the web
                                server, outside the web root

Markup (classic unless given):
  markupStyle / --markup-style  "classic": the form and the script's pages
                                as always; "accessible": labelled fields,
                                no fixed widths, pages a screen reader and a
                                phone can use, the texts spelt right
  pageLanguage / --page-language  the language of the script's pages in the
                                accessible style, a tag such as en or de-CH
                                (default en)

Spam guard (off unless given):
  spamGuard / --spam-guard      a post is sent only with a token the script
                                signed, good once, and the proof of work the
                                form's small script finds for it in the
                                browser; a post without one (no script, a
                                robot) gets the message back in a form to
                                send again; posts from other sites are
                                refused
  spamGuardSeconds / --spam-guard-seconds  a token is good this many seconds
                                after the form was loaded (default 3)
  spamGuardWork / --spam-guard-work  the proof's leading zero bits (default
                                16, about half a second); each bit more
                                doubles the browser's work
  allowedOrigins / --allowed-origin  a site whose pages may post to the
                                script, such as https://www.example.com
                                (repeatable; default: the script's own host)
  maxLinks / --max-links        a message with more links (http://,
                                https://, www.) is given back to the visitor
                                (default: no limit)

The mail-handler script is written to --script; the form markup, which posts
to the script's file name, to --markup or else to standard output. Lines end
in CR LF. A list without entries or no required field is refused, as the
window refuses it with the window's message; that message, and any other
error, goes to standard error, the exit status is not 0 (1 for a refusal, a
bad settings file or value, or a file that cannot be written) and no file is
written.

Example:
  pelmora-cli --script site/contact.php --markup form.html \
      --recipient Sales sales@example.com --recipient Service help@example.com \
      --require name,email --prefix "[site]" --sender forms@example.com --honeypot
)";

std::string HelpFooter()
{
    const ContactFormSettings start;
    std::string text = "\n";
    for (const std::string& line : sitekit::text::expandTemplate(
             HelpFooterText, {{"Address", start.SingleAddress}, {"Prefix", start.SubjectPrefix}}))
        text += line + '\n';
    return text;
}

// A whole number as --max-per-hour takes it, or nothing; one too large for
// a long long reads as the largest, so that it is refused as too large.
std::optional<long long> WholeNumber(const std::string& text)
{
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // Stopping before the end means that something other than digits follows: "1.5" stops at the
    // dot, "587x" at the x. The empty text needs its own test, because there the start is already
    // the end.
    if (text.empty() || at != end)
        return std::nullopt;
    // A number that is too large still has its digits read to the end, so it gets this far, but
    // value is left at 0, which would pass for "no limit". 99999999999999999999 becomes LLONG_MAX,
    // and the callers' range checks then refuse it.
    if (error == std::errc::result_out_of_range)
        return text.starts_with("-") ? LLONG_MIN : LLONG_MAX;
    return value;
}

// What the command line gave for one settings field.
struct GivenField {
    const SettingsField* Field = nullptr;
    CLI::Option* Option = nullptr;
    std::string Text = {}; // a text, a number, a choice or the --require list
    std::vector<std::string> List = {};
    std::vector<std::pair<std::string, std::string>> Pairs = {}; // --recipient NAME ADDRESS

    bool given() const { return Option && Option->count(); }
    std::string name() const { return Field->Option; }
};

// A refusal of the command line: the message, exit status ExitRefused.
struct Refusal {
    std::string Message;
};

using Outcome = std::optional<Refusal>;

Outcome Refuse(const std::string& option, const std::string& problem)
{
    return Refusal{option + ": " + problem};
}

// The program's own options, and one per settings field in the help's order.
class Options {
public:
    explicit Options(CLI::App& app) : app_(app)
    {
        option("--script", scriptPath_, "Where to write the PHP mail-handler script", "PATH")->required();
        markup_ = option("--markup", markupPath_, "Where to write the form markup (default: standard output)", "FILE");
        settings_ = option("--settings", settingsPath_, "Read the settings from this JSON file first", "FILE.json");
        for (const SettingsField& field : SettingsFields())
            fields_.push_back({.Field = &field});
        for (const SettingsField* field : SettingsFieldsBy(&SettingsField::HelpStep))
            if (field->Option)
                add(fields_[index(field->Key)], *field);
    }
    // The options hold references to the values.
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;

    // What the command line gave for the field of the key.
    const GivenField& given(const char* key) const { return fields_[index(key)]; }

    const std::string& scriptPath() const { return scriptPath_; }
    std::optional<std::string> markupPath() const
    {
        return markup_->count() ? std::optional(markupPath_) : std::nullopt;
    }
    std::optional<std::string> settingsPath() const
    {
        return settings_->count() ? std::optional(settingsPath_) : std::nullopt;
    }

private:
    static std::size_t index(const char* key)
    {
        return static_cast<std::size_t>(SettingsFieldOf(key) - SettingsFields().data());
    }

    // An option with a value, named in the help as valueName.
    template <class T>
    CLI::Option* option(const std::string& name, T& value, const std::string& help, const std::string& valueName)
    {
        return app_.add_option(name, value, help)->type_name(valueName);
    }

    void add(GivenField& given, const SettingsField& field)
    {
        switch (field.Kind) {
        case FieldKind::Flag:
            given.Option = app_.add_flag(field.Option)->description(field.Help);
            break;
        case FieldKind::Recipients:
            given.Option = option(field.Option, given.Pairs, field.Help, field.ValueName);
            break;
        case FieldKind::TextList:
            given.Option = option(field.Option, given.List, field.Help, field.ValueName);
            break;
        case FieldKind::Validate:
            given.Option = option(field.Option, given.Text, field.Help, field.ValueName)
                               ->check(CLI::Validator(CheckRequireList, ""));
            break;
        default:
            given.Option = option(field.Option, given.Text, field.Help, field.ValueName);
        }
        if (field.Excludes)
            given.Option->excludes(app_.get_option(field.Excludes));
    }

    CLI::App& app_;
    std::string scriptPath_, markupPath_, settingsPath_;
    CLI::Option* markup_ = nullptr;
    CLI::Option* settings_ = nullptr;
    std::vector<GivenField> fields_;
};

// One field's option, when given, into the settings, checked as the settings
// file checks it and named by the option.
Outcome Apply(const GivenField& given, ContactFormSettings& s)
{
    if (!given.given())
        return std::nullopt;
    const SettingsField& field = *given.Field;
    switch (field.Kind) {
    case FieldKind::Text:
        if (field.Check)
            if (auto problem = field.Check(given.Text))
                // A password is never shown, not even in part.
                return Refuse(given.name(), field.Secret ? problem->substr(0, problem->find(':')) : *problem);
        s.*field.Text = given.Text;
        break;
    case FieldKind::Flag:
        s.*field.Flag = field.OptionSets;
        break;
    case FieldKind::Number: {
        const auto number = WholeNumber(given.Text);
        if (!number)
            return Refuse(given.name(), "must be a whole number, not " + QuoteForMessage(given.Text));
        if (const auto problem = field.CheckNumber(*number))
            return Refuse(given.name(), *problem + ", not " + given.Text);
        s.*field.Number = static_cast<int>(*number);
        break;
    }
    case FieldKind::TextList:
        for (const auto& entry : given.List)
            if (auto problem = field.Check(entry))
                return Refuse(given.name(), *problem);
        s.*field.List = given.List;
        break;
    case FieldKind::Choice:
        if (!field.Choose(s, given.Text))
            return Refuse(given.name(),
                          std::string("must be ") + field.OptionChoices + ", not " + QuoteForMessage(given.Text));
        break;
    case FieldKind::Recipients:
        s.Mode = RecipientMode::List;
        s.Recipients.clear();
        for (const auto& [name, address] : given.Pairs)
            s.Recipients.push_back({name, address});
        if (auto problem = CheckRecipientNames(s.Recipients))
            return Refuse(given.name(), *problem);
        break;
    case FieldKind::Validate:
        ApplyRequireList(given.Text, s);
        break;
    }
    if (field.OptionAlso)
        field.OptionAlso(s);
    return std::nullopt;
}

// The checks of the command line that look at more than one option, each
// after the fields of smaller ApplyStep.
struct OptionCheck {
    int ApplyStep;
    Outcome (*Check)(const Options&, ContactFormSettings&);
};

const OptionCheck OptionChecks[] = {
    // The recipients' addresses, after the prefix.
    {45,
     [](const Options& options, ContactFormSettings&) -> Outcome {
         const GivenField& recipients = options.given("recipients");
         if (!recipients.given())
             return std::nullopt;
         for (const auto& [name, address] : recipients.Pairs)
             if (auto problem = CheckConfiguredText(address))
                 return Refuse(recipients.name(), "the address of \"" + name + "\" " + *problem);
         return std::nullopt;
     }},
    // The password given on the command line wins over the file's.
    {175,
     [](const Options& options, ContactFormSettings& s) -> Outcome {
         if (options.given("smtpPassword").given())
             s.SmtpPasswordFile.clear();
         if (options.given("smtpPasswordFile").given())
             s.SmtpPassword.clear();
         return std::nullopt;
     }},
    // The DKIM settings together, named as the options are, whether the
    // value came from them or from the file.
    {235,
     [](const Options& options, ContactFormSettings& s) -> Outcome {
         auto problem = CheckDkimValues(s);
         if (!problem)
             return std::nullopt;
         for (const char* key : {"dkimDomain", "dkimSelector", "dkimKeyFile"}) {
             const std::string quoted = std::string("\"") + key + "\"";
             const std::string name = options.given(key).name();
             for (auto at = problem->find(quoted); at != std::string::npos; at = problem->find(quoted))
                 problem->replace(at, quoted.size(), name);
         }
         return Refusal{*problem};
     }},
    // The state store and its password file together.
    {255,
     [](const Options& options, ContactFormSettings& s) -> Outcome {
         const GivenField& store = options.given("stateStore");
         const GivenField& password = options.given("stateStorePasswordFile");
         if (!store.given() && !password.given())
             return std::nullopt;
         if (auto problem = CheckStateStoreValues(s))
             return Refuse(password.given() ? password.name() : store.name(), *problem);
         return std::nullopt;
     }},
};

// The settings: the start values, the settings file's, then the options'.
Outcome TakeSettings(const Options& options, ContactFormSettings& s)
{
    if (const auto path = options.settingsPath())
        s = ReadSettingsFile(*path, s);
    auto check = std::begin(OptionChecks);
    auto checkUpTo = [&](int step) -> Outcome {
        for (; check != std::end(OptionChecks) && check->ApplyStep < step; ++check)
            if (auto refused = check->Check(options, s))
                return refused;
        return std::nullopt;
    };
    for (const SettingsField* field : SettingsFieldsBy(&SettingsField::ApplyStep)) {
        if (!field->Option)
            continue;
        if (auto refused = checkUpTo(field->ApplyStep))
            return refused;
        if (auto refused = Apply(options.given(field->Key), s))
            return refused;
    }
    if (auto refused = checkUpTo(INT_MAX))
        return refused;
    s.ScriptPath = options.scriptPath();
    return std::nullopt;
}

// The markup and the script of settings that may be built, or the refusal.
Outcome Build(const Options& options, const ContactFormSettings& settings, std::ostream& out)
{
    if (auto refusal = CheckBuildSettings(settings))
        return Refusal{*refusal};
    const auto markupPath = options.markupPath();
    const std::string& scriptPath = options.scriptPath();
    if (markupPath && platform::absolutePath(*markupPath) == platform::absolutePath(scriptPath))
        return Refusal{"--markup and --script name the same file \"" + platform::absolutePath(scriptPath) + "\""};

    const LineList markup = BuildContactFormMarkup(settings);
    sitekit::text::writeLineList(BuildMailHandlerScript(settings), scriptPath, FileModeFor(settings));
    if (markupPath)
        sitekit::text::writeLineList(markup, *markupPath);
    else
        out << sitekit::text::joinLines(markup) << std::flush;
    return std::nullopt;
}

} // namespace

int RunPelmoraCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    CLI::App app{"Builds a contact form: the HTML form for your page and the PHP script that mails what "
                 "visitors send.",
                 "pelmora-cli"};
    app.footer(HelpFooter());
    app.set_version_flag("--version", std::string("pelmora-cli ") + platform::kVersion);
    Options options(app);

    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        return app.exit(e, out, err);
    }

    try {
        ContactFormSettings settings;
        Outcome refused = TakeSettings(options, settings);
        if (!refused)
            refused = Build(options, settings, out);
        if (refused) {
            err << refused->Message << '\n';
            return ExitRefused;
        }
    } catch (const platform::Error& e) {
        err << e.what() << '\n';
        return ExitRefused;
    }
    return 0;
}

} // namespace contactform::cli
