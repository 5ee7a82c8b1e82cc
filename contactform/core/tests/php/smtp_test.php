<?php
// SPDX-License-Identifier: MIT
// The SMTP client's reading of replies and its steps, against the other end
// of a local socket that each test writes the server's bytes into.

require LIBRARY . "/message.php";
require LIBRARY . "/delivery.php";

// A connection whose server side has sent $bytes: array(client, server);
// with $close the server side is closed after them.
function server_sent($bytes, $close = true)
{
    $pair = stream_socket_pair(STREAM_PF_UNIX, STREAM_SOCK_STREAM, STREAM_IPPROTO_IP);
    fwrite($pair[1], $bytes);
    if ($close)
        fclose($pair[1]);
    return $pair;
}

function test_replies_are_read_whole_or_refused()
{
    $long = "250 " . str_repeat("a", 1100) . "\r\n";
    $many = str_repeat("250-line\r\n", 100) . "250 last\r\n";
    $enough = str_repeat("250-line\r\n", 99) . "250 last\r\n";
    $cases = array(
        // what the server sent, the code, the last line read
        array("250 OK\r\n", 250, "250 OK"),
        array("250-mail.example\r\n250-STARTTLS\r\n250 AUTH PLAIN\r\n", 250, "250 AUTH PLAIN"),
        array("250\r\n", 250, "250"),
        array("354 go ahead\n", 354, "354 go ahead"),
        array("250 a\x1bb\r\n", 250, "250 a b"),
        array($enough, 250, "250 last"),
        array("220-first\r\n250 second\r\n", 0, "(not an SMTP reply)"),
        array("hello\r\n", 0, "(not an SMTP reply)"),
        array("600 no such code\r\n", 0, "(not an SMTP reply)"),
        array("2500 OK\r\n", 0, "(not an SMTP reply)"),
        array("250-more to come\r\n", 0, "(the server closed the connection)"),
        array("", 0, "(the server closed the connection)"),
        array("250 no line end", 0, "(the server closed the connection)"),
        array($long, 0, "(a reply line longer than 1024 bytes)"),
        array($many, 0, "(a reply of more than 100 lines)"),
    );
    foreach ($cases as list($sent, $code, $last)) {
        list($conn) = server_sent($sent);
        $shown = var_export(substr($sent, 0, 40), true);
        same($code, smtp_reply($conn, $lines, null, microtime(true) + 5, $timedOut), "the code of $shown");
        same($last, end($lines), "the last line of $shown");
        same(false, $timedOut, "timed out on $shown");
    }
}

function test_a_server_that_keeps_silent_runs_out_the_deadline()
{
    list($conn, $server) = server_sent("250-half a reply\r\n", false); // $server holds the line open
    $start = microtime(true);
    same(0, smtp_reply($conn, $lines, null, $start + 0.3, $timedOut), "the code");
    same(true, $timedOut, "timed out");
    same(array("250-half a reply", "(no answer in time)"), $lines, "the lines");
    check(microtime(true) - $start < 3, "the deadline was kept");
}

function test_every_line_is_traced()
{
    list($conn) = server_sent("250-one\r\n250 two\r\n");
    $heard = array();
    smtp_reply($conn, $lines, function ($who, $text) use (&$heard) {
        $heard[] = "$who $text";
    }, microtime(true) + 5);
    same(array("S 250-one", "S 250 two"), $heard, "the trace");
}

function test_offers_are_found_in_any_case_after_the_first_line()
{
    $hello = array("250-STARTTLS", "250-auth=plain LOGIN", "250-SIZE 1000", "250 8BITMIME");
    same(array("AUTH", "PLAIN", "LOGIN"), smtp_offers($hello, "AUTH"), "AUTH");
    same(array("SIZE", "1000"), smtp_offers($hello, "SIZE"), "SIZE");
    same(array("8BITMIME"), smtp_offers($hello, "8BITMIME"), "the last line");
    // The first line names the server; what it says is no offer.
    same(false, smtp_offers($hello, "STARTTLS"), "the first line");
    same(false, smtp_offers($hello, "PIPELINING"), "what is not offered");
}

function test_a_step_sends_its_command_and_checks_the_code()
{
    list($conn, $server) = server_sent("", false);
    fwrite($server, "250 sender OK\r\n");
    // The reply is there before the command: the server spoke out of turn.
    same(false, smtp_step($conn, "MAIL FROM", "MAIL FROM:<a@example.com>", array(250), $failure, null, microtime(true) + 5),
        "a step after bytes the server sent early");
    same(array("MAIL FROM", "(the server sent more than it was asked for)"), $failure, "the failure");

    list($conn, $server) = server_sent("", false);
    $done = false;
    $trace = function ($who, $text) use ($server, &$done) {
        if ($who == "C" && !$done) {
            fwrite($server, "550 no such user\r\n");
            $done = true;
        }
    };
    same(false, smtp_step($conn, "RCPT TO", "RCPT TO:<b@example.com>", array(250, 251), $failure, $trace, microtime(true) + 5),
        "a step with a refusal");
    same(array("RCPT TO", "550 no such user", false), $failure, "the refusal");
    same("RCPT TO:<b@example.com>\r\n", fread($server, 100), "the command on the line");
}

function test_bytes_after_a_reply_end_the_session()
{
    // Replies injected behind the greeting (as around STARTTLS) would be read
    // as the answers to commands not yet sent.
    list($conn, $server) = server_sent("220 ready\r\n250 injected\r\n", false);
    same(false, smtp_step($conn, "greeting", null, array(220), $failure, null, microtime(true) + 5), "the greeting");
    same(array("greeting", "220 ready / (the server sent more than it was asked for)"), $failure, "the failure");

    list($conn, $server) = server_sent("220 ready\r\n", false);
    same(array("220 ready"), smtp_step($conn, "greeting", null, array(220), $failure, null, microtime(true) + 5),
        "a greeting alone");
}

function test_a_long_failure_keeps_its_end()
{
    $lines = array_fill(0, 50, "550-" . str_repeat("x", 40));
    $lines[] = "550 the reason";
    $text = smtp_failure_text($lines);
    check(strlen($text) < 1000, "the text is cut: " . strlen($text));
    same("550 the reason", substr($text, -strlen("550 the reason")), "its end");
    check(strpos($text, " … ") !== false, "the cut is shown");
}
