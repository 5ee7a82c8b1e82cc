<?php
// SPDX-License-Identifier: MIT
// A message finished before it is handed on, on every delivery path.
//
// MailAddress: a visitor's address whose domain is not ASCII is written with
// the domain in punycode, which every mail program and server takes; the
// part before the @ must be ASCII already, since a 7-bit header cannot carry
// it. idn_to_ascii() needs PHP's intl, which many hosts lack: the encoder of
// RFC 3492 stands in for it, after the case mapping of the common scripts
// (UTS 46 maps more; a domain is rarely typed in capitals).
//
// Dkim (RFC 6376): RSA-SHA256, relaxed canonicalization of headers and body,
// over the headers a filter or a reader relies on. The key is read at each
// post and never written into the script; when it cannot be used, the mail
// goes unsigned rather than not at all, and the reason goes to the error
// log. The signature is made over the message as the mail program gets it:
// To and Subject as mail() writes them, CR LF line ends, and the line end
// mail() puts after the body, which the relaxed body ignores like every
// empty line at the end.
//
// MailHeadersStart, MailHeadersSigned (with DKIM only), MailHeadersEnd: Date
// and Message-ID are made once per message, so that the mail sent and its
// kept copy carry the same ones.
//
// Each block below is written into the scripts as it stands (PhpLibrary.h);
// SETTING_<NAME> is the value the settings give.

// @block MailAddress
// One line for the server's error log: no line break, no control character.
function log_text($text)
{
    return preg_replace('/[\x00-\x1f\x7f]/', ' ', $text);
}

// The visitor's address as a header carries it: "" for none, false for one that cannot be one plain address.
function mail_address($address)
{
    $address = trim($address, " \t\r\n");
    if ($address == "")
        return "";
    $at = strrpos($address, "@");
    if ($at !== false && preg_match('/[\x80-\xff]/', substr($address, $at + 1))) {
        $domain = ascii_domain(substr($address, $at + 1));
        if ($domain === false)
            return false;
        $address = substr($address, 0, $at + 1) . $domain;
    }
    return one_mailbox($address) ? $address : false;
}

// A domain name in ASCII (IDNA: punycode labels), or false.
function ascii_domain($domain)
{
    if (function_exists('idn_to_ascii')) {
        $ascii = idn_to_ascii($domain, IDNA_NONTRANSITIONAL_TO_ASCII | IDNA_CHECK_BIDI | IDNA_CHECK_CONTEXTJ,
            INTL_IDNA_VARIANT_UTS46);
        return is_string($ascii) && $ascii != "" ? $ascii : false;
    }
    $labels = array();
    foreach (explode(".", str_replace(array("\u{3002}", "\u{ff0e}", "\u{ff61}"), ".", $domain)) as $label) {
        $points = array();
        foreach (preg_split('//u', $label, -1, PREG_SPLIT_NO_EMPTY) as $char)
            $points[] = lower_code_point(code_point($char));
        $label = punycode($points);
        if ($label === false || strlen($label) > 63)
            return false;
        $labels[] = $label;
    }
    return implode(".", $labels);
}

function code_point($char)
{
    $length = strlen($char);
    $code = ord($char[0]) & (0xff >> ($length == 1 ? 1 : $length + 1));
    for ($i = 1; $i < $length; $i++)
        $code = $code << 6 | (ord($char[$i]) & 0x3f);
    return $code;
}

// Capitals of Latin, Greek and Cyrillic as small letters.
function lower_code_point($code)
{
    if (($code >= 0x41 && $code <= 0x5a) || ($code >= 0xc0 && $code <= 0xde && $code != 0xd7)
        || ($code >= 0x391 && $code <= 0x3ab && $code != 0x3a2) || ($code >= 0x410 && $code <= 0x42f))
        return $code + 0x20;
    if ($code >= 0x400 && $code <= 0x40f)
        return $code + 0x50;
    if ((($code >= 0x100 && $code <= 0x137) || ($code >= 0x14a && $code <= 0x177)) && $code % 2 == 0)
        return $code + 1;
    if ((($code >= 0x139 && $code <= 0x148) || ($code >= 0x179 && $code <= 0x17e)) && $code % 2 == 1)
        return $code + 1;
    return $code == 0x178 ? 0xff : $code;
}

// One label in punycode (RFC 3492), "xn--" first when it is not all ASCII; false for an empty label.
function punycode($points)
{
    $output = "";
    foreach ($points as $code)
        if ($code < 0x80)
            $output .= chr($code);
    $basic = $handled = strlen($output);
    if ($handled == count($points))
        return $output == "" ? false : $output;
    if ($basic > 0)
        $output .= "-";
    $digit = function ($d) {
        return chr($d < 26 ? 0x61 + $d : 0x16 + $d);
    };
    $code = 0x80;
    $delta = 0;
    $bias = 72;
    while ($handled < count($points)) {
        $next = PHP_INT_MAX;
        foreach ($points as $c)
            if ($c >= $code && $c < $next)
                $next = $c;
        $delta += ($next - $code) * ($handled + 1);
        $code = $next;
        foreach ($points as $c) {
            if ($c < $code)
                $delta++;
            if ($c != $code)
                continue;
            $q = $delta;
            for ($k = 36;; $k += 36) {
                $t = $k <= $bias ? 1 : ($k >= $bias + 26 ? 26 : $k - $bias);
                if ($q < $t)
                    break;
                $output .= $digit($t + ($q - $t) % (36 - $t));
                $q = intdiv($q - $t, 36 - $t);
            }
            $output .= $digit($q);
            $delta = $handled == $basic ? intdiv($delta, 700) : intdiv($delta, 2);
            $delta += intdiv($delta, $handled + 1);
            for ($bias = 0; $delta > 455; $bias += 36)
                $delta = intdiv($delta, 35);
            $bias += intdiv(36 * $delta, $delta + 38);
            $delta = 0;
            $handled++;
        }
        $delta++;
        $code++;
    }
    return "xn--" . $output;
}

// @block Dkim
// The DKIM-Signature header line of the message, with its line end; "" when the mail cannot be signed.
function dkim_signed($head, $body)
{
    $file = SETTING_DKIM_KEY_FILE;
    $key = false;
    if (!function_exists('openssl_sign')) {
        $problem = "PHP on this server has no OpenSSL";
    } elseif (($pem = @file_get_contents($file)) === false) {
        $error = error_get_last();
        $problem = "cannot read the key $file" . ($error ? ": " . $error['message'] : "");
    } elseif (!($key = @openssl_pkey_get_private($pem)) || openssl_pkey_get_details($key)['type'] != OPENSSL_KEYTYPE_RSA) {
        $problem = "$file holds no RSA private key in PEM form";
        $key = false;
    }
    if ($key) {
        $signed = array();
        foreach (preg_split('/\r\n(?![ \t])/', $head) as $field) {
            $name = strtolower(trim(substr($field, 0, (int)strpos($field, ":"))));
            if (in_array($name, array('from', 'reply-to', 'to', 'subject', 'date', 'message-id', 'mime-version', 'content-type', 'content-transfer-encoding'), true) && !isset($signed[$name]))
                $signed[$name] = dkim_header($field);
        }
        $names = array_keys($signed);
        $header = "DKIM-Signature: v=1; a=rsa-sha256; c=relaxed/relaxed; d=" . SETTING_DKIM_DOMAIN . "; s=" . SETTING_DKIM_SELECTOR . ";\r\n\tt=" . time()
            . "; h=" . implode(":", array_slice($names, 0, 5)) . (count($names) > 5 ? ":\r\n\t" . implode(":", array_slice($names, 5)) : "")
            . ";\r\n\tbh=" . base64_encode(hash('sha256', dkim_body($body), true)) . ";\r\n\tb=";
        if (openssl_sign(implode("", $signed) . rtrim(dkim_header($header), "\r\n"), $signature, $key, OPENSSL_ALGO_SHA256))
            return $header . implode("\r\n\t", str_split(base64_encode($signature), 72)) . "\r\n";
        $problem = "OpenSSL could not sign: " . openssl_error_string();
    }
    error_log(log_text("contact form: the mail is sent without a DKIM signature: $problem"));
    return "";
}

// A header field in relaxed form: name in small letters, unfolded, blanks as one.
function dkim_header($field)
{
    $colon = strpos($field, ":");
    $value = preg_replace('/[ \t]+/', ' ', preg_replace('/\r\n(?=[ \t])/', '', substr($field, $colon + 1)));
    return strtolower(trim(substr($field, 0, $colon))) . ":" . trim($value, " ") . "\r\n";
}

// The body in relaxed form: blanks as one, none at a line's end, no empty lines at the end.
function dkim_body($body)
{
    $body = preg_replace('/[ \t]+/', ' ', preg_replace('/\r\n|\r|\n/', "\r\n", $body) . "\r\n");
    $body = rtrim(str_replace(" \r\n", "\r\n", $body), "\r\n");
    return $body == "" ? "" : "$body\r\n";
}

// @block MailHeadersStart
// The domain of the Message-ID: the sender's, else this server's.
function mail_domain()
{
    $domain = SETTING_SENDER_DOMAIN;
    if ($domain == "")
        $domain = preg_match('/^[a-z0-9]([a-z0-9.-]*[a-z0-9])?$/i', $_SERVER['SERVER_NAME'] ?? "") ? $_SERVER['SERVER_NAME'] : "localhost";
    return strtolower($domain);
}

// The headers after To and Subject, with the Date and Message-ID a mail server expects of its sender.
function mail_headers($to, $subject, $body, $headers)
{
    $headers = ($headers != "" ? "$headers\r\n" : "") . "Date: " . date('r') . "\r\nMessage-ID: <" . bin2hex(random_bytes(16)) . "@" . mail_domain() . ">";
// @block MailHeadersSigned
    $headers = dkim_signed("To: $to\r\nSubject: $subject\r\n$headers", $body) . $headers;
// @block MailHeadersEnd
    return $headers;
}

// PHP's mail(), which hands the mail to the host's mail program; when that
// fails, what PHP said goes to the server's error log.
function php_mail($to, $subject, $body, $headers, $envelope = "")
{
    error_clear_last();
    $sent = $envelope == "" ? @mail($to, $subject, $body, $headers) : @mail($to, $subject, $body, $headers, $envelope);
    if (!$sent) {
        $error = error_get_last();
        error_log(log_text("contact form: mail() did not send the mail to $to: "
            . ($error ? $error['message'] : "the mail program " . ini_get('sendmail_path') . " reported a failure")));
    }
    return $sent;
}

function send_mail($to, $subject, $body, $headers, $envelope = "")
{
    return php_mail($to, $subject, $body, mail_headers($to, $subject, $body, $headers), $envelope);
}

