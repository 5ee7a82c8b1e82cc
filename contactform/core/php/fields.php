<?php
// SPDX-License-Identifier: MIT
// The posted fields read as text, and the header texts made of them.
//
// PostedText: the functions the script's first lines define. A posted field
// that was not posted, or not as text, is empty; NUL bytes are dropped, and
// bytes that are not UTF-8 are read as Latin-1, so that the mail's declared
// character set holds.
//
// FormAddress (the accessible style's pages): the script knows only itself,
// not the page that holds the form; the link back takes the address the
// browser came from when it is a page of this same site, and the script's
// own folder otherwise (where the form's page lies), so it never leads a
// visitor to another site.
//
// Each block below is written into the scripts as it stands (PhpLibrary.h);
// SETTING_<NAME> is the value the settings give.

// @block PostedText
// A posted value as text: not text is empty, NUL bytes go, bytes that are not UTF-8 are Latin-1.
function form_text($value)
{
    if (!is_string($value))
        return "";
    $value = str_replace("\0", "", $value);
    if (preg_match('//u', $value))
        return $value;
    return preg_replace_callback('/[\x80-\xff]/', function ($byte) {
        $code = ord($byte[0]);
        return chr(0xc0 | $code >> 6) . chr(0x80 | ($code & 0x3f));
    }, $value);
}

// Header texts: no control characters, at most $max bytes, never a character cut in two.
function header_clean($text, $max)
{
    $text = preg_replace('/[\x00-\x1f\x7f]/', '', form_text($text));
    if (strlen($text) > $max) {
        while ($max > 0 && (ord($text[$max]) & 0xc0) == 0x80)
            $max--;
        $text = substr($text, 0, $max);
    }
    return $text;
}

// RFC 2047 encoded words, one a line, no line longer than 78 characters;
// the first line holds $used characters before them.
function header_words($text, $used)
{
    $words = array("");
    $room = intdiv(78 - $used - 12, 4) * 3;
    foreach (preg_split('//u', $text, -1, PREG_SPLIT_NO_EMPTY) as $char) {
        if (strlen(end($words) . $char) > $room && end($words) != "") {
            $words[] = "";
            $room = 48;
        }
        $words[count($words) - 1] .= $char;
    }
    return "=?UTF-8?B?" . implode("?=\r\n =?UTF-8?B?", array_map('base64_encode', $words)) . "?=";
}

// Folded before blanks so that no line is longer than 78 characters, the
// first holding $used before the text; false when a word is longer than a line.
function header_fold($text, $used)
{
    $folded = "";
    $line = $used;
    preg_match_all('/ *[^ ]+/', $text, $words);
    foreach ($words[0] as $word) {
        if ($folded != "" && $line + strlen($word) > 78) {
            $folded .= "\r\n";
            $line = 0;
        }
        $folded .= $word;
        $line += strlen($word);
        if ($line > 78)
            return false;
    }
    return $folded;
}

// Plain when it is printable ASCII that every mail program reads alike.
function mail_subject($subject)
{
    $subject = header_clean($subject, 900);
    if (preg_match('/^([!-~]([ -~]*[!-~])?)?$/D', $subject) && strpos($subject, "=?") === false
        && ($folded = header_fold($subject, strlen("Subject: "))) !== false)
        return $folded;
    return header_words($subject, strlen("Subject: "));
}

// One mailbox whatever the name holds: the name quoted, or encoded words.
// A name that looks like an encoded word is encoded too, since mail programs
// decode such words even inside quotes. $used characters go before it on
// its first line; the address gets a line of its own when it would not fit.
function mailbox($name, $address, $used)
{
    $name = header_clean($name, 200);
    if ($name == "")
        return $address;
    $quoted = '"' . addcslashes($name, '"\\') . '"';
    if (preg_match('/^[ -~]*$/D', $name) && strpos($name, "=?") === false && $used + strlen($quoted) <= 78)
        $name = $quoted;
    else
        $name = header_words($name, $used);
    $lines = explode("\n", $name);
    $last = strlen(end($lines)) + (count($lines) == 1 ? $used : 0);
    return $name . ($last + strlen(" <$address>") > 78 ? "\r\n" : "") . " <$address>";
}

// A plain local@domain address, nothing that could add a second mailbox.
function one_mailbox($address)
{
    $atom = '[\w!#$%&\'*+\/=?^`{|}~-]+';
    $label = '[a-z0-9]([a-z0-9-]*[a-z0-9])?';
    return strlen($address) <= 254
        && preg_match('/^' . $atom . '(\.' . $atom . ')*@' . $label . '(\.' . $label . ')*$/iD', $address);
}

// @block FormAddress
// The page the form was sent from, when it is one of this site; else this folder.
function form_address()
{
    $from = form_text($_SERVER['HTTP_REFERER'] ?? "");
    $parts = parse_url($from);
    if (is_array($parts) && isset($parts['scheme'], $parts['host'])
        && in_array(strtolower($parts['scheme']), array('http', 'https'), true)
        && strcasecmp($parts['host'] . (isset($parts['port']) ? ':' . $parts['port'] : ''), form_text($_SERVER['HTTP_HOST'] ?? "")) == 0
        && !preg_match('/[\x00-\x20\x7f]/', $from))
        return $from;
    return "./";
}

