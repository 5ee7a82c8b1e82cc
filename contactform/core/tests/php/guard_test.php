<?php
// SPDX-License-Identifier: MIT
// The spam guard's token checks: genuine, too young, too old, used before,
// forged, and the proof of work.

const SETTING_GUARD_SECRET = '000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f';
const SETTING_GUARD_WORK = 4;
const SETTING_GUARD_SECONDS = 5;

require LIBRARY . "/fields.php";
require LIBRARY . "/guard.php";

// A token of the kind, issued $age seconds ago, signed as the script signs.
function token($kind, $age)
{
    $text = $kind . "." . (time() - $age) . "." . bin2hex(random_bytes(8));
    return $text . "." . guard_mac($text);
}

function problem($token, $proof = "")
{
    return guard_token_problem($token, $proof)[0];
}

function test_a_genuine_token_lets_one_mail_go()
{
    $token = token("c", 10);
    same("", problem($token), "the first post");
    same("a form token used before", problem($token), "the same token again");
    same("", problem(token("c", 86400)), "a token at the end of its day");
}

function test_a_token_that_is_too_young_or_too_old_sends_nothing()
{
    check(preg_match('/^a form token sent [0-9] seconds after it was issued$/D', problem(token("c", 1))), "too young");
    same("a form token older than 24 hours", problem(token("c", 86402)), "too old");
    same(false, guard_token_problem(token("c", 0), "")[1], "the visitor's fault, not the server's");
}

function test_a_token_that_is_not_genuine_sends_nothing()
{
    $token = token("c", 10);
    $forged = substr($token, 0, -1) . (substr($token, -1) == "0" ? "1" : "0");
    $part = explode(".", $token);
    $cases = array(
        "" => "no form token",
        $forged => "a form token that is not genuine",
        "x.$part[1].$part[2]." . guard_mac("x.$part[1].$part[2]") => "a form token that is not genuine",
        "$token.1" => "a form token that is not genuine",
        "c." . (time() - 10) . ".0123." . guard_mac("c." . (time() - 10) . ".0123") => "a form token that is not genuine",
        "c.-5.$part[2]." . guard_mac("c.-5.$part[2]") => "a form token that is not genuine",
    );
    foreach ($cases as $sent => $expected)
        same($expected, problem((string)$sent), "the token " . var_export($sent, true));
}

function test_a_script_token_holds_only_with_its_proof()
{
    $token = token("w", 10);
    same("a form token without its proof of work", problem($token, ""), "no proof");
    for ($proof = 0; !guard_proof_holds($token, (string)$proof, SETTING_GUARD_WORK); $proof++)
        ;
    same("a form token without its proof of work", problem($token, "$proof "), "the proof with a blank");
    same("", problem($token, (string)$proof), "the proof");
    same(true, guard_proof_holds($token, "12", 0), "no work asked");
    same(false, guard_proof_holds($token, "1e3", 0), "not digits");
    same(false, guard_proof_holds($token, str_repeat("1", 17), 0), "too many digits");
}

function test_used_tokens_that_cannot_be_kept_are_the_servers_fault()
{
    list($tokens) = guard_folder();
    chmod(dirname($tokens), 0755);
    clearstatcache(); // a post is a process of its own
    list($problem, $server) = guard_token_problem(token("c", 10), "");
    check(strpos($problem, "the used form tokens cannot be kept: ") === 0, "the problem: $problem");
    same(true, $server, "the server's fault");
}

function test_old_hours_of_used_tokens_are_swept()
{
    list($tokens) = guard_folder();
    $old = "$tokens/" . (intdiv(time(), 3600) - 30) . "/ab";
    mkdir($old, 0700, true);
    touch("$old/cdef");
    same("", problem(token("c", 10)), "a post");
    same(false, file_exists(dirname($old)), "the old hour");
}
