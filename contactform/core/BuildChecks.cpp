// SPDX-License-Identifier: MIT
#include "ContactForm.h"

#include "platform/Paths.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace contactform {

// Decides whether the settings of a contact form can be built from, and words the refusal when
// they cannot. Checks return nullopt for a value they accept and otherwise a text, often a
// fragment such as "must be ..." that needs a key put before it, as CheckSmtpValues does. Refused
// values are shown through QuoteForMessage and CutForMessage, so that a message stays short. The
// checks keep no state between calls and stop at the first problem, so the order of the tests
// decides which refusal is seen. Other functions map enum values to names and back, or derive a
// value such as the port.
std::optional<std::string> CheckBuildSettings(const ContactFormSettings& settings)
{
    // An empty recipient list matters in list mode alone; in single mode the list may stay empty.
    if (settings.Mode == RecipientMode::List && settings.Recipients.empty())
        return EmptyRecipientListRefusal;
    if (!settings.ValidateName && !settings.ValidateEmail && !settings.ValidateSubject && !settings.ValidateMessage)
        return NoValidationRefusal;
    if (!settings.SmtpHost.empty() && settings.SenderAddress.empty())
        return SmtpWithoutSenderRefusal;
    return std::nullopt;
}

namespace {

// Takes the byte as unsigned: as a signed char, every byte of a multi-byte UTF-8 character would
// be negative and count as a control character.
bool IsControl(unsigned char c)
{
    return c < 0x20 || c == 0x7f;
}

bool HasControl(const std::string& text)
{
    for (unsigned char c : text)
        if (IsControl(c))
            return true;
    return false;
}

// Walks the text one character at a time: the lead byte gives the length, the following bytes give
// the code point, and the code point is then checked against the ranges UTF-8 allows. Empty text
// passes.
bool IsUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Length 0 marks a byte that cannot start a character: a stray continuation byte (0x80 to
        // 0xbf) or 0xf8 and above.
        size_t length = c < 0x80 ? 1 : (c & 0xe0) == 0xc0 ? 2 : (c & 0xf0) == 0xe0 ? 3 : (c & 0xf8) == 0xf0 ? 4 : 0;
        // The length test must come before the inner loop, which reads text[i + k] without a bound
        // of its own. The lead bytes 0xc0 and 0xc1 could only encode ASCII in two bytes, so they
        // are refused here.
        if (length == 0 || i + length > text.size() || (length == 2 && c < 0xc2))
            return false;
        // The shift leaves just the payload bits of the lead byte: 0x1f for two bytes, 0x0f for
        // three, 0x07 for four. For "ü" (0xc3 0xbc) this gives 3, and the loop makes it 3 << 6 |
        // 0x3c = 0xfc.
        uint32_t code = length == 1 ? c : c & (0x7f >> length);
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3f);
        }
        // Refuses a code point written in more bytes than it needs, one above 0x10ffff, and the
        // surrogates. For example, 0xed 0xa0 0x80 has well-formed bytes but decodes to 0xd800.
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10ffff))
            || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += length;
    }
    return true;
}

} // namespace

// The stricter mode depends on the password itself being in the settings; a password file alone
// contributes a path, not the secret, and leaves the mode at Document.
platform::WriteMode FileModeFor(const ContactFormSettings& settings)
{
    return settings.SmtpPassword.empty() ? platform::WriteMode::Document : platform::WriteMode::Secret;
}

std::string QuoteForMessage(std::string_view text)
{
    std::string shown = "\"";
    // The text is cut before it is escaped, so the limit counts characters of the value and an
    // escape such as \x1B is never split. The quoted result can therefore be longer than the
    // limit.
    for (unsigned char c : CutForMessage(text)) {
        switch (c) {
        case '\n':
            shown += "\\n";
            break;
        case '\r':
            shown += "\\r";
            break;
        case '\t':
            shown += "\\t";
            break;
        default:
            if (IsControl(c)) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
                shown += escaped;
            } else {
                shown += static_cast<char>(c);
            }
        }
    }
    return shown + "\"";
}

namespace {

// A value as a message shows it.
std::string Shown(const std::string& text)
{
    return QuoteForMessage(text);
}

// Compares the name with the first "others" entries only, leaving out the entry at index itself.
// With others at 0 just the form of the name is checked.
std::optional<std::string> CheckNameAgainst(const std::vector<RecipientEntry>& list, size_t index,
                                            const std::string& name, size_t others)
{
    const std::string entry = "The name of recipient " + std::to_string(index + 1);
    // Comes first, and leaves the name out of its text, so that the messages below never show
    // bytes that are not UTF-8.
    if (!IsUtf8(name))
        return entry + " is not UTF-8 text.";
    if (HasControl(name))
        return entry + ", " + Shown(name)
            + ", holds a control character (a line break, a tab or the like). A name must be one line of text.";
    for (size_t other = 0; other < others; ++other) {
        if (other != index && list[other].Name == name)
            return entry + ", " + Shown(name) + ", is also the name of recipient " + std::to_string(other + 1)
                + ". Each recipient needs a name of its own, or the visitor's choice cannot tell them apart.";
    }
    return std::nullopt;
}

} // namespace

// The ellipsis counts as one of the longest characters. With longest 3, "abc" is returned whole,
// while "abcd" sets kept to 2 at the third character and becomes "ab…" at the fourth. Needs
// longest to be at least 1, as kept is set only when the count reaches it.
std::string CutForMessage(std::string_view text, std::size_t longest)
{
    std::size_t characters = 0;
    std::size_t kept = text.size(); // bytes of the first longest - 1 characters
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xc0) == 0x80)
            continue; // a continuation byte belongs to the character before it
        if (++characters == longest)
            kept = i;
        else if (characters > longest)
            return std::string(text.substr(0, kept)) + "\u2026";
    }
    return std::string(text);
}

// The name is passed apart from the list, so a new name for the entry at index can be tried before
// it is stored; the entry's present name is not compared.
std::optional<std::string> CheckRecipientName(const std::vector<RecipientEntry>& list, size_t index,
                                              const std::string& name)
{
    return CheckNameAgainst(list, index, name, list.size());
}

std::optional<std::string> CheckRecipientNames(const std::vector<RecipientEntry>& list)
{
    // The first entry of each name, so that a long list is checked in one pass.
    std::unordered_map<std::string_view, size_t> first;
    // The keys are views into the names in list, which must stay unchanged while the map is in
    // use.
    first.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        if (auto problem = CheckNameAgainst(list, i, list[i].Name, 0))
            return problem;
        // For the names A, B, A the third insert fails with at->second 0, so one entry is compared
        // and the message says that recipient 3 has the name of recipient 1. The form of the name
        // has already passed, so this call can only report the duplicate.
        if (auto [at, added] = first.try_emplace(list[i].Name, i); !added) // names the first of them
            return CheckNameAgainst(list, i, list[i].Name, at->second + 1);
    }
    return std::nullopt;
}

// The generated script lets into a header only what this also accepts.
std::optional<std::string> CheckSenderAddress(const std::string& address)
{
    static const std::regex plainAddress(
        R"(([\w!#$%&'*+/=?^`{|}~-]+)(\.[\w!#$%&'*+/=?^`{|}~-]+)*)"
        R"(@[a-zA-Z0-9]([a-zA-Z0-9-]*[a-zA-Z0-9])?(\.[a-zA-Z0-9]([a-zA-Z0-9-]*[a-zA-Z0-9])?)*)");
    // An empty address means that no sender is set and is accepted; CheckBuildSettings refuses it
    // where an SMTP host needs one. The size is tested first, which keeps the regex from running
    // on very long text.
    if (address.empty() || (address.size() <= 254 && std::regex_match(address, plainAddress)))
        return std::nullopt;
    return "must be one plain address such as forms@example.com, on the web site's own domain; not " + Shown(address);
}

std::optional<std::string> CheckThankYouUrl(const std::string& url)
{
    if (url.empty())
        return std::nullopt;
    const auto host = url.find("://");
    const bool plain = IsUtf8(url) && !HasControl(url) && url.find(' ') == std::string::npos;
    if (!platform::isWebAddress(url) || !plain || host == std::string::npos || url.size() <= host + 3
        || url[host + 3] == '/')
        return "must be an http:// or https:// address such as https://example.com/thanks.html; not " + Shown(url);
    // size() counts bytes, so the limit is reached sooner with characters outside ASCII.
    if (url.size() > ThankYouUrlLimit)
        return "must be at most 2,000 characters long (characters outside ASCII count two to four); this one has "
            + std::to_string(url.size());
    return std::nullopt;
}

std::optional<std::string> CheckTrustedProxy(const std::string& address)
{
    unsigned char bytes[sizeof(in6_addr)];
    if (inet_pton(AF_INET, address.c_str(), bytes) == 1 || inet_pton(AF_INET6, address.c_str(), bytes) == 1)
        return std::nullopt;
    return "must be an IPv4 or IPv6 address such as 203.0.113.7 or 2001:db8::7; not " + Shown(address);
}

// CheckSmtpValues cuts this text at its first colon to keep a password out of the message. Any
// wording that shows the value must therefore have a colon before the value, and none that shows
// it earlier.
std::optional<std::string> CheckConfiguredText(const std::string& text)
{
    if (!IsUtf8(text))
        return "is not UTF-8 text";
    if (HasControl(text))
        return "holds a control character (a line break, a tab or the like): " + Shown(text);
    return std::nullopt;
}

std::optional<std::string> CheckConfiguredTexts(const ContactFormSettings& settings)
{
    if (auto problem = CheckConfiguredText(settings.SingleAddress))
        return "\"singleAddress\" " + *problem;
    // The index counts from 0, as a position in the JSON array does, whereas the messages about
    // recipient names count from 1.
    for (size_t i = 0; i < settings.Recipients.size(); ++i) {
        if (auto problem = CheckConfiguredText(settings.Recipients[i].Address))
            return "\"recipients[" + std::to_string(i) + "].address\" " + *problem;
    }
    if (auto problem = CheckConfiguredText(settings.SubjectPrefix))
        return "\"subjectPrefix\" " + *problem;
    return std::nullopt;
}

std::optional<std::string> CheckSmtpTimeLimit(long long seconds)
{
    if (seconds < 1 || seconds > 600)
        return "must be 1 to 600 seconds (web servers give up on a page after about 60)";
    return std::nullopt;
}

std::optional<std::string> CheckKeepCopiesLimit(long long megabytes)
{
    if (megabytes < 1 || megabytes > 1048576)
        return "must be 1 to 1048576 megabytes";
    return std::nullopt;
}

// Takes a long long so that a number beyond int, such as 2147483648, is refused here instead of
// wrapping when it is stored in an int.
std::optional<std::string> CheckMaxPerHour(long long limit)
{
    if (limit < 0)
        return "must be 0 (no limit) or more";
    if (limit > INT_MAX)
        return "must be at most " + std::to_string(INT_MAX);
    return std::nullopt;
}

std::optional<std::string> CheckSmtpValues(const ContactFormSettings& settings)
{
    if (auto problem = CheckSmtpHost(settings.SmtpHost))
        return "\"smtpHost\" " + *problem;
    if (auto problem = CheckSmtpPort(settings.SmtpPort))
        return "\"smtpPort\" " + *problem + ", not " + std::to_string(settings.SmtpPort);
    // The loop holds pointers so that the password can be recognised below by its address.
    // Comparing texts would also match another setting that happens to hold the same words.
    for (const auto& [key, value] : {std::pair<const char*, const std::string*>{"smtpUser", &settings.SmtpUser},
                                     {"smtpPassword", &settings.SmtpPassword},
                                     {"smtpPasswordFile", &settings.SmtpPasswordFile},
                                     {"smtpCaFile", &settings.SmtpCaFile},
                                     {"keepCopies", &settings.KeepCopies}}) {
        // For a password the problem is kept up to its first colon, which drops the quoted value.
        // The refusal for text that is not UTF-8 has no colon, so find gives npos and the text
        // stays whole.
        if (auto problem = CheckSmtpText(*value))
            // A password is never shown, not even in part.
            return std::string("\"") + key + "\" "
                + (value == &settings.SmtpPassword ? problem->substr(0, problem->find(':')) : *problem);
    }
    if (!settings.SmtpPassword.empty() && !settings.SmtpPasswordFile.empty())
        return SmtpPasswordTwiceRefusal;
    return std::nullopt;
}

std::optional<std::string> RecipientSharingSenderDomain(const ContactFormSettings& settings)
{
    const auto domainOf = [](const std::string& address) {
        const auto at = address.rfind('@');
        std::string domain = at == std::string::npos ? std::string() : address.substr(at + 1);
        // The lambda takes an unsigned char because std::tolower is undefined for negative values
        // other than EOF.
        std::transform(domain.begin(), domain.end(), domain.begin(), [](unsigned char c) { return std::tolower(c); });
        return domain;
    };
    const std::string sender = domainOf(settings.SenderAddress);
    // Without this, a recipient that has no '@' would match a missing sender, as both give an
    // empty domain.
    if (sender.empty())
        return std::nullopt;
    std::vector<std::string> recipients;
    if (settings.Mode == RecipientMode::Single)
        recipients.push_back(settings.SingleAddress);
    else
        for (const auto& entry : settings.Recipients)
            recipients.push_back(entry.Address);
    for (const auto& recipient : recipients) {
        if (domainOf(recipient) == sender && recipient != settings.SenderAddress)
            return recipient;
    }
    return std::nullopt;
}

std::optional<std::string> CheckDkimValues(const ContactFormSettings& settings)
{
    // DNS labels in ASCII: the domain and the selector name the TXT record
    // <selector>._domainkey.<domain>.
    static const std::regex labels(
        R"([a-zA-Z0-9]([a-zA-Z0-9-]*[a-zA-Z0-9])?(\.[a-zA-Z0-9]([a-zA-Z0-9-]*[a-zA-Z0-9])?)*)");
    for (const auto& [key, value, example] :
         {std::tuple<const char*, const std::string*, const char*>{"dkimDomain", &settings.DkimDomain, "example.com"},
          {"dkimSelector", &settings.DkimSelector, "contact2027"}}) {
        // An empty value means not set and passes here; whether it may be missing is decided by
        // the last check.
        if (!value->empty() && (value->size() > 253 || !std::regex_match(*value, labels)))
            return std::string("\"") + key + "\" must be a name of ASCII letters, digits, '-' and '.' such as "
                + example + "; not " + Shown(*value);
    }
    if (auto problem = CheckSmtpText(settings.DkimKeyFile))
        return "\"dkimKeyFile\" " + *problem;
    // The domain is what makes the other two required. A selector or a key file without a domain
    // is accepted.
    if (!settings.DkimDomain.empty() && (settings.DkimSelector.empty() || settings.DkimKeyFile.empty()))
        return DkimIncompleteRefusal;
    return std::nullopt;
}

std::optional<std::string> CheckSmtpHost(const std::string& host)
{
    // A name or an address, nothing the script's connection address could
    // read as more than a host.
    static const std::regex name(R"([a-zA-Z0-9]([a-zA-Z0-9.-]*[a-zA-Z0-9])?|\[[0-9a-fA-F:.]+\])");
    // Empty means that no SMTP host is set. A colon is allowed only inside square brackets, so
    // [2001:db8::7] passes while mail.example.com:25 is refused and the port has to go into its
    // own setting.
    if (host.empty() || (host.size() <= 253 && std::regex_match(host, name)))
        return std::nullopt;
    return "must be a host name such as mail.example.com; not " + Shown(host);
}

// 0 is a valid value here: EffectiveSmtpPort then chooses the port from the security.
std::optional<std::string> CheckSmtpPort(long long port)
{
    if (port < 0 || port > 65535)
        return "must be from 1 to 65535, or 0 for the usual port of the security";
    return std::nullopt;
}

// The match is exact, so "TLS" gives nullopt. The names must stay the same as those of
// SmtpSecurityName, or a written setting could not be read back.
std::optional<SmtpSecurity> SmtpSecurityFromName(const std::string& name)
{
    if (name == "starttls")
        return SmtpSecurity::StartTls;
    if (name == "tls")
        return SmtpSecurity::Tls;
    if (name == "none")
        return SmtpSecurity::None;
    return std::nullopt;
}

const char* SmtpSecurityName(SmtpSecurity security)
{
    // There is no default label, so a compiler can warn when an enumerator is added without a
    // case. StartTls leaves the switch and shares the final return.
    switch (security) {
    case SmtpSecurity::Tls:
        return "tls";
    case SmtpSecurity::None:
        return "none";
    case SmtpSecurity::StartTls:
        break;
    }
    return "starttls";
}

std::optional<std::string> CheckSmtpText(const std::string& text)
{
    return CheckConfiguredText(text);
}

// A port that is set wins over the security; 0 gives 465 for TLS from the start, 25 for no
// security and 587 for STARTTLS.
int EffectiveSmtpPort(const ContactFormSettings& settings)
{
    if (settings.SmtpPort > 0)
        return settings.SmtpPort;
    switch (settings.Security) {
    case SmtpSecurity::Tls:
        return 465;
    case SmtpSecurity::None:
        return 25;
    case SmtpSecurity::StartTls:
        break;
    }
    return 587;
}

// A language tag as the pages' lang attribute takes it: a language of two
// or three letters, then subtags of letters and digits (de-CH, pt-BR,
// sr-Latn). Anything else would not name a language to a screen reader.
std::optional<std::string> CheckPageLanguage(const std::string& language)
{
    // Plain ranges rather than std::isalpha, whose answer depends on the locale.
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const std::string problem = "must be a language tag such as en, de or pt-BR, not " + Shown(language);
    size_t at = 0;
    while (at < language.size() && isLetter(language[at]))
        ++at;
    // at is now the length of the language part: 2 for "de-CH", but 7 for "english", which is
    // refused, as is empty text with 0.
    if (at < 2 || at > 3)
        return problem;
    while (at < language.size()) {
        // Steps past the hyphen while testing it, so start below is the first character of the
        // subtag. "de_CH" fails here.
        if (language[at++] != '-')
            return problem;
        const size_t start = at;
        while (at < language.size() && (isLetter(language[at]) || isDigit(language[at])))
            ++at;
        // An empty subtag, as in "de-" or "de--CH", leaves at equal to start. A longer one may
        // have at most 8 characters.
        if (at == start || at - start > 8)
            return problem;
    }
    return std::nullopt;
}

std::string MarkupStyleName(MarkupStyle style)
{
    return style == MarkupStyle::Accessible ? "accessible" : "classic";
}

// The counterpart of MarkupStyleName; both must use the same two names for a style to survive
// being written and read again.
std::optional<MarkupStyle> MarkupStyleNamed(const std::string& name)
{
    if (name == "classic")
        return MarkupStyle::Classic;
    if (name == "accessible")
        return MarkupStyle::Accessible;
    return std::nullopt;
}

std::optional<std::string> CheckSpamGuardSeconds(long long seconds)
{
    if (seconds < 0 || seconds > LongestSpamGuardWait)
        return "must be from 0 to " + std::to_string(LongestSpamGuardWait) + " seconds";
    return std::nullopt;
}

std::optional<std::string> CheckSpamGuardWork(long long bits)
{
    if (bits < 0 || bits > LargestSpamGuardWork)
        return "must be from 0 to " + std::to_string(LargestSpamGuardWork) + " bits";
    return std::nullopt;
}

std::optional<std::string> CheckMaxLinks(long long links)
{
    if (links < 0 || links > 10000)
        return "must be from 0 to 10000 links";
    return std::nullopt;
}

std::optional<std::string> CheckAllowedOrigin(const std::string& origin)
{
    // The port may have up to five digits, so its range is still to be checked. Nothing may follow
    // the host and port, which refuses even a closing slash.
    static const std::regex shape(
        R"(^[Hh][Tt][Tt][Pp][Ss]?://([A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*|\[[0-9A-Fa-f:.]+\])(:[0-9]{1,5})?$)");
    const std::string problem =
        "must be an origin such as https://www.example.com (http or https, a host and an optional port, no path), "
        "not \""
        + CutForMessage(origin) + "\"";
    if (!std::regex_match(origin, shape))
        return problem;
    if (const auto colon = origin.rfind(':'); origin.back() != ']' && colon > origin.find("://")) {
        // The shape has limited the port to five digits, so strtol cannot overflow; 0 and 99999
        // match the shape and are refused by the range.
        const long port = std::strtol(origin.c_str() + colon + 1, nullptr, 10);
        if (port < 1 || port > 65535)
            return problem;
    }
    return std::nullopt;
}

} // namespace contactform
