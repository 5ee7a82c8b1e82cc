// SPDX-License-Identifier: MIT
#include "SettingsFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <optional>
#include <tuple>
#include <utility>

namespace contactform {

using nlohmann::json;

SettingsFileError::SettingsFileError(const std::string& path, const std::string& problem)
    : platform::Error("Settings file \"" + path + "\": " + problem)
    , path_(path)
    , problem_(problem)
{
}

namespace {

// The length of the text in a text box of the window, which counts UTF-16
// code units: a character beyond the Basic Multilingual Plane (a four-byte
// sequence in UTF-8) takes two.
std::size_t BoxLength(const std::string& text)
{
    std::size_t units = 0;
    for (unsigned char c : text) {
        if ((c & 0xc0) != 0x80)
            ++units;
        if (c >= 0xf0)
            ++units;
    }
    return units;
}

// A value the window could not hold whole is refused, never cut.
std::optional<std::string> LengthProblem(const std::string& name, const std::string& text)
{
    if (BoxLength(text) <= LongestSettingText)
        return std::nullopt;
    return "\"" + name + "\" is longer than the " + std::to_string(LongestSettingText)
        + " characters a text box of the window holds";
}

class Reader {
public:
    explicit Reader(std::string path) : path_(std::move(path)) {}

    [[noreturn]] void fail(const std::string& problem) const { throw SettingsFileError(path_, problem); }

    void expectKeys(const json& object, const std::string& where, std::initializer_list<const char*> known) const
    {
        for (const auto& item : object.items()) {
            const std::string& key = item.key(); // a variable of its own: clang cannot capture a binding
            if (std::find_if(known.begin(), known.end(), [&](const char* k) { return key == k; }) == known.end())
                fail("unknown key " + QuoteForMessage(where + key)
                     + ": the file may come from a newer version of the program, which knows it");
        }
    }

    const json* member(const json& object, const char* key, bool (json::*isType)() const noexcept,
                       const std::string& name, const char* kind) const
    {
        auto it = object.find(key);
        if (it == object.end())
            return nullptr;
        if (!((*it).*isType)())
            fail("\"" + name + "\" must be " + kind);
        return &*it;
    }

    void text(const json& object, const char* key, const std::string& name, std::string& target) const
    {
        if (auto value = member(object, key, &json::is_string, name, "a text")) {
            if (auto problem = LengthProblem(name, value->get_ref<const std::string&>()))
                fail(*problem);
            target = value->get<std::string>();
        }
    }

    void flag(const json& object, const char* key, const std::string& name, bool& target) const
    {
        if (auto value = member(object, key, &json::is_boolean, name, "true or false"))
            target = value->get<bool>();
    }

    void number(const json& object, const char* key, std::optional<std::string> (*check)(long long), int& target) const
    {
        if (auto number = member(object, key, &json::is_number_integer, key, "a whole number")) {
            // Too large for a long long reads as unsigned: refused as too large.
            const long long value = number->is_number_unsigned() && number->get<unsigned long long>() > LLONG_MAX
                ? LLONG_MAX
                : number->get<long long>();
            if (auto problem = check(value))
                fail("\"" + std::string(key) + "\" " + *problem + ", not " + number->dump());
            target = static_cast<int>(value);
        }
    }

    ContactFormSettings read(const json& root, ContactFormSettings s) const
    {
        if (!root.is_object())
            fail("the settings must be a JSON object");
        expectKeys(
            root, "",
            {"mode",          "singleAddress",  "recipients",       "validate",          "subjectPrefix",
             "senderAddress", "honeypot",       "maxPerHour",       "maxPerHourAll",     "trustedProxies",
             "thankYouUrl",   "hideRecipient",  "smtpHost",         "smtpPort",          "smtpSecurity",
             "smtpUser",      "smtpPassword",   "smtpPasswordFile", "smtpCaFile",        "keepCopies",
             "markupStyle",   "pageLanguage",   "smtpTimeLimit",    "keepCopiesLimitMb", "dkimDomain",
             "dkimSelector",  "dkimKeyFile",    "hostLookup",       "spamGuard",         "spamGuardSeconds",
             "spamGuardWork", "allowedOrigins", "maxLinks",         "stateStore",        "stateStorePasswordFile"});

        std::string mode;
        text(root, "mode", "mode", mode);
        if (mode == "single")
            s.Mode = RecipientMode::Single;
        else if (mode == "list")
            s.Mode = RecipientMode::List;
        else if (root.contains("mode"))
            fail("\"mode\" must be \"single\" or \"list\", not " + QuoteForMessage(mode));

        text(root, "singleAddress", "singleAddress", s.SingleAddress);
        text(root, "subjectPrefix", "subjectPrefix", s.SubjectPrefix);

        if (auto list = member(root, "recipients", &json::is_array, "recipients", "a list")) {
            s.Recipients.clear();
            for (size_t i = 0; i < list->size(); ++i) {
                const std::string where = "recipients[" + std::to_string(i) + "]";
                const json& entry = (*list)[i];
                if (!entry.is_object() || !entry.contains("name") || !entry.contains("address"))
                    fail("\"" + where + "\" must be an object with \"name\" and \"address\"");
                expectKeys(entry, where + ".", {"name", "address"});
                RecipientEntry recipient;
                text(entry, "name", where + ".name", recipient.Name);
                text(entry, "address", where + ".address", recipient.Address);
                s.Recipients.push_back(std::move(recipient));
            }
            if (auto problem = CheckRecipientNames(s.Recipients))
                fail(*problem);
        }

        if (auto validate = member(root, "validate", &json::is_object, "validate", "an object")) {
            expectKeys(*validate, "validate.", {"name", "email", "subject", "message"});
            flag(*validate, "name", "validate.name", s.ValidateName);
            flag(*validate, "email", "validate.email", s.ValidateEmail);
            flag(*validate, "subject", "validate.subject", s.ValidateSubject);
            flag(*validate, "message", "validate.message", s.ValidateMessage);
        }

        text(root, "senderAddress", "senderAddress", s.SenderAddress);
        if (auto problem = CheckSenderAddress(s.SenderAddress))
            fail("\"senderAddress\" " + *problem);
        flag(root, "honeypot", "honeypot", s.Honeypot);
        number(root, "maxPerHour", &CheckMaxPerHour, s.MaxPerHour);
        number(root, "maxPerHourAll", &CheckMaxPerHour, s.MaxPerHourAll);
        if (auto list = member(root, "trustedProxies", &json::is_array, "trustedProxies", "a list")) {
            s.TrustedProxies.clear();
            for (size_t i = 0; i < list->size(); ++i) {
                const std::string where = "trustedProxies[" + std::to_string(i) + "]";
                if (!(*list)[i].is_string())
                    fail("\"" + where + "\" must be a text");
                s.TrustedProxies.push_back((*list)[i].get<std::string>());
                if (auto problem = CheckTrustedProxy(s.TrustedProxies.back()))
                    fail("\"" + where + "\" " + *problem);
            }
        }
        text(root, "thankYouUrl", "thankYouUrl", s.ThankYouUrl);
        if (auto problem = CheckThankYouUrl(s.ThankYouUrl))
            fail("\"thankYouUrl\" " + *problem);
        flag(root, "hideRecipient", "hideRecipient", s.HideRecipient);
        flag(root, "hostLookup", "hostLookup", s.HostLookup);
        if (auto problem = CheckConfiguredTexts(s))
            fail(*problem);

        text(root, "smtpHost", "smtpHost", s.SmtpHost);
        number(root, "smtpPort", &CheckSmtpPort, s.SmtpPort);
        if (auto security = member(root, "smtpSecurity", &json::is_string, "smtpSecurity", "a text")) {
            const auto mode = SmtpSecurityFromName(security->get<std::string>());
            if (!mode)
                fail("\"smtpSecurity\" must be \"starttls\", \"tls\" or \"none\", not "
                     + QuoteForMessage(security->get<std::string>()));
            s.Security = *mode;
        }
        text(root, "smtpUser", "smtpUser", s.SmtpUser);
        text(root, "smtpPassword", "smtpPassword", s.SmtpPassword);
        text(root, "smtpPasswordFile", "smtpPasswordFile", s.SmtpPasswordFile);
        text(root, "smtpCaFile", "smtpCaFile", s.SmtpCaFile);
        text(root, "keepCopies", "keepCopies", s.KeepCopies);
        number(root, "smtpTimeLimit", &CheckSmtpTimeLimit, s.SmtpTimeLimit);
        number(root, "keepCopiesLimitMb", &CheckKeepCopiesLimit, s.KeepCopiesLimitMb);
        if (auto problem = CheckSmtpValues(s))
            fail(*problem);
        text(root, "dkimDomain", "dkimDomain", s.DkimDomain);
        text(root, "dkimSelector", "dkimSelector", s.DkimSelector);
        text(root, "dkimKeyFile", "dkimKeyFile", s.DkimKeyFile);
        if (auto problem = CheckDkimValues(s))
            fail(*problem);
        text(root, "stateStore", "stateStore", s.StateStore);
        text(root, "stateStorePasswordFile", "stateStorePasswordFile", s.StateStorePasswordFile);
        if (auto problem = CheckStateStoreValues(s))
            fail(*problem);
        if (root.contains("markupStyle")) {
            std::string style;
            text(root, "markupStyle", "markupStyle", style);
            const auto named = MarkupStyleNamed(style);
            if (!named)
                fail("\"markupStyle\" must be \"classic\" or \"accessible\", not " + QuoteForMessage(style));
            s.Style = *named;
        }
        text(root, "pageLanguage", "pageLanguage", s.PageLanguage);
        if (auto problem = CheckPageLanguage(s.PageLanguage))
            fail("\"pageLanguage\" " + *problem);
        readSpamGuard(root, s);
        return s;
    }

    // A whole number of the file, one too large for a long long read as the
    // largest, so that it is refused as too large.
    std::optional<long long> wholeNumber(const json& object, const char* key) const
    {
        auto number = member(object, key, &json::is_number_integer, key, "a whole number");
        if (!number)
            return std::nullopt;
        return number->is_number_unsigned() && number->get<unsigned long long>() > LLONG_MAX ? LLONG_MAX
                                                                                             : number->get<long long>();
    }

    void readSpamGuard(const json& root, ContactFormSettings& s) const
    {
        flag(root, "spamGuard", "spamGuard", s.SpamGuard);
        for (const auto& [key, check, target] :
             {std::tuple{"spamGuardSeconds", &CheckSpamGuardSeconds, &s.SpamGuardSeconds},
              std::tuple{"spamGuardWork", &CheckSpamGuardWork, &s.SpamGuardWork},
              std::tuple{"maxLinks", &CheckMaxLinks, &s.MaxLinks}}) {
            if (const auto value = wholeNumber(root, key)) {
                if (auto problem = check(*value))
                    fail("\"" + std::string(key) + "\" " + *problem + ", not " + std::to_string(*value));
                *target = static_cast<int>(*value);
            }
        }
        if (auto list = member(root, "allowedOrigins", &json::is_array, "allowedOrigins", "a list")) {
            s.AllowedOrigins.clear();
            for (size_t i = 0; i < list->size(); ++i) {
                const std::string where = "allowedOrigins[" + std::to_string(i) + "]";
                if (!(*list)[i].is_string())
                    fail("\"" + where + "\" must be a text");
                s.AllowedOrigins.push_back((*list)[i].get<std::string>());
                if (auto problem = CheckAllowedOrigin(s.AllowedOrigins.back()))
                    fail("\"" + where + "\" " + *problem);
            }
        }
    }

private:
    std::string path_;
};

// The document tree, as the library builds it, but for the place of an error:
// the library reports every error through parse_error with the offset where it
// was found, also those (such as a number too large for a double) whose own
// text does not say where. A workaround: the builder is from the library's
// detail namespace, as its public parse() throws such errors without a place.
class DocumentReader : public nlohmann::detail::json_sax_dom_parser<json> {
public:
    explicit DocumentReader(json& root) : json_sax_dom_parser(root, false) {}

    bool parse_error(std::size_t offset, const std::string& token, const nlohmann::detail::exception& e)
    {
        // The offset is that of the token's end; the place shown is its start.
        offset_ = offset >= token.size() ? offset - token.size() : 0;
        id_ = e.id;
        detail_ = e.what();
        return false;
    }

    // What went wrong and where, as the message shows it.
    std::string problem(const std::string& content) const
    {
        // what() starts with the library's own tag in brackets; the rest says
        // what (and, for a syntax error, where).
        std::string detail = detail_;
        if (auto tag = detail.find("] "); detail.starts_with("[") && tag != std::string::npos)
            detail.erase(0, tag + 2);
        if (id_ >= 200) { // not a syntax error: its text names no place
            const auto start = content.begin() + static_cast<std::ptrdiff_t>(std::min(offset_, content.size()));
            const auto line = std::count(content.begin(), start, '\n') + 1;
            const auto column = start - std::find(std::make_reverse_iterator(start), content.rend(), '\n').base() + 1;
            detail = "value out of range at line " + std::to_string(line) + ", column " + std::to_string(column) + ": "
                + detail;
        }
        return CutForMessage(detail);
    }

private:
    std::size_t offset_ = 0;
    int id_ = 0;
    std::string detail_;
};

} // namespace

ContactFormSettings SettingsFromJson(const std::string& content, const std::string& path,
                                     const ContactFormSettings& base)
{
    const Reader reader(path);
    json root;
    DocumentReader document(root);
    if (!json::sax_parse(content, &document))
        reader.fail("not valid JSON: " + document.problem(content));
    try {
        return reader.read(root, base);
    } catch (const json::exception& e) {
        // The checks above ask for each value's type before reading it; this
        // keeps any case they miss a refusal of the file, never an abort.
        reader.fail(std::string("cannot be read: ") + CutForMessage(e.what()));
    }
}

ContactFormSettings ReadSettingsFile(const std::string& path, const ContactFormSettings& base)
{
    // Far more than any list of recipients needs; a larger file is not settings.
    constexpr std::size_t largestFile = 16 << 20;
    return SettingsFromJson(platform::services().readFile(path, largestFile), platform::absolutePath(path), base);
}

std::string SettingsToJson(const ContactFormSettings& s)
{
    using ordered = nlohmann::ordered_json;
    ordered recipients = ordered::array();
    for (const auto& entry : s.Recipients)
        recipients.push_back({{"name", entry.Name}, {"address", entry.Address}});
    ordered root = {
        {"mode", s.Mode == RecipientMode::List ? "list" : "single"},
        {"singleAddress", s.SingleAddress},
        {"recipients", recipients},
        {"validate",
         {{"name", s.ValidateName},
          {"email", s.ValidateEmail},
          {"subject", s.ValidateSubject},
          {"message", s.ValidateMessage}}},
        {"subjectPrefix", s.SubjectPrefix},
        {"senderAddress", s.SenderAddress},
        {"honeypot", s.Honeypot},
        {"maxPerHour", s.MaxPerHour},
        {"maxPerHourAll", s.MaxPerHourAll},
        {"trustedProxies", s.TrustedProxies},
        {"thankYouUrl", s.ThankYouUrl},
        {"hideRecipient", s.HideRecipient},
        {"hostLookup", s.HostLookup},
        {"smtpHost", s.SmtpHost},
        {"smtpPort", s.SmtpPort},
        {"smtpSecurity", SmtpSecurityName(s.Security)},
        {"smtpUser", s.SmtpUser},
        {"smtpPassword", s.SmtpPassword},
        {"smtpPasswordFile", s.SmtpPasswordFile},
        {"smtpCaFile", s.SmtpCaFile},
        {"smtpTimeLimit", s.SmtpTimeLimit},
        {"keepCopies", s.KeepCopies},
        {"keepCopiesLimitMb", s.KeepCopiesLimitMb},
        {"dkimDomain", s.DkimDomain},
        {"dkimSelector", s.DkimSelector},
        {"dkimKeyFile", s.DkimKeyFile},
        {"stateStore", s.StateStore},
        {"stateStorePasswordFile", s.StateStorePasswordFile},
        {"markupStyle", MarkupStyleName(s.Style)},
        {"pageLanguage", s.PageLanguage},
    };
    // The spam guard's keys only when one of them is set, so that the file
    // of settings without the guard stays as it always was; maxLinks only
    // with a limit.
    const ContactFormSettings start;
    if (s.SpamGuard || s.SpamGuardSeconds != start.SpamGuardSeconds || s.SpamGuardWork != start.SpamGuardWork
        || !s.AllowedOrigins.empty()) {
        root["spamGuard"] = s.SpamGuard;
        root["spamGuardSeconds"] = s.SpamGuardSeconds;
        root["spamGuardWork"] = s.SpamGuardWork;
        root["allowedOrigins"] = s.AllowedOrigins;
    }
    if (s.MaxLinks >= 0)
        root["maxLinks"] = s.MaxLinks;
    return root.dump(2) + "\n";
}

std::optional<std::string> SettingsFileProblem(const ContactFormSettings& settings)
{
    std::string content;
    try {
        content = SettingsToJson(settings);
    } catch (const nlohmann::json::type_error&) {
        return "the settings hold text that is not UTF-8";
    }
    // The reader itself decides, so that nothing it refuses is ever written.
    try {
        SettingsFromJson(content, {});
    } catch (const SettingsFileError& e) {
        return e.problem();
    }
    return std::nullopt;
}

void WriteSettingsFile(const std::string& path, const ContactFormSettings& settings)
{
    if (auto problem = SettingsFileProblem(settings))
        throw SettingsFileError(platform::absolutePath(path), *problem);
    platform::services().writeFile(path, SettingsToJson(settings), FileModeFor(settings));
}

} // namespace contactform
