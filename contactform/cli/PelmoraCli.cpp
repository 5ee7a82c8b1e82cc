// SPDX-License-Identifier: MIT
#include "PelmoraCli.h"

#include "contactform/core/ContactForm.h"
#include "contactform/core/SettingsFile.h"
#include "platform/ProgramInfo.h"
#include "platform/Services.h"
#include "text/LineList.h"
#include "text/TextTemplate.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <climits>
#include <ostream>
#include <string_view>
#include <tuple>

namespace contactform::cli {

namespace {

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
            return "unknown field " + QuoteForMessage(field) + "; the fields are name, email, subject, message";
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
    if (text.empty() || at != end)
        return std::nullopt;
    if (error == std::errc::result_out_of_range)
        return text.starts_with("-") ? LLONG_MIN : LLONG_MAX;
    return value;
}

} // namespace

int RunPelmoraCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    CLI::App app{"Builds a contact form: the HTML form for your page and the PHP script that mails what "
                 "visitors send.",
                 "pelmora-cli"};
    app.footer(HelpFooter());
    app.set_version_flag("--version", std::string("pelmora-cli ") + platform::kVersion);

    std::string scriptPath, markupPath, settingsPath, to, requireList, prefix, sender, maxPerHour, maxPerHourAll,
        thankYouUrl, markupStyle, pageLanguage;
    std::string smtpHost, smtpPort, smtpSecurity, smtpUser, smtpPassword, smtpPasswordFile, smtpCaFile, keepCopies;
    std::string dkimDomain, dkimSelector, dkimKeyFile;
    std::string stateStore, stateStorePasswordFile;
    std::vector<std::pair<std::string, std::string>> recipients;
    std::vector<std::string> trustedProxies;
    std::string spamGuardSeconds, spamGuardWork, maxLinks, smtpTimeLimit, keepCopiesLimitMb;
    std::vector<std::string> allowedOrigins;
    // An option with a value, named in the help as valueName.
    auto option = [&app](const std::string& name, auto& value, const std::string& help, const std::string& valueName) {
        return app.add_option(name, value, help)->type_name(valueName);
    };
    option("--script", scriptPath, "Where to write the PHP mail-handler script", "PATH")->required();
    auto* markupOption = option("--markup", markupPath, "Where to write the form markup (default: standard output)",
                                "FILE");
    auto* settingsOption = option("--settings", settingsPath, "Read the settings from this JSON file first",
                                  "FILE.json");
    auto* toOption = option("--to", to, "Send every mail to this one address", "ADDRESS");
    auto* recipientOption = option("--recipient", recipients,
                                   "Let the visitor choose among these recipients (repeatable)", "NAME ADDRESS")
                                ->excludes(toOption);
    auto* requireOption = option("--require", requireList,
                                 "Fields that must be filled in before a mail is sent: a comma list of "
                                 "name, email, subject, message",
                                 "LIST")
                              ->check(CLI::Validator(CheckRequireList, ""));
    auto* prefixOption = option("--prefix", prefix, "Text put before the subject of every mail", "TEXT");
    auto* senderOption = option(
        "--sender", sender, "Send from this address of your site; the visitor's address becomes Reply-To", "ADDRESS");
    auto* honeypotOption =
        app.add_flag("--honeypot")->description("Add a field people never see; a post that fills it sends nothing");
    auto* maxPerHourOption = option("--max-per-hour", maxPerHour,
                                    "At most N mails per visitor address in any hour (0: no limit)", "N");
    auto* maxPerHourAllOption = option("--max-per-hour-all", maxPerHourAll,
                                       "At most N mails from all visitors together in any hour (0: no limit)", "N");
    auto* trustedProxyOption = option("--trusted-proxy", trustedProxies,
                                      "A reverse proxy in front of the web server, whose X-Forwarded-For names the "
                                      "visitor (repeatable)",
                                      "ADDRESS");
    auto* thankYouOption = option("--thank-you-url", thankYouUrl,
                                  "After a sent mail, send the visitor to this http:// or https:// page", "URL");
    auto* hideOption =
        app.add_flag("--hide-recipient")->description("Do not show the recipient's address on the success page");
    auto* noHostLookupOption = app.add_flag("--no-host-lookup")
                                   ->description("Give the visitor's address in the mail's Host line without "
                                                 "looking up its host name, so that no post waits for the name server");
    auto* smtpHostOption = option("--smtp-host", smtpHost, "Send through this mail server instead of PHP's mail()",
                                  "HOST");
    auto* smtpPortOption = option("--smtp-port", smtpPort,
                                  "The mail server's port (0: 587 for starttls, 465 for tls, 25 for none)", "N");
    auto* smtpSecurityOption = option("--smtp-security", smtpSecurity,
                                      "starttls (the default), tls, or none (plain, readable)", "MODE");
    auto* smtpUserOption = option("--smtp-user", smtpUser, "Log in to the mail server as this user", "USER");
    auto* smtpPasswordOption = option("--smtp-password", smtpPassword, "The mail server's password, kept in the script",
                                      "PASSWORD");
    auto* smtpPasswordFileOption = option("--smtp-password-file", smtpPasswordFile,
                                          "Or read the password at each post from this file on the web server", "PATH")
                                       ->excludes(smtpPasswordOption);
    auto* smtpCaFileOption = option("--smtp-ca-file", smtpCaFile,
                                    "Trust the mail server's certificate by this CA file on the web server", "PATH");
    auto* keepCopiesOption = option("--keep-copies", keepCopies,
                                    "Keep a copy of every sent message in this folder on the web server", "FOLDER");
    auto* keepCopiesLimitOption = option("--keep-copies-limit-mb", keepCopiesLimitMb,
                                         "The kept copies may take this many megabytes together (default: 200)", "MB");
    auto* smtpTimeLimitOption = option("--smtp-time-limit", smtpTimeLimit,
                                       "The whole mail server session within this many seconds of the post "
                                       "(default: 50)",
                                       "SECONDS");
    auto* dkimDomainOption = option("--dkim-domain", dkimDomain, "Sign every mail with DKIM as this domain", "DOMAIN");
    auto* dkimSelectorOption = option("--dkim-selector", dkimSelector, "The DKIM selector of the key", "SELECTOR");
    auto* dkimKeyFileOption = option("--dkim-key-file", dkimKeyFile,
                                     "The DKIM private key (PEM) on the web server, read at each post", "PATH");
    auto* stateStoreOption = option("--state-store", stateStore,
                                    "Keep the limits' counts in this folder (\"folder\", the default) or Redis "
                                    "(redis://HOST[:PORT][/DB], rediss://... for TLS)",
                                    "folder|URL");
    auto* stateStorePasswordFileOption = option("--state-store-password-file", stateStorePasswordFile,
                                                "Read the Redis password at each post from this file on the web server",
                                                "PATH");
    auto* styleOption = option("--markup-style", markupStyle,
                               "classic: the form and pages as always; accessible: today's HTML, for screen "
                               "readers, keyboards and phones",
                               "classic|accessible");
    auto* languageOption = option("--page-language", pageLanguage,
                                  "Language of the script's pages in the accessible style (default: en)", "TAG");
    auto* spamGuardOption =
        app.add_flag("--spam-guard")
            ->description(
                "Send only posts with a signed token and the browser's proof of work; others get their message back to "
                "send again");
    auto* spamGuardSecondsOption = option("--spam-guard-seconds", spamGuardSeconds,
                                          "A token is good this many seconds after it was issued (default: 3)", "N");
    auto* spamGuardWorkOption = option("--spam-guard-work", spamGuardWork,
                                       "The proof of work's leading zero bits (default: 16)", "BITS");
    auto* allowedOriginOption = option("--allowed-origin", allowedOrigins,
                                       "A site whose pages may post to the script (repeatable; default: the "
                                       "script's own host)",
                                       "ORIGIN");
    auto* maxLinksOption = option("--max-links", maxLinks, "At most N links in a message (default: no limit)", "N");

    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        return app.exit(e, out, err);
    }

    try {
        ContactFormSettings settings;
        if (settingsOption->count())
            settings = ReadSettingsFile(settingsPath, settings);
        if (toOption->count()) {
            settings.Mode = RecipientMode::Single;
            settings.SingleAddress = to;
        }
        if (recipientOption->count()) {
            settings.Mode = RecipientMode::List;
            settings.Recipients.clear();
            for (auto& [name, address] : recipients)
                settings.Recipients.push_back({name, address});
            if (auto problem = CheckRecipientNames(settings.Recipients)) {
                err << "--recipient: " << *problem << '\n';
                return ExitRefused;
            }
        }
        if (requireOption->count())
            ApplyRequireList(requireList, settings);
        if (prefixOption->count())
            settings.SubjectPrefix = prefix;
        // As the settings file refuses them; named by the option that gave them.
        for (const auto& [option, text] :
             {std::pair<CLI::Option*, const std::string*>{toOption, &to}, {prefixOption, &prefix}}) {
            if (!option->count())
                continue;
            if (auto problem = CheckConfiguredText(*text)) {
                err << option->get_name() << ": " << *problem << '\n';
                return ExitRefused;
            }
        }
        for (const auto& [name, address] : recipientOption->count() ? recipients : decltype(recipients){}) {
            if (auto problem = CheckConfiguredText(address)) {
                err << "--recipient: the address of \"" << name << "\" " << *problem << '\n';
                return ExitRefused;
            }
        }

        std::optional<std::string> problem;
        auto refuse = [&err](const char* option, const std::string& text) {
            err << option << ": " << text << '\n';
            return ExitRefused;
        };
        // A whole-number option, when given, into its setting; its refusal's
        // exit code when the value is no number or its check refuses it.
        using NumberCheck = std::optional<std::string> (*)(long long);
        auto takeNumber = [&refuse](CLI::Option* option, const std::string& text, NumberCheck check,
                                    int& target) -> std::optional<int> {
            if (!option->count())
                return std::nullopt;
            const auto number = WholeNumber(text);
            const std::string name = option->get_name();
            if (!number)
                return refuse(name.c_str(), "must be a whole number, not " + QuoteForMessage(text));
            if (const auto problem = check(*number))
                return refuse(name.c_str(), *problem + ", not " + text);
            target = static_cast<int>(*number);
            return std::nullopt;
        };
        if (senderOption->count()) {
            if ((problem = CheckSenderAddress(sender)))
                return refuse("--sender", *problem);
            settings.SenderAddress = sender;
        }
        if (honeypotOption->count())
            settings.Honeypot = true;
        for (const auto& [option, text, target] :
             {std::tuple{maxPerHourOption, &maxPerHour, &settings.MaxPerHour},
              std::tuple{maxPerHourAllOption, &maxPerHourAll, &settings.MaxPerHourAll}}) {
            if (const auto refused = takeNumber(option, *text, &CheckMaxPerHour, *target))
                return *refused;
        }
        if (trustedProxyOption->count()) {
            for (const auto& proxy : trustedProxies) {
                if ((problem = CheckTrustedProxy(proxy)))
                    return refuse("--trusted-proxy", *problem);
            }
            settings.TrustedProxies = trustedProxies;
        }
        if (thankYouOption->count()) {
            if ((problem = CheckThankYouUrl(thankYouUrl)))
                return refuse("--thank-you-url", *problem);
            settings.ThankYouUrl = thankYouUrl;
        }
        if (hideOption->count())
            settings.HideRecipient = true;
        if (noHostLookupOption->count())
            settings.HostLookup = false;

        for (const auto& [option, value, target] :
             {std::tuple<CLI::Option*, const std::string*, std::string*>{smtpUserOption, &smtpUser, &settings.SmtpUser},
              {smtpPasswordOption, &smtpPassword, &settings.SmtpPassword},
              {smtpPasswordFileOption, &smtpPasswordFile, &settings.SmtpPasswordFile},
              {smtpCaFileOption, &smtpCaFile, &settings.SmtpCaFile},
              {keepCopiesOption, &keepCopies, &settings.KeepCopies}}) {
            if (!option->count())
                continue;
            if ((problem = CheckSmtpText(*value)))
                return refuse(option->get_name().c_str(),
                              option == smtpPasswordOption ? problem->substr(0, problem->find(':')) : *problem);
            *target = *value;
        }
        // The one given on the command line wins over the file's.
        if (smtpPasswordOption->count())
            settings.SmtpPasswordFile.clear();
        if (smtpPasswordFileOption->count())
            settings.SmtpPassword.clear();
        if (smtpHostOption->count()) {
            if ((problem = CheckSmtpHost(smtpHost)))
                return refuse("--smtp-host", *problem);
            settings.SmtpHost = smtpHost;
        }
        if (smtpPortOption->count()) {
            const auto port = WholeNumber(smtpPort);
            if (!port)
                return refuse("--smtp-port", "must be a whole number, not " + QuoteForMessage(smtpPort));
            if ((problem = CheckSmtpPort(*port)))
                return refuse("--smtp-port", *problem + ", not " + smtpPort);
            settings.SmtpPort = static_cast<int>(*port);
        }
        if (smtpSecurityOption->count()) {
            const auto mode = SmtpSecurityFromName(smtpSecurity);
            if (!mode)
                return refuse("--smtp-security", "must be starttls, tls or none, not " + QuoteForMessage(smtpSecurity));
            settings.Security = *mode;
        }
        for (const auto& [option, value, target] : {std::tuple<CLI::Option*, const std::string*, std::string*>{
                                                        dkimDomainOption, &dkimDomain, &settings.DkimDomain},
                                                    {dkimSelectorOption, &dkimSelector, &settings.DkimSelector},
                                                    {dkimKeyFileOption, &dkimKeyFile, &settings.DkimKeyFile}}) {
            if (option->count())
                *target = *value;
        }
        if ((problem = CheckDkimValues(settings))) {
            // Named as the options are, whether the value came from them or from the file.
            for (const auto& [key, name] : {std::pair<std::string, std::string>{"\"dkimDomain\"", "--dkim-domain"},
                                            {"\"dkimSelector\"", "--dkim-selector"},
                                            {"\"dkimKeyFile\"", "--dkim-key-file"}})
                for (auto at = problem->find(key); at != std::string::npos; at = problem->find(key))
                    problem->replace(at, key.size(), name);
            err << *problem << '\n';
            return ExitRefused;
        }
        if (stateStoreOption->count()) {
            if ((problem = CheckStateStore(stateStore)))
                return refuse("--state-store", *problem);
            settings.StateStore = stateStore;
        }
        if (stateStorePasswordFileOption->count())
            settings.StateStorePasswordFile = stateStorePasswordFile;
        if (stateStoreOption->count() || stateStorePasswordFileOption->count()) {
            if ((problem = CheckStateStoreValues(settings)))
                return refuse(stateStorePasswordFileOption->count() ? "--state-store-password-file" : "--state-store",
                              *problem);
        }
        if (styleOption->count()) {
            const auto style = MarkupStyleNamed(markupStyle);
            if (!style)
                return refuse("--markup-style", "must be classic or accessible, not " + QuoteForMessage(markupStyle));
            settings.Style = *style;
        }
        if (languageOption->count()) {
            if ((problem = CheckPageLanguage(pageLanguage)))
                return refuse("--page-language", *problem);
            settings.PageLanguage = pageLanguage;
        }
        if (spamGuardOption->count())
            settings.SpamGuard = true;
        for (const auto& [option, text, check, target] :
             {std::tuple{spamGuardSecondsOption, &spamGuardSeconds, &CheckSpamGuardSeconds, &settings.SpamGuardSeconds},
              std::tuple{spamGuardWorkOption, &spamGuardWork, &CheckSpamGuardWork, &settings.SpamGuardWork},
              std::tuple{maxLinksOption, &maxLinks, &CheckMaxLinks, &settings.MaxLinks},
              std::tuple{smtpTimeLimitOption, &smtpTimeLimit, &CheckSmtpTimeLimit, &settings.SmtpTimeLimit},
              std::tuple{keepCopiesLimitOption, &keepCopiesLimitMb, &CheckKeepCopiesLimit,
                         &settings.KeepCopiesLimitMb}}) {
            if (const auto refused = takeNumber(option, *text, check, *target))
                return *refused;
        }
        if (allowedOriginOption->count()) {
            for (const auto& origin : allowedOrigins) {
                if ((problem = CheckAllowedOrigin(origin)))
                    return refuse("--allowed-origin", *problem);
            }
            settings.AllowedOrigins = allowedOrigins;
        }
        settings.ScriptPath = scriptPath;

        if (auto refusal = CheckBuildSettings(settings)) {
            err << *refusal << '\n';
            return ExitRefused;
        }
        if (markupOption->count() && platform::absolutePath(markupPath) == platform::absolutePath(scriptPath)) {
            err << "--markup and --script name the same file \"" << platform::absolutePath(scriptPath) << "\"\n";
            return ExitRefused;
        }

        const LineList markup = BuildContactFormMarkup(settings);
        sitekit::text::writeLineList(BuildMailHandlerScript(settings), scriptPath, FileModeFor(settings));
        if (markupOption->count())
            sitekit::text::writeLineList(markup, markupPath);
        else
            out << sitekit::text::joinLines(markup) << std::flush;
    } catch (const platform::Error& e) {
        err << e.what() << '\n';
        return ExitRefused;
    }
    return 0;
}

} // namespace contactform::cli
