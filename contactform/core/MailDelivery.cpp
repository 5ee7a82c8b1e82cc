// SPDX-License-Identifier: MIT
#include "MailDelivery.h"

#include "Escaping.h"

#include "platform/TextTemplate.h"

#include <algorithm>
#include <string_view>

namespace contactform::detail {

using platform::appendTemplate;

namespace {

// The message as mail() hands it to the mail program, with Date and
// Message-ID, which a mail server expects of the sender.
constexpr std::string_view MessageFunctionsTemplate = R"~(
// The whole message as mail() hands it on, with the Date and Message-ID a mail server expects of its sender.
function mail_message($to, $subject, $body, $headers)
{
    $domain = ⟦Domain⟧;
    if ($domain == "")
        $domain = preg_match('/^[a-z0-9.-]+$/i', $_SERVER['SERVER_NAME'] ?? "") ? $_SERVER['SERVER_NAME'] : "localhost";
    $text = "To: $to\r\nSubject: $subject\r\n" . ($headers != "" ? "$headers\r\n" : "")
        . "Date: " . date('r') . "\r\nMessage-ID: <" . bin2hex(random_bytes(16)) . "@$domain>\r\n\r\n$body\r\n";
    return preg_replace('/\r\n|\r|\n/', "\r\n", $text);
}

// One line for the server's error log: no line break, no control character.
function log_text($text)
{
    return preg_replace('/[\x00-\x1f\x7f]/', ' ', $text);
}

)~";

// A new file of its own for every message (never one that is there, nor a
// link), readable by the owner alone; its name ends in .pending.eml until
// the delivery's outcome renames it .sent.eml or .failed.eml.
constexpr std::string_view KeepFunctionsTemplate = R"~(
// Keeps the message in the copies folder: the copy's path, or "" when it could not be kept.
function keep_copy($message)
{
    $folder = ⟦Folder⟧;
    $base = rtrim($folder, "/") . "/" . date('Ymd-His') . "-" . bin2hex(random_bytes(6));
    $mask = umask(077);
    $file = @fopen("$base.pending.eml", "x");
    umask($mask);
    $ok = $file && fwrite($file, $message) === strlen($message) && fflush($file)
        && (!function_exists('fsync') || fsync($file));
    $error = error_get_last();
    if ($file)
        fclose($file);
    if ($ok)
        return $base;
    error_log(log_text("contact form: the message could not be kept in $folder: " . ($error ? $error['message'] : "cannot write there")));
    return "";
}

// The copy's name tells whether the message was sent.
function copy_outcome($base, $sent)
{
    if ($base != "" && !@rename("$base.pending.eml", $base . ($sent ? ".sent.eml" : ".failed.eml")))
        error_log(log_text("contact form: the kept copy $base.pending.eml could not be renamed"));
}

)~";

constexpr std::string_view SmtpFunctionsTemplate = R"~(
// The mail server, as the form was built for it.
function smtp_settings()
{
    return array('host' => ⟦Host⟧, 'port' => ⟦Port⟧, 'security' => ⟦Security⟧, 'user' => ⟦User⟧,
        'password' => ⟦Password⟧, 'passwordFile' => ⟦PasswordFile⟧, 'caFile' => ⟦CaFile⟧);
}

// Writes all of $data, or false when the connection fails first.
function smtp_write($conn, $data)
{
    stream_set_timeout($conn, 30);
    while ($data != "") {
        $written = @fwrite($conn, $data);
        if (!$written)
            return false;
        $data = substr($data, $written);
    }
    return true;
}

// The server's reply, all lines of it: its code, or 0 when the server closed
// the connection, kept silent for 30 seconds or answered what is no reply.
function smtp_reply($conn, &$lines, $trace)
{
    $lines = array();
    $deadline = microtime(true) + 30;
    $line = "";
    $code = "";
    while (true) {
        $left = $deadline - microtime(true);
        if ($left <= 0) {
            $lines[] = "(no answer within 30 seconds)";
            return 0;
        }
        stream_set_timeout($conn, (int)$left, (int)(($left - (int)$left) * 1000000));
        $part = fgets($conn, 1024);
        if ($part === false || $part === "") {
            $meta = stream_get_meta_data($conn);
            if (!$meta['timed_out'] && !$meta['eof'])
                continue;
            $lines[] = $meta['timed_out'] ? "(no answer within 30 seconds)" : "(the server closed the connection)";
            return 0;
        }
        $line .= $part;
        if (substr($line, -1) != "\n")
            continue;
        $line = log_text(rtrim($line, "\r\n"));
        $lines[] = $line;
        if ($trace)
            $trace("S", $line);
        if (!preg_match('/^([2-5][0-9][0-9])([ -]|$)/', $line, $match) || ($code != "" && $match[1] != $code)) {
            $lines[] = "(not an SMTP reply)";
            return 0;
        }
        $code = $match[1];
        if ($match[2] != "-")
            return (int)$code;
        $line = "";
    }
}

// Sends a command (none for the greeting) and checks the reply's code: the
// reply's lines, or false with the step and the reply in $failure.
function smtp_step($conn, $step, $command, $expected, &$failure, $trace, $shown = null)
{
    if ($command !== null) {
        if ($trace)
            $trace("C", $shown ?? $command);
        if (!smtp_write($conn, "$command\r\n")) {
            $failure = array($step, "(the connection was lost while sending)");
            return false;
        }
    }
    $code = smtp_reply($conn, $lines, $trace);
    if (in_array($code, $expected))
        return $lines;
    $failure = array($step, implode(" / ", $lines));
    return false;
}

// TLS 1.2 or later; the certificate and its host name were set to be checked
// when the connection was made.
function smtp_tls($conn, $step, &$failure)
{
    $methods = STREAM_CRYPTO_METHOD_TLSv1_2_CLIENT
        | (defined('STREAM_CRYPTO_METHOD_TLSv1_3_CLIENT') ? STREAM_CRYPTO_METHOD_TLSv1_3_CLIENT : 0);
    $reason = "";
    set_error_handler(function ($number, $text) use (&$reason) {
        $reason .= ($reason == "" ? "" : " ") . preg_replace('/^stream_socket_enable_crypto\(\): /', '', $text);
        return true;
    });
    $ok = stream_socket_enable_crypto($conn, true, $methods);
    restore_error_handler();
    if ($ok === true)
        return true;
    $failure = array($step, log_text($reason != "" ? $reason : "TLS could not be set up"));
    return false;
}

// EHLO, or HELO for a server that does not know it: the reply's lines.
function smtp_hello($conn, &$failure, $trace)
{
    $name = preg_match('/^[a-z0-9]([a-z0-9.-]*[a-z0-9])?$/i', $_SERVER['SERVER_NAME'] ?? "") ? $_SERVER['SERVER_NAME'] : "localhost";
    $lines = smtp_step($conn, "EHLO", "EHLO $name", array(250), $failure, $trace);
    if ($lines === false && $failure[1] != "" && $failure[1][0] == "5")
        $lines = smtp_step($conn, "HELO", "HELO $name", array(250), $failure, $trace);
    return $lines;
}

// What the server offers after EHLO, such as "STARTTLS" or "AUTH PLAIN LOGIN", in capitals.
function smtp_offers($lines, $keyword)
{
    foreach (array_slice($lines, 1) as $line) {
        $words = preg_split('/[\s=]+/', strtoupper(trim(substr($line, 4))));
        if ($words[0] == $keyword)
            return $words;
    }
    return false;
}

// Sends $message from $from to $to through the mail server. False with
// array(step, the server's reply) in $failure when any step fails; $trace,
// when given, hears every line sent ("C") and received ("S").
function smtp_send($from, $to, $message, &$failure, $trace = null)
{
    $s = smtp_settings();
    $failure = null;
    foreach (array("MAIL FROM" => $from, "RCPT TO" => $to) as $step => $address) {
        if ($address == "" || preg_match('/[\x00-\x20<>\x7f]/', $address)) {
            $failure = array($step, log_text("\"$address\" is not one plain address"));
            return false;
        }
    }
    $password = $s['password'];
    if ($s['user'] != "" && $s['passwordFile'] != "") {
        $password = @file_get_contents($s['passwordFile']);
        if ($password === false) {
            $error = error_get_last();
            $failure = array("password file", log_text("cannot read " . $s['passwordFile'] . ($error ? ": " . $error['message'] : "")));
            return false;
        }
        $password = rtrim($password, "\r\n");
    }
    if ($s['security'] != "none" && !extension_loaded('openssl')) {
        $failure = array("connect", "PHP on this server has no OpenSSL, which encrypted mail needs");
        return false;
    }
    $tls = array('verify_peer' => true, 'verify_peer_name' => true, 'allow_self_signed' => false,
        'peer_name' => trim($s['host'], "[]"), 'SNI_enabled' => true, 'disable_compression' => true);
    if ($s['caFile'] != "")
        $tls['cafile'] = $s['caFile'];
    if ($trace)
        $trace("-", "connecting to " . $s['host'] . " port " . $s['port'] . ($s['security'] == "none" ? " (not encrypted)" : ""));
    // Without tcp_nodelay the message's last packet waits for the server's
    // delayed acknowledgement of the one before: 40 ms a mail on Linux.
    $conn = @stream_socket_client("tcp://" . $s['host'] . ":" . $s['port'], $number, $text, 10,
        STREAM_CLIENT_CONNECT, stream_context_create(array('ssl' => $tls, 'socket' => array('tcp_nodelay' => true))));
    if (!$conn) {
        $failure = array("connect", log_text($text != "" ? $text : "error $number"));
        return false;
    }
    $sent = smtp_session($conn, $s, $password, $from, $to, $message, $failure, $trace);
    fclose($conn);
    return $sent;
}

function smtp_session($conn, $s, $password, $from, $to, $message, &$failure, $trace)
{
    if ($s['security'] == "tls") {
        if (!smtp_tls($conn, "TLS", $failure))
            return false;
        if ($trace)
            $trace("-", "encrypted");
    }
    if (smtp_step($conn, "greeting", null, array(220), $failure, $trace) === false)
        return false;
    $hello = smtp_hello($conn, $failure, $trace);
    if ($hello === false)
        return false;
    if ($s['security'] == "starttls") {
        if (!smtp_offers($hello, "STARTTLS")) {
            $failure = array("STARTTLS", "the server does not offer STARTTLS: " . implode(" / ", $hello));
            return false;
        }
        if (smtp_step($conn, "STARTTLS", "STARTTLS", array(220), $failure, $trace) === false
            || !smtp_tls($conn, "STARTTLS", $failure))
            return false;
        if ($trace)
            $trace("-", "encrypted");
        $hello = smtp_hello($conn, $failure, $trace);
        if ($hello === false)
            return false;
    }
    if ($s['user'] != "") {
        $kinds = smtp_offers($hello, "AUTH") ?: array();
        if (in_array("PLAIN", $kinds)) {
            $done = smtp_step($conn, "AUTH", "AUTH PLAIN " . base64_encode("\0" . $s['user'] . "\0" . $password),
                array(235), $failure, $trace, "AUTH PLAIN (user name and password, not shown)");
        } elseif (in_array("LOGIN", $kinds)) {
            $done = smtp_step($conn, "AUTH", "AUTH LOGIN", array(334), $failure, $trace)
                && smtp_step($conn, "AUTH", base64_encode($s['user']), array(334), $failure, $trace, "(user name)")
                && smtp_step($conn, "AUTH", base64_encode($password), array(235), $failure, $trace, "(password, not shown)");
        } else {
            $failure = array("AUTH", "the server offers neither AUTH PLAIN nor AUTH LOGIN: " . implode(" / ", $hello));
            $done = false;
        }
        if ($done === false)
            return false;
    }
    if (smtp_step($conn, "MAIL FROM", "MAIL FROM:<$from>", array(250), $failure, $trace) === false
        || smtp_step($conn, "RCPT TO", "RCPT TO:<$to>", array(250, 251), $failure, $trace) === false
        || smtp_step($conn, "DATA", "DATA", array(354), $failure, $trace) === false)
        return false;
    // Every line ends in CR LF, and a line that starts with a dot gets a second one.
    $data = preg_replace('/\r\n|\r|\n/', "\r\n", $message);
    if (substr($data, -2) != "\r\n")
        $data .= "\r\n";
    $data = preg_replace('/^\./m', '..', $data);
    if ($trace)
        $trace("C", "(the message, " . strlen($data) . " bytes)");
    if (!smtp_write($conn, $data)) {
        $failure = array("message", "(the connection was lost while sending)");
        return false;
    }
    if (smtp_step($conn, "message", ".", array(250), $failure, $trace) === false)
        return false;
    smtp_step($conn, "QUIT", "QUIT", array(221), $ignored, $trace);
    return true;
}

)~";

// Hands the message on, keeping a copy first when asked; $kept tells the
// failure page that the message is safe.
constexpr std::string_view DeliverStartTemplate = R"~(
// Sends the mail; with kept copies, the message is kept first.
function deliver_mail($to, $subject, $body, $headers, &$kept)
{
    $kept = false;
    $message = mail_message($to, $subject, $body, $headers);
)~";

constexpr std::string_view KeepCopyTemplate = R"~(
    $copy = keep_copy($message);
)~";

constexpr std::string_view SmtpSendTemplate = R"~(
    $sent = smtp_send(⟦Sender⟧, $to, $message, $failure);
    if (!$sent)
        error_log(log_text("contact form: the mail was not sent through " . smtp_settings()['host'] . " at step $failure[0]: $failure[1]"));
)~";

constexpr std::string_view MailSendTemplate = R"~(
    $sent = mail($to, $subject, $body, $headers⟦Envelope⟧);
)~";

constexpr std::string_view CopyOutcomeTemplate = R"~(
    copy_outcome($copy, $sent);
    $kept = $copy != "";
)~";

constexpr std::string_view DeliverEndTemplate = R"~(
    return $sent;
}

)~";

constexpr std::string_view TestMailTemplate = R"~(
// Every line sent and received, as it happens.
$trace = function ($who, $text) {
    echo "$who $text\n";
    flush();
};
$message = mail_message(⟦To⟧, ⟦Subject⟧, quoted_printable_encode(⟦Body⟧),
    "From: " . ⟦From⟧ . "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable");
if (smtp_send(⟦From⟧, ⟦To⟧, $message, $failure, $trace)) {
    echo "OK\n";
    exit(0);
}
echo "FAILED $failure[0]: $failure[1]\n";
exit(1);
)~";

} // namespace

std::string EnvelopeArgument(const std::string& sender)
{
    if (sender.empty() || std::count(sender.begin(), sender.end(), '\'') > 1)
        return {};
    return ", " + PhpString("-f" + sender);
}

bool UsesMailDelivery(const ContactFormSettings& settings)
{
    return !settings.SmtpHost.empty() || !settings.KeepCopies.empty();
}

void AddMailDeliveryFunctions(LineList& lines, const ContactFormSettings& settings)
{
    if (!UsesMailDelivery(settings))
        return;
    const bool smtp = !settings.SmtpHost.empty();
    const bool keep = !settings.KeepCopies.empty();
    const auto at = settings.SenderAddress.rfind('@');
    appendTemplate(lines, MessageFunctionsTemplate,
                   {{"Domain", PhpString(at == std::string::npos ? "" : settings.SenderAddress.substr(at + 1))}});
    if (keep)
        appendTemplate(lines, KeepFunctionsTemplate, {{"Folder", PhpString(settings.KeepCopies)}});
    if (smtp) {
        appendTemplate(lines, SmtpFunctionsTemplate,
                       {{"Host", PhpString(settings.SmtpHost)},
                        {"Port", std::to_string(EffectiveSmtpPort(settings))},
                        {"Security", PhpString(SmtpSecurityName(settings.Security))},
                        {"User", PhpString(settings.SmtpUser)},
                        {"Password", PhpString(settings.SmtpPassword)},
                        {"PasswordFile", PhpString(settings.SmtpPasswordFile)},
                        {"CaFile", PhpString(settings.SmtpCaFile)}});
    }
    appendTemplate(lines, DeliverStartTemplate);
    if (keep)
        appendTemplate(lines, KeepCopyTemplate);
    if (smtp)
        appendTemplate(lines, SmtpSendTemplate, {{"Sender", PhpString(settings.SenderAddress)}});
    else
        appendTemplate(lines, MailSendTemplate, {{"Envelope", EnvelopeArgument(settings.SenderAddress)}});
    if (keep)
        appendTemplate(lines, CopyOutcomeTemplate);
    appendTemplate(lines, DeliverEndTemplate);
}

} // namespace contactform::detail

namespace contactform {

LineList BuildSmtpTestScript(const ContactFormSettings& settings)
{
    using detail::PhpString;
    using platform::appendTemplate;
    const std::string to = settings.Mode == RecipientMode::List
        ? (settings.Recipients.empty() ? std::string() : settings.Recipients.front().Address)
        : settings.SingleAddress;
    ContactFormSettings smtpOnly = settings;
    smtpOnly.KeepCopies.clear(); // a test mail keeps no copy
    LineList lines = {"<?php"};
    detail::AddMailDeliveryFunctions(lines, smtpOnly);
    appendTemplate(lines, detail::TestMailTemplate,
                   {{"To", PhpString(to)},
                    {"From", PhpString(settings.SenderAddress)},
                    {"Subject", PhpString(TestMailSubject)},
                    {"Body", PhpString(TestMailBody)}});
    return lines;
}

} // namespace contactform
