// SPDX-License-Identifier: MIT
#include "SettingsFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <optional>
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
        for (const auto& [key, value] : object.items()) {
            if (std::find_if(known.begin(), known.end(), [&](const char* k) { return key == k; }) == known.end())
                fail("unknown key \"" + CutForMessage(where + key) + "\"");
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

    ContactFormSettings read(const json& root, ContactFormSettings s) const
    {
        if (!root.is_object())
            fail("the settings must be a JSON object");
        expectKeys(root, "", {"mode",          "singleAddress",
                              "recipients",    "validate",
                              "subjectPrefix", "senderAddress",
                              "honeypot",      "maxPerHour",
                              "maxPerHourAll", "trustedProxies",
                              "thankYouUrl",   "hideRecipient",
                              "smtpHost",      "smtpPort",
                              "smtpSecurity",  "smtpUser",
                              "smtpPassword",  "smtpPasswordFile",
                              "smtpCaFile",    "keepCopies",
                              "stateStore",    "stateStorePasswordFile",
                              "markupStyle",   "pageLanguage",
                              "hostLookup"});

        std::string mode;
        text(root, "mode", "mode", mode);
        if (mode == "single")
            s.Mode = RecipientMode::Single;
        else if (mode == "list")
            s.Mode = RecipientMode::List;
        else if (root.contains("mode"))
            fail("\"mode\" must be \"single\" or \"list\", not \"" + CutForMessage(mode) + "\"");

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
        for (const auto& [key, target] :
             {std::pair<const char*, int*>{"maxPerHour", &s.MaxPerHour}, {"maxPerHourAll", &s.MaxPerHourAll}}) {
            if (auto limit = member(root, key, &json::is_number_integer, key, "a whole number")) {
                // Too large for a long long reads as unsigned: refused as too large.
                const long long value = limit->is_number_unsigned() && limit->get<unsigned long long>() > LLONG_MAX
                    ? LLONG_MAX
                    : limit->get<long long>();
                if (auto problem = CheckMaxPerHour(value))
                    fail("\"" + std::string(key) + "\" " + *problem + ", not " + limit->dump());
                *target = static_cast<int>(value);
            }
        }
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
        if (auto port = member(root, "smtpPort", &json::is_number_integer, "smtpPort", "a whole number")) {
            const long long value = port->is_number_unsigned() && port->get<unsigned long long>() > LLONG_MAX
                ? LLONG_MAX
                : port->get<long long>();
            if (auto problem = CheckSmtpPort(value))
                fail("\"smtpPort\" " + *problem + ", not " + port->dump());
            s.SmtpPort = static_cast<int>(value);
        }
        if (auto security = member(root, "smtpSecurity", &json::is_string, "smtpSecurity", "a text")) {
            const auto mode = SmtpSecurityFromName(security->get<std::string>());
            if (!mode)
                fail("\"smtpSecurity\" must be \"starttls\", \"tls\" or \"none\", not " + security->dump());
            s.Security = *mode;
        }
        text(root, "smtpUser", "smtpUser", s.SmtpUser);
        text(root, "smtpPassword", "smtpPassword", s.SmtpPassword);
        text(root, "smtpPasswordFile", "smtpPasswordFile", s.SmtpPasswordFile);
        text(root, "smtpCaFile", "smtpCaFile", s.SmtpCaFile);
        text(root, "keepCopies", "keepCopies", s.KeepCopies);
        if (auto problem = CheckSmtpValues(s))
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
                fail("\"markupStyle\" must be \"classic\" or \"accessible\", not \"" + style + "\"");
            s.Style = *named;
        }
        text(root, "pageLanguage", "pageLanguage", s.PageLanguage);
        if (auto problem = CheckPageLanguage(s.PageLanguage))
            fail("\"pageLanguage\" " + *problem);
        return s;
    }

private:
    std::string path_;
};

} // namespace

ContactFormSettings SettingsFromJson(const std::string& content, const std::string& path,
                                     const ContactFormSettings& base)
{
    const Reader reader(path);
    json root;
    try {
        root = json::parse(content);
    } catch (const json::parse_error& e) {
        // what() starts with the library's own tag in brackets; the rest says
        // where and what.
        std::string detail = e.what();
        if (auto tag = detail.find("] "); detail.starts_with("[") && tag != std::string::npos)
            detail.erase(0, tag + 2);
        reader.fail("not valid JSON: " + CutForMessage(detail));
    }
    return reader.read(root, base);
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
    const ordered root = {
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
        {"keepCopies", s.KeepCopies},
        {"stateStore", s.StateStore},
        {"stateStorePasswordFile", s.StateStorePasswordFile},
        {"markupStyle", MarkupStyleName(s.Style)},
        {"pageLanguage", s.PageLanguage},
    };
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
    platform::services().writeFile(path, SettingsToJson(settings));
}

} // namespace contactform
