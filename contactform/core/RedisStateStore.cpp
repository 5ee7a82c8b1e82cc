// SPDX-License-Identifier: MIT
// The state store's address, its checks, and the script's Redis block. The
// limits keep, per key, a sorted set of the times of the mails of the last
// hour, as the folder keeps its lists of times: one set per visitor and one
// for all visitors together, each expiring an hour after its newest time,
// so Redis holds no more than the folder would and never grows without
// bound. One Lua script checks and takes a place in both sets at once, so
// that posts at the same time on any number of web servers never pass the
// check together; it takes its time from Redis, so the web servers' clocks
// need not agree.

#include "RedisStateStore.h"

#include "PhpLibrary.h"

#include "contactform/core/PhpLibraryText.h"

#include "text/TextTemplate.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <regex>

namespace contactform {

namespace {

std::optional<long long> Digits(const std::string& text)
{
    long long value = 0;
    const auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || text.size() > 10 || at != text.data() + text.size() || error != std::errc())
        return std::nullopt;
    return value;
}

constexpr char AddressForm[] =
    "must be \"folder\" or a Redis address such as redis://127.0.0.1:6379/0 or rediss://redis.example.com "
    "(redis://[USER@]HOST[:PORT][/DATABASE])";

// The address's parts, or why it is none.
std::optional<StateStoreAddress> Parse(const std::string& store, std::string* problem)
{
    auto fail = [&](const std::string& why) -> std::optional<StateStoreAddress> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    if (auto text = CheckConfiguredText(store))
        return fail(*text);
    StateStoreAddress address;
    std::string rest;
    if (store.starts_with("redis://")) {
        rest = store.substr(8);
    } else if (store.starts_with("rediss://")) {
        address.Tls = true;
        rest = store.substr(9);
    } else {
        return fail(std::string(AddressForm) + "; not \"" + CutForMessage(store) + "\"");
    }
    if (rest.find_first_of("?#") != std::string::npos)
        return fail("must not hold a query (?) or a fragment (#): \"" + CutForMessage(store) + "\"");
    const std::string::size_type slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    if (slash != std::string::npos) {
        const std::string database = rest.substr(slash + 1);
        const auto number = Digits(database);
        if (!database.empty() && (!number || *number < 0 || *number > 2147483647))
            return fail("must name the database by its number (0, 1, …) after the \"/\"; not \""
                        + CutForMessage(database) + "\"");
        address.Database = database.empty() ? 0 : static_cast<int>(*number);
    }
    if (const auto at = authority.rfind('@'); at != std::string::npos) {
        const std::string user = authority.substr(0, at);
        if (user.find(':') != std::string::npos)
            return fail("must not hold the password: it belongs in the password file (\"stateStorePasswordFile\")");
        static const std::regex userName(R"([A-Za-z0-9._~-]{1,128})");
        if (!std::regex_match(user, userName))
            return fail("must name the Redis user with letters, digits and . _ ~ - only; not \"" + CutForMessage(user)
                        + "\"");
        address.User = user;
        authority.erase(0, at + 1);
    }
    std::string port;
    if (authority.starts_with("[")) {
        const auto close = authority.find(']');
        if (close == std::string::npos)
            return fail("has an IPv6 address without its closing \"]\"");
        address.Host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':')
                return fail("must have a port after \"]:\"; not \"" + CutForMessage(authority) + "\"");
            port = authority.substr(close + 2);
            if (port.empty())
                return fail("has a \":\" without a port");
        }
        static const std::regex ipv6(R"([0-9A-Fa-f:.]{2,45})");
        if (!std::regex_match(address.Host, ipv6))
            return fail("must hold an IPv6 address between \"[\" and \"]\"; not \"" + CutForMessage(address.Host)
                        + "\"");
    } else {
        const auto colon = authority.find(':');
        address.Host = authority.substr(0, colon);
        if (colon != std::string::npos) {
            port = authority.substr(colon + 1);
            if (port.empty())
                return fail("has a \":\" without a port");
        }
        static const std::regex name(R"([a-zA-Z0-9]([a-zA-Z0-9.-]*[a-zA-Z0-9])?)");
        if (address.Host.empty())
            return fail("must name the Redis host, as in redis://127.0.0.1:6379");
        if (address.Host.size() > 253 || !std::regex_match(address.Host, name))
            return fail("must name the host by a name such as redis.example.com or an address; not \""
                        + CutForMessage(address.Host) + "\"");
    }
    if (!port.empty()) {
        const auto number = Digits(port);
        if (!number || *number < 1 || *number > 65535)
            return fail("must have a port from 1 to 65535; not \"" + CutForMessage(port) + "\"");
        address.Port = static_cast<int>(*number);
    }
    return address;
}

} // namespace

std::optional<std::string> CheckStateStore(const std::string& store)
{
    if (store == StateStoreFolder)
        return std::nullopt;
    std::string problem;
    if (Parse(store, &problem))
        return std::nullopt;
    return problem;
}

std::optional<StateStoreAddress> ParseStateStore(const std::string& store)
{
    if (store == StateStoreFolder)
        return std::nullopt;
    return Parse(store, nullptr);
}

bool UsesRedisStateStore(const ContactFormSettings& settings)
{
    return ParseStateStore(settings.StateStore).has_value();
}

std::optional<std::string> CheckStateStoreValues(const ContactFormSettings& settings)
{
    if (auto problem = CheckStateStore(settings.StateStore))
        return "\"stateStore\" " + *problem;
    const std::string& file = settings.StateStorePasswordFile;
    if (auto problem = CheckSmtpText(file))
        return "\"stateStorePasswordFile\" " + *problem;
    // The script opens it as a plain file, never through one of PHP's wrappers.
    static const std::regex wrapper(R"([A-Za-z][A-Za-z0-9+.-]*:.*)");
    if (std::regex_match(file, wrapper))
        return "\"stateStorePasswordFile\" must be a path on the web server such as /etc/contactform/redis-password, "
               "not an address: \""
            + CutForMessage(file) + "\"";
    const auto address = ParseStateStore(settings.StateStore);
    if (address && !address->User.empty() && file.empty())
        return "\"stateStore\" names the Redis user \"" + address->User
            + "\", who logs in with a password: give \"stateStorePasswordFile\" too";
    return std::nullopt;
}

} // namespace contactform

namespace contactform::detail {

namespace {

// The window's "Test the store": what the script does at a post, with a
// visitor of its own whose place is given back at once, and a token that
// expires in seconds, so the test leaves no count behind.
constexpr std::string_view StoreTestTemplate = R"~(
ini_set('error_log', '/dev/null');
function store_test_failed($problem)
{
    echo "FAILED $problem\n";
    exit(1);
}
$redis = redis_state_connect();
if (is_string($redis))
    store_test_failed($redis);
echo "- connected to " . $redis_state['where'] . (redis_state_settings()['passwordFile'] != "" ? ", logged in" : "") . "\n";
if (redis_state_take_place("store-test", 1000000, 0) !== false)
    store_test_failed($redis_state['logged'] ?? "the limits' script gave no answer");
redis_state_give_back();
if (isset($redis_state['logged']))
    store_test_failed($redis_state['logged']);
echo "- the limits' script ran and gave its place back\n";
if (redis_state_use_token("store-test-" . bin2hex(random_bytes(8)), 5) !== true)
    store_test_failed($redis_state['logged'] ?? "a new token was taken for a used one");
echo "- a token was kept\n";
echo "OK\n";
)~";

// 64-bit FNV-1a: short, and the same on every build.
std::uint64_t Fnv1a(std::string_view text, std::uint64_t hash = 14695981039346656037ull)
{
    for (unsigned char c : text)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

} // namespace

constexpr std::string_view RedisLimitSendTemplateText = R"~(
⟦Keyword⟧ (!($limited = redis_state_take_place(visitor_address(array(⟦Proxies⟧)), ⟦PerVisitor⟧, ⟦All⟧))) {
⟦Send⟧
  if (!$sent)
    redis_state_give_back();
}
)~";
const std::string_view RedisLimitSendTemplate = RedisLimitSendTemplateText;

std::string StateKeyPrefix(const ContactFormSettings& s)
{
    // Each field with its length before it, so that no two settings give one text.
    std::string identity;
    auto add = [&identity](std::string_view field) {
        identity += std::to_string(field.size()) + ":";
        identity += field;
    };
    add(s.Mode == RecipientMode::List ? "list" : "single");
    add(s.SingleAddress);
    for (const auto& entry : s.Recipients) {
        add(entry.Name);
        add(entry.Address);
    }
    add(std::string{char('0' + s.ValidateName), char('0' + s.ValidateEmail), char('0' + s.ValidateSubject),
                    char('0' + s.ValidateMessage), char('0' + s.Honeypot)});
    for (const std::string* text :
         {&s.SubjectPrefix, &s.SenderAddress, &s.ThankYouUrl, &s.SmtpHost, &s.SmtpUser, &s.KeepCopies, &s.StateStore})
        add(*text);
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Fnv1a(identity)));
    return std::string("contactform:") + hex + ":";
}

void AddRedisStateStoreFunctions(LineList& lines, const ContactFormSettings& settings, const PhpLibrary& library)
{
    if (UsesRedisStateStore(settings))
        library.append(lines, php::RedisState);
}

} // namespace contactform::detail

namespace contactform {

LineList BuildStateStoreTestScript(const ContactFormSettings& settings)
{
    LineList lines = {"<?php"};
    detail::AddRedisStateStoreFunctions(lines, settings, detail::PhpLibrary(settings));
    sitekit::text::appendTemplate(lines, detail::StoreTestTemplate);
    return lines;
}

} // namespace contactform
