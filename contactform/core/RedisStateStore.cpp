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

#include "Escaping.h"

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

using sitekit::text::appendTemplate;

namespace {

// The Redis block of the script. Its Lua scripts run by EVALSHA, and by EVAL
// when Redis does not know them yet. The take's KEYS: the visitor's set and
// the set of all; its ARGV: the two limits and the new place's name. A limit
// of 0 leaves its set alone.
constexpr std::string_view RedisStateTemplate = R"~(
// The Redis that holds the state of this form's limits and tokens, shared by all its web servers.
function redis_state_settings()
{
    return array('host' => ⟦Host⟧, 'port' => ⟦Port⟧, 'tls' => ⟦Tls⟧, 'user' => ⟦User⟧, 'database' => ⟦Database⟧,
        'passwordFile' => ⟦PasswordFile⟧, 'prefix' => ⟦Prefix⟧);
}

// The store's test reads the last line logged.
function redis_state_log($text)
{
    global $redis_state;
    $redis_state['logged'] = $text;
    error_log("Contact form " . __FILE__ . ": " . preg_replace('/[\x00-\x1f\x7f]/', ' ', $text));
}

// The password from its file, read at each post: "" or why it cannot be read.
function redis_state_password($path, &$password)
{
    $info = @stat($path);
    if (!$info)
        return "cannot read the password file $path: " . (error_get_last()['message'] ?? "it is not there");
    if (($info['mode'] & 0170000) != 0100000)
        return "the password file $path is not a plain file";
    if ($info['size'] > 4096)
        return "the password file $path is larger than a password (4096 bytes)";
    $text = @file_get_contents($path, false, null, 0, 4097);
    if ($text === false)
        return "cannot read the password file $path: " . (error_get_last()['message'] ?? "unknown error");
    $password = rtrim($text, "\r\n");
    if ($password === "")
        return "the password file $path is empty";
    return "";
}

// Every answer is awaited at most until the deadline, 2 s after the post's first connection.
function redis_state_wait($redis)
{
    global $redis_state;
    $left = $redis_state['deadline'] - microtime(true);
    if ($left <= 0)
        throw new RedisException("the time is up");
    $redis->setOption(Redis::OPT_READ_TIMEOUT, $left);
    $redis->clearLastError();
}

// The connection, logged in and on its database, or why there is none; one
// attempt per post.
function redis_state_connect()
{
    global $redis_state;
    if (!isset($redis_state['redis']))
        $redis_state['redis'] = redis_state_open();
    return $redis_state['redis'];
}

function redis_state_open()
{
    global $redis_state;
    $s = redis_state_settings();
    $where = "Redis at " . ($s['tls'] ? "rediss://" : "redis://") . (strpos($s['host'], ":") !== false ? "[$s[host]]" : $s['host']) . ":$s[port]";
    if (!class_exists('Redis'))
        return "PHP's redis extension (Debian's php-redis) is not loaded";
    $password = null;
    if ($s['passwordFile'] != "" && ($problem = redis_state_password($s['passwordFile'], $password)) != "")
        return $problem;
    $redis_state['deadline'] = microtime(true) + 2.0;
    $redis_state['where'] = $where;
    $step = "cannot connect";
    // PHP's own warnings say more, such as why a certificate was refused.
    $redis_state['warnings'] = array();
    set_error_handler(function ($level, $message) {
        global $redis_state;
        $redis_state['warnings'][] = $message;
        return true;
    });
    try {
        $redis = new Redis();
        $context = $s['tls'] ? array('stream' => array('verify_peer' => true, 'verify_peer_name' => true)) : array();
        if (!$redis->connect(($s['tls'] ? "tls://" : "") . $s['host'], $s['port'], 2.0, null, 0, 2.0, $context))
            return "$where: $step: " . ($redis->getLastError() ?? "no reason given") . redis_state_warnings();
        if ($password !== null) {
            $step = "refused the password" . ($s['user'] != "" ? " of user $s[user]" : "");
            redis_state_wait($redis);
            if (!$redis->auth($s['user'] != "" ? array($s['user'], $password) : $password))
                return "$where: $step: " . ($redis->getLastError() ?? "no reason given");
        }
        if ($s['database'] != 0) {
            $step = "refused database $s[database]";
            redis_state_wait($redis);
            if (!$redis->select($s['database']))
                return "$where: $step: " . ($redis->getLastError() ?? "no reason given");
        }
    } catch (Throwable $e) {
        return redis_state_failure($e, $step);
    } finally {
        restore_error_handler();
    }
    return $redis;
}

function redis_state_warnings()
{
    global $redis_state;
    $warnings = $redis_state['warnings'] ?? array();
    $redis_state['warnings'] = array();
    return $warnings ? " (" . implode("; ", $warnings) . ")" : "";
}

// Why a step failed: past the deadline, the answer that never came.
function redis_state_failure($e, $step)
{
    global $redis_state;
    $late = microtime(true) >= $redis_state['deadline'] - 0.05 ? "no answer within 2 seconds: " : "";
    return $redis_state['where'] . ": $step: " . $late . $e->getMessage() . redis_state_warnings();
}

// One Lua script's answer, or false and $problem.
function redis_state_run($redis, $script, $keys, $args, &$problem)
{
    global $redis_state;
    try {
        redis_state_wait($redis);
        $answer = $redis->evalSha(sha1($script), array_merge($keys, $args), count($keys));
        if ($answer === false && strpos($redis->getLastError() ?? "", "NOSCRIPT") === 0) {
            redis_state_wait($redis);
            $answer = $redis->eval($script, array_merge($keys, $args), count($keys));
        }
        if ($answer === false)
            $problem = $redis_state['where'] . ": " . ($redis->getLastError() ?? "no answer");
        return $answer;
    } catch (Throwable $e) {
        $problem = redis_state_failure($e, "the script failed");
        return false;
    }
}

function redis_state_take_place($visitor, $perVisitor, $all)
{
    global $redis_state;
    $take = <<<'LUA'
local clock = redis.call('TIME')
local now = tonumber(clock[1]) + tonumber(clock[2]) / 1000000
local limits = {tonumber(ARGV[1]), tonumber(ARGV[2])}
local reached = {'visitor', 'all'}
for i = 1, 2 do
    if limits[i] > 0 then
        redis.call('ZREMRANGEBYSCORE', KEYS[i], '-inf', now - 3600)
        if redis.call('ZCARD', KEYS[i]) >= limits[i] then
            return reached[i]
        end
    end
end
for i = 1, 2 do
    if limits[i] > 0 then
        redis.call('ZADD', KEYS[i], now, ARGV[3])
        redis.call('EXPIRE', KEYS[i], 3600)
    end
end
return 'taken'
LUA;
    $redis = redis_state_connect();
    if (is_string($redis)) {
        $problem = $redis;
    } else {
        $prefix = redis_state_settings()['prefix'];
        $keys = array($prefix . "visitor:" . $visitor, $prefix . "all");
        $place = bin2hex(random_bytes(8));
        $answer = redis_state_run($redis, $take, $keys, array($perVisitor, $all, $place), $problem);
        if ($answer === 'taken') {
            $redis_state['place'] = array($keys, $place);
            return false;
        }
        if ($answer === 'visitor' || $answer === 'all')
            return $answer;
        if ($answer !== false)
            $problem = $redis_state['where'] . ": unexpected answer " . var_export($answer, true);
    }
    redis_state_log("no mail was sent, the limits per hour could not be checked: $problem");
    return "unchecked";
}

function redis_state_give_back()
{
    global $redis_state;
    $give = <<<'LUA'
redis.call('ZREM', KEYS[1], ARGV[1])
redis.call('ZREM', KEYS[2], ARGV[1])
return 'given'
LUA;
    if (!isset($redis_state['place']))
        return;
    list($keys, $place) = $redis_state['place'];
    unset($redis_state['place']);
    if (redis_state_run($redis_state['redis'], $give, $keys, array($place), $problem) !== 'given')
        redis_state_log("a mail that was not sent still counts: $problem");
}

function redis_state_use_token($token, $ttl)
{
    global $redis_state;
    $redis = redis_state_connect();
    if (is_string($redis)) {
        $problem = $redis;
    } else {
        try {
            redis_state_wait($redis);
            $answer = $redis->set(redis_state_settings()['prefix'] . "token:" . $token, "1", array('nx', 'ex' => max(1, (int)$ttl)));
            if ($answer === true || ($answer === false && $redis->getLastError() === null))
                return $answer;
            $problem = $redis_state['where'] . ": " . ($redis->getLastError() ?? "unexpected answer");
        } catch (Throwable $e) {
            $problem = redis_state_failure($e, "cannot mark the token used");
        }
    }
    redis_state_log("the form's token could not be checked: $problem");
    return "unchecked";
}

)~";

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

void AddRedisStateStoreFunctions(LineList& lines, const ContactFormSettings& settings)
{
    const auto address = ParseStateStore(settings.StateStore);
    if (!address)
        return;
    appendTemplate(lines, RedisStateTemplate,
                   {{"Host", PhpString(address->Host)},
                    {"Port", std::to_string(address->Port)},
                    {"Tls", address->Tls ? "true" : "false"},
                    {"User", PhpString(address->User)},
                    {"Database", std::to_string(address->Database)},
                    {"PasswordFile", PhpString(settings.StateStorePasswordFile)},
                    {"Prefix", PhpString(StateKeyPrefix(settings))}});
}

} // namespace contactform::detail

namespace contactform {

LineList BuildStateStoreTestScript(const ContactFormSettings& settings)
{
    LineList lines = {"<?php"};
    detail::AddRedisStateStoreFunctions(lines, settings);
    sitekit::text::appendTemplate(lines, detail::StoreTestTemplate);
    return lines;
}

} // namespace contactform
