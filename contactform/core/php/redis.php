<?php
// SPDX-License-Identifier: MIT
// The state of the limits and of the used tokens in Redis (RedisStateStore.h).
//
// RedisState: the Lua scripts run by EVALSHA, and by EVAL when Redis does not
// know them yet. The take's KEYS: the visitor's set and the set of all; its
// ARGV: the two limits and the new place's name. A limit of 0 leaves its set
// alone.
//
// RedisTokens: the used tokens in the Redis the limits count in, which all
// the site's web servers share: a token used on one is used on every other.
//
// Each block below is written into the scripts as it stands (PhpLibrary.h);
// SETTING_<NAME> is the value the settings give.

// @block RedisState
// The Redis that holds the state of this form's limits and tokens, shared by all its web servers.
function redis_state_settings()
{
    return array('host' => SETTING_REDIS_HOST, 'port' => SETTING_REDIS_PORT, 'tls' => SETTING_REDIS_TLS, 'user' => SETTING_REDIS_USER, 'database' => SETTING_REDIS_DATABASE,
        'passwordFile' => SETTING_REDIS_PASSWORD_FILE, 'prefix' => SETTING_REDIS_PREFIX);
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

// @block RedisTokens
// Marks a token used, as the folder version does: "" when it was marked,
// "used" when it was used before, else why it could not be kept. The mark
// expires when the token would have.
function guard_use($time, $id)
{
    $used = redis_state_use_token("$time.$id", 86400 + 60 - (time() - $time));
    if ($used === true)
        return "";
    return $used === false ? "used" : "the shared store could not be reached";
}

