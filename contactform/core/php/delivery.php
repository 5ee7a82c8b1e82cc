<?php
// SPDX-License-Identifier: MIT
// Handing a message on.
//
// MailMessage: the message as mail() hands it to the mail program; its
// headers carry the Date and Message-ID already (mail_headers()).
//
// KeptCopies: a new file of its own for every message (never one that is
// there, nor a link), readable by the owner alone; its name ends in
// .pending.eml until the delivery's outcome renames it .sent.eml,
// .failed.eml or .unknown.eml. The folder must be this account's own folder,
// no link, that no other account may write to; a copy that cannot be written
// whole is removed. The copies together, and each one, have a size bound, so
// that a flood of posts cannot fill the disk.
//
// SmtpClient: one session with the site's mail server within one deadline,
// through PHP's own OpenSSL streams.
//
// Each block below is written into the scripts as it stands (PhpLibrary.h);
// SETTING_<NAME> is the value the settings give.

// @block MailMessage
// The whole message as mail() hands it on.
function mail_message($to, $subject, $body, $headers)
{
    $text = "To: $to\r\nSubject: $subject\r\n" . ($headers != "" ? "$headers\r\n" : "") . "\r\n$body\r\n";
    return preg_replace('/\r\n|\r|\n/', "\r\n", $text);
}

// @block KeptCopies
// Why the copies folder cannot take a copy of $size bytes, or "".
function keep_folder_problem($folder, $size)
{
    $limit = SETTING_KEEP_COPIES_LIMIT;
    if ($size > min($limit, SETTING_KEPT_COPY_LIMIT))
        return "the message has $size bytes, more than a copy may have";
    if (function_exists('posix_geteuid')) {
        $uid = posix_geteuid();
    } else {
        $probe = @tmpfile();
        $uid = $probe ? fstat($probe)['uid'] : -1;
        if ($probe)
            fclose($probe);
    }
    clearstatcache();
    $info = @lstat(rtrim($folder, "/") == "" ? "/" : rtrim($folder, "/"));
    if (!$info)
        return "there is no such folder";
    if (($info['mode'] & 0170000) == 0120000)
        return "it is a link, not the folder itself";
    if (($info['mode'] & 0170000) != 0040000)
        return "it is not a folder";
    if ($info['uid'] != $uid)
        return "it belongs to account $info[uid], not to the account PHP runs as ($uid)";
    if ($info['mode'] & 0022)
        return "other accounts may write to it (chmod 700 makes it yours alone)";
    $total = 0;
    foreach (@scandir($folder, SCANDIR_SORT_NONE) ?: array() as $name) {
        if (substr($name, -4) != ".eml")
            continue;
        $total += (int)@filesize(rtrim($folder, "/") . "/" . $name);
        if ($total + $size > $limit)
            return "the copies there have reached their bound of $limit bytes together";
    }
    return "";
}

// Keeps the message in the copies folder: the copy's path, or "" when it could not be kept.
function keep_copy($message)
{
    $folder = SETTING_KEEP_COPIES;
    $problem = keep_folder_problem($folder, strlen($message));
    if ($problem != "") {
        error_log(log_text("contact form: the message was not kept in $folder: $problem"));
        return "";
    }
    $base = rtrim($folder, "/") . "/" . date('Ymd-His') . "-" . bin2hex(random_bytes(6));
    $mask = umask(077);
    error_clear_last();
    $file = @fopen("$base.pending.eml", "x");
    umask($mask);
    $ok = $file && @fwrite($file, $message) === strlen($message) && @fflush($file)
        && (!function_exists('fsync') || @fsync($file));
    $error = error_get_last();
    if ($file && !@fclose($file))
        $ok = false;
    if ($ok)
        return $base;
    if ($file)
        @unlink("$base.pending.eml"); // never half a message
    error_log(log_text("contact form: the message could not be kept in $folder: " . ($error ? $error['message'] : "cannot write there")));
    return "";
}

// The copy's name tells whether the message was sent, was not, or may have been.
function copy_outcome($base, $sent, $unknown = false)
{
    if ($base != "" && !@rename("$base.pending.eml", $base . ($sent ? ".sent.eml" : ($unknown ? ".unknown.eml" : ".failed.eml"))))
        error_log(log_text("contact form: the kept copy $base.pending.eml could not be renamed"));
}

// @block SmtpClient
// The mail server, as the form was built for it.
function smtp_settings()
{
    return array('host' => SETTING_SMTP_HOST, 'port' => SETTING_SMTP_PORT, 'security' => SETTING_SMTP_SECURITY, 'user' => SETTING_SMTP_USER,
        'password' => SETTING_SMTP_PASSWORD, 'passwordFile' => SETTING_SMTP_PASSWORD_FILE, 'caFile' => SETTING_SMTP_CA_FILE,
        'timeLimit' => SETTING_SMTP_TIME_LIMIT);
}

// The time left of the session's one deadline, in seconds (0 once it has passed).
function smtp_left($deadline)
{
    return max(0, $deadline - microtime(true));
}

function smtp_wait($conn, $deadline)
{
    $left = smtp_left($deadline);
    stream_set_timeout($conn, (int)$left, (int)(($left - (int)$left) * 1000000));
}

// Writes all of $data, or false when the connection fails or the deadline passes first.
function smtp_write($conn, $data, $deadline)
{
    while ($data != "") {
        if (smtp_left($deadline) <= 0)
            return false;
        smtp_wait($conn, $deadline);
        $written = @fwrite($conn, $data);
        if (!$written)
            return false;
        $data = substr($data, $written);
    }
    return true;
}

// True when nothing the server sent waits to be read: not in PHP's buffer,
// nor on the connection (looked at without waiting). A server speaks only
// when spoken to, so a byte here answers a command not yet sent, whoever
// put it on the line.
function smtp_quiet($conn)
{
    if (stream_get_meta_data($conn)['unread_bytes'] > 0)
        return false;
    $read = array($conn);
    $none = null;
    if (!@stream_select($read, $none, $none, 0))
        return true;
    // Readable may also mean closed, or TLS records that carry no data.
    stream_set_blocking($conn, false);
    $byte = @fread($conn, 1);
    stream_set_blocking($conn, true);
    return $byte === false || $byte === "";
}

// The server's reply, all lines of it: its code, or 0 when the server closed
// the connection, kept silent until the deadline, or answered what is no
// reply (a line longer than RFC 5321 allows, with a margin, or too many of
// them). $timedOut tells the caller that no answer came in time.
function smtp_reply($conn, &$lines, $trace, $deadline, &$timedOut = null)
{
    $lines = array();
    $timedOut = false;
    $line = "";
    $code = "";
    $count = 0;
    while (true) {
        if (smtp_left($deadline) <= 0) {
            $timedOut = true;
            $lines[] = "(no answer in time)";
            return 0;
        }
        smtp_wait($conn, $deadline);
        $part = fgets($conn, 1025 - strlen($line));
        if ($part === false || $part === "") {
            $meta = stream_get_meta_data($conn);
            if (!$meta['timed_out'] && !$meta['eof'])
                continue;
            $timedOut = $meta['timed_out'];
            $lines[] = $meta['timed_out'] ? "(no answer in time)" : "(the server closed the connection)";
            return 0;
        }
        $line .= $part;
        if (substr($line, -1) != "\n") {
            if (strlen($line) < 1024)
                continue;
            $lines[] = log_text(substr($line, 0, 80)) . "…";
            $lines[] = "(a reply line longer than 1024 bytes)";
            return 0;
        }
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
        if (++$count >= 100) {
            $lines[] = "(a reply of more than 100 lines)";
            return 0;
        }
        $line = "";
    }
}

// The reply's lines as the failure shows them: one line, cut in the middle
// so that the reason at its end stays.
function smtp_failure_text($lines)
{
    $text = implode(" / ", $lines);
    return strlen($text) > 1000 ? substr($text, 0, 600) . " … " . substr($text, -300) : $text;
}

// Sends a command (none for the greeting) and checks the reply's code: the
// reply's lines, or false with the step and the reply in $failure.
// Bytes the server sent before the command's reply was due, or after the
// reply, end the session: the client and the server would be out of step.
// $failure[2] is true when no reply came in time.
function smtp_step($conn, $step, $command, $expected, &$failure, $trace, $deadline, $shown = null)
{
    if ($command !== null) {
        if (!smtp_quiet($conn)) {
            $failure = array($step, "(the server sent more than it was asked for)");
            return false;
        }
        if ($trace)
            $trace("C", $shown ?? $command);
        if (!smtp_write($conn, "$command\r\n", $deadline)) {
            $failure = array($step, smtp_left($deadline) > 0 ? "(the connection was lost while sending)" : "(no time left to send)");
            return false;
        }
    }
    $code = smtp_reply($conn, $lines, $trace, $deadline, $timedOut);
    if (!in_array($code, $expected)) {
        $failure = array($step, smtp_failure_text($lines), $timedOut);
        return false;
    }
    if (!smtp_quiet($conn)) {
        $failure = array($step, smtp_failure_text($lines) . " / (the server sent more than it was asked for)");
        return false;
    }
    return $lines;
}

// TLS 1.2 or later; the certificate and its host name were set to be checked
// when the connection was made.
function smtp_tls($conn, $step, &$failure, $deadline)
{
    smtp_wait($conn, $deadline);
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
function smtp_hello($conn, &$failure, $trace, $deadline)
{
    $name = preg_match('/^[a-z0-9]([a-z0-9.-]*[a-z0-9])?$/i', $_SERVER['SERVER_NAME'] ?? "") ? $_SERVER['SERVER_NAME'] : "localhost";
    $lines = smtp_step($conn, "EHLO", "EHLO $name", array(250), $failure, $trace, $deadline);
    if ($lines === false && preg_match('/^5[0-9][0-9]( |$)/', $failure[1]))
        $lines = smtp_step($conn, "HELO", "HELO $name", array(250), $failure, $trace, $deadline);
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

// The password from the file the settings name: a plain path (no stream
// wrapper such as http:// or data:) of a regular file of at most 4 KiB.
function smtp_password_file($path, &$failure)
{
    $refuse = function ($why) use ($path, &$failure) {
        $failure = array("password file", log_text("cannot read " . substr($path, 0, 200) . ": $why"));
        return false;
    };
    if (preg_match('~^[a-z][a-z0-9+.-]*:~i', $path))
        return $refuse("not the path of a file");
    clearstatcache();
    if (!@is_file($path))
        return $refuse(file_exists($path) ? "not a regular file" : "no such file");
    $file = @fopen($path, "rb");
    if (!$file) {
        $error = error_get_last();
        return $refuse($error ? $error['message'] : "cannot open it");
    }
    $info = fstat($file);
    $text = ($info['mode'] & 0170000) == 0100000 && $info['size'] <= 4096 ? fread($file, 4097) : false;
    fclose($file);
    if ($text === false || strlen($text) > 4096)
        return $refuse("not a regular file of at most 4096 bytes");
    return rtrim($text, "\r\n");
}

// Sends $message from $from to $to through the mail server, within one
// deadline for the whole session (counted from the post's arrival). False
// with array(step, the server's reply, unknown) in $failure when any step
// fails; unknown is true when the message was sent whole but the server's
// reply to it did not come in time, so that it may have been taken. $trace,
// when given, hears every line sent ("C") and received ("S").
function smtp_send($from, $to, $message, &$failure, $trace = null)
{
    $s = smtp_settings();
    $deadline = ($_SERVER['REQUEST_TIME_FLOAT'] ?? microtime(true)) + $s['timeLimit'];
    $failure = null;
    foreach (array("MAIL FROM" => $from, "RCPT TO" => $to) as $step => $address) {
        if ($address == "" || preg_match('/[\x00-\x20<>\x7f]/', $address)) {
            $failure = array($step, log_text("\"$address\" is not one plain address"), false);
            return false;
        }
    }
    $password = $s['password'];
    if ($s['user'] != "" && $s['passwordFile'] != "") {
        $password = smtp_password_file($s['passwordFile'], $failure);
        if ($password === false)
            return false;
    }
    if ($s['security'] != "none" && !extension_loaded('openssl')) {
        $failure = array("connect", "PHP on this server has no OpenSSL, which encrypted mail needs", false);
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
    $conn = @stream_socket_client("tcp://" . $s['host'] . ":" . $s['port'], $number, $text, min(10, max(0.1, smtp_left($deadline))),
        STREAM_CLIENT_CONNECT, stream_context_create(array('ssl' => $tls, 'socket' => array('tcp_nodelay' => true))));
    if (!$conn) {
        $failure = array("connect", log_text($text != "" ? $text : "error $number"), false);
        return false;
    }
    $sent = smtp_session($conn, $s, $password, $from, $to, $message, $failure, $trace, $deadline);
    // Said, not waited for: the mail's fate is settled before QUIT.
    if ($trace)
        $trace("C", "QUIT");
    smtp_write($conn, "QUIT\r\n", min($deadline, microtime(true) + 1));
    fclose($conn);
    if (!$sent)
        $failure[2] = $failure[0] == "message" && !empty($failure[2]);
    return $sent;
}

function smtp_session($conn, $s, $password, $from, $to, $message, &$failure, $trace, $deadline)
{
    if ($s['security'] == "tls") {
        if (!smtp_tls($conn, "TLS", $failure, $deadline))
            return false;
        if ($trace)
            $trace("-", "encrypted");
    }
    if (smtp_step($conn, "greeting", null, array(220), $failure, $trace, $deadline) === false)
        return false;
    $hello = smtp_hello($conn, $failure, $trace, $deadline);
    if ($hello === false)
        return false;
    if ($s['security'] == "starttls") {
        if (!smtp_offers($hello, "STARTTLS")) {
            $failure = array("STARTTLS", "the server does not offer STARTTLS: " . smtp_failure_text($hello));
            return false;
        }
        // smtp_step makes sure nothing came after the 220: what did would
        // be read as if it had come through TLS.
        if (smtp_step($conn, "STARTTLS", "STARTTLS", array(220), $failure, $trace, $deadline) === false
            || !smtp_tls($conn, "STARTTLS", $failure, $deadline))
            return false;
        if ($trace)
            $trace("-", "encrypted");
        $hello = smtp_hello($conn, $failure, $trace, $deadline);
        if ($hello === false)
            return false;
    }
    if ($s['user'] != "") {
        $kinds = smtp_offers($hello, "AUTH") ?: array();
        if (in_array("PLAIN", $kinds)) {
            $done = smtp_step($conn, "AUTH", "AUTH PLAIN " . base64_encode("\0" . $s['user'] . "\0" . $password),
                array(235), $failure, $trace, $deadline, "AUTH PLAIN (user name and password, not shown)");
        } elseif (in_array("LOGIN", $kinds)) {
            $done = smtp_step($conn, "AUTH", "AUTH LOGIN", array(334), $failure, $trace, $deadline)
                && smtp_step($conn, "AUTH", base64_encode($s['user']), array(334), $failure, $trace, $deadline, "(user name)")
                && smtp_step($conn, "AUTH", base64_encode($password), array(235), $failure, $trace, $deadline, "(password, not shown)");
        } else {
            $failure = array("AUTH", "the server offers neither AUTH PLAIN nor AUTH LOGIN: " . smtp_failure_text($hello));
            $done = false;
        }
        if ($done === false)
            return false;
    }
    if (smtp_step($conn, "MAIL FROM", "MAIL FROM:<$from>", array(250), $failure, $trace, $deadline) === false
        || smtp_step($conn, "RCPT TO", "RCPT TO:<$to>", array(250, 251), $failure, $trace, $deadline) === false
        || smtp_step($conn, "DATA", "DATA", array(354), $failure, $trace, $deadline) === false)
        return false;
    // Every line ends in CR LF, and a line that starts with a dot gets a second one.
    $data = preg_replace('/\r\n|\r|\n/', "\r\n", $message);
    if (substr($data, -2) != "\r\n")
        $data .= "\r\n";
    $data = preg_replace('/^\./m', '..', $data);
    if ($trace)
        $trace("C", "(the message, " . strlen($data) . " bytes)");
    if (!smtp_write($conn, $data, $deadline)) {
        $failure = array("message", smtp_left($deadline) > 0 ? "(the connection was lost while sending)" : "(no time left to send)");
        return false;
    }
    // The reply to the end of the message may use all the time that is left.
    return smtp_step($conn, "message", ".", array(250), $failure, $trace, $deadline) !== false;
}

