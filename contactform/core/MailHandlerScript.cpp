// SPDX-License-Identifier: MIT
// The mail-handler script. Its fixed blocks are templates: the script exactly
// as it is written out, one source line per output line, ⟦Name⟧ where a value
// goes and ⇥ for a tab. Some rows end in blanks, as the pages always had;
// the generator tests pin them. Which blocks are written, and the values of
// their marks, depend on the settings and are chosen in code below.

#include "ContactForm.h"
#include "Escaping.h"
#include "MailDelivery.h"
#include "MailMessage.h"
#include "RedisStateStore.h"
#include "SpamGuard.h"

#include "text/TextTemplate.h"

#include <string_view>

namespace contactform {

using detail::PhpString;
using sitekit::text::appendTemplate;

namespace {

// The functions the script's first lines define. A posted field that was
// not posted, or not as text, is empty; NUL bytes are dropped, and bytes that
// are not UTF-8 are read as Latin-1, so that the mail's declared character
// set holds.
constexpr std::string_view FunctionsTemplate = R"~(
<?php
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

)~";

// The limits per hour count each visitor by address, whichever store keeps
// their state (the folder below, or Redis: RedisStateStore.h).
constexpr std::string_view VisitorAddressTemplate = R"~(
// The visitor the limit counts: the connecting address, or behind a trusted
// proxy the right-most forwarded address that is not a trusted proxy. An
// IPv6 visitor counts by the /64 a subscriber usually holds whole.
function visitor_address($proxies)
{
    $trusted = array_map('inet_pton', $proxies);
    $visitor = @inet_pton($_SERVER['REMOTE_ADDR'] ?? "");
    if ($visitor !== false && in_array($visitor, $trusted, true)) {
        foreach (array_reverse(explode(",", $_SERVER['HTTP_X_FORWARDED_FOR'] ?? "")) as $hop) {
            $address = @inet_pton(trim($hop));
            if ($address === false)
                break;
            $visitor = $address;
            if (!in_array($address, $trusted, true))
                break;
        }
    }
    if ($visitor === false)
        return "unknown";
    if (strlen($visitor) == 16 && substr($visitor, 0, 12) == str_repeat("\0", 10) . "\xff\xff")
        $visitor = substr($visitor, 12);
    if (strlen($visitor) == 4)
        return inet_ntop($visitor);
    return inet_ntop(substr($visitor, 0, 8) . str_repeat("\0", 8)) . "/64";
}

)~";

// The limits per hour. Their state lies in a folder of the temporary folder
// that belongs to the account PHP runs as and that no other account may
// enter, so that no other account can lift or reset them; the limits keep
// theirs in its subfolder "limits" (every folder checked alike), and leave
// whatever else the folder holds alone. When the state cannot be used safely
// the post is refused and the reason goes to the server's error log: the
// limits never lapse unnoticed.
//
// A limit's file holds one line per key: the key, the number of its mails,
// then the mails of the last hour as "second:count". The limit for all
// visitors has one file; the visitors are spread by the hash of their
// address over 4096 files, so that
// a post reads and writes a few kilobytes however many visitors the hour has
// seen. A key's line moves to the end whenever it changes, so lines whose
// mails are all older than an hour gather at the start, where each write
// drops a few, and each post sweeps another file of its folder.
//
// A post takes its place under the lock of each file it counts in and lets
// go of the locks before the mail is sent; a mail that is not sent gives its
// place back. So the counts are exact, and no post waits for another's mail.
// The files are written over in place, never replaced, since each is its
// own lock.
constexpr std::string_view FolderLimitTemplate = R"~(
function limit_error()
{
    $error = error_get_last();
    return $error ? $error['message'] : "unknown error";
}

// A file of the state folder as this account's own plain file, opened only
// after it was seen to be one and checked again once open; false otherwise.
function limit_file($path, $mode, $uid)
{
    $named = @lstat($path);
    if ($named && ($named['mode'] & 0170000) != 0100000)
        return false;
    $mask = umask(077);
    $file = @fopen($path, $mode);
    umask($mask);
    if (!$file)
        return false;
    $opened = fstat($file);
    $named = @lstat($path);
    if (!$named || $named['ino'] != $opened['ino'] || $named['dev'] != $opened['dev'] || $opened['nlink'] != 1
        || ($opened['mode'] & 0170000) != 0100000 || $opened['uid'] != $uid) {
        fclose($file);
        return false;
    }
    return $file;
}

// A folder of the state, made when missing: "" when it is this account's own
// and no other account may enter it, else why not.
function limit_folder($dir, $uid)
{
    $info = @lstat($dir);
    if (!$info) {
        $mask = umask(077);
        @mkdir($dir, 0700);
        umask($mask);
        $info = @lstat($dir);
    }
    if (!$info)
        return "cannot make the folder $dir: " . limit_error();
    if (($info['mode'] & 0170000) != 0040000)
        return "$dir is not a folder";
    if ($info['uid'] != $uid)
        return "the folder $dir belongs to account $info[uid], not to the account PHP runs as ($uid)";
    if ($info['mode'] & 077)
        return "the folder $dir may be entered by other accounts";
    return "";
}

// The limits that apply, each array(reason, path, key, most, uid), in the
// order their locks are taken; or why their state cannot be used.
function limit_places($visitor, $perVisitor, $all)
{
    if (function_exists('posix_geteuid')) {
        $uid = posix_geteuid();
    } else {
        $probe = @tmpfile();
        if (!$probe)
            return "cannot tell which account PHP runs as: " . limit_error();
        $uid = fstat($probe)['uid'];
        fclose($probe);
    }
    $dir = sys_get_temp_dir() . "/contactform-" . $uid . "-" . md5(__FILE__) . "/limits";
    $hash = md5($visitor);
    $visitors = "$dir/visitors/" . substr($hash, 0, 2);
    $folders = $perVisitor > 0 ? array(dirname($dir), $dir, dirname($visitors), $visitors) : array(dirname($dir), $dir);
    foreach ($folders as $folder) {
        $problem = limit_folder($folder, $uid);
        if ($problem != "")
            return $problem;
    }
    $places = array();
    if ($perVisitor > 0)
        $places[] = array('reason' => "visitor", 'path' => "$visitors/" . $hash[2], 'key' => $visitor, 'most' => $perVisitor, 'uid' => $uid);
    if ($all > 0)
        $places[] = array('reason' => "all", 'path' => "$dir/all", 'key' => "*", 'most' => $all, 'uid' => $uid);
    return $places;
}

// Opens the place's file and locks it: the place with its open 'file' and
// its 'text', or why not. Each file is its own lock, and is never removed
// or replaced, so a post that waited for the lock holds the file that counts.
function limit_lock($place, $wait = true)
{
    $file = limit_file($place['path'], "c+", $place['uid']);
    if (!$file)
        return "cannot open " . $place['path'] . " as a plain file of this account: " . limit_error();
    if (!flock($file, $wait ? LOCK_EX : LOCK_EX | LOCK_NB)) {
        fclose($file);
        return "cannot lock " . $place['path'];
    }
    $text = stream_get_contents($file);
    if ($text === false) {
        flock($file, LOCK_UN);
        fclose($file);
        return "cannot read " . $place['path'] . ": " . limit_error();
    }
    $place['file'] = $file;
    $place['text'] = rtrim($text, "\n") == "" ? "" : rtrim($text, "\n") . "\n";
    $place['size'] = strlen($text);
    return $place;
}

function limit_unlock($place)
{
    flock($place['file'], LOCK_UN);
    fclose($place['file']);
}

// Writes the text over the locked file in one write, line feeds filling what
// the old text was longer, so that a post stopped halfway never leaves a
// text cut short; then cuts the file to its text. "" or why it failed.
function limit_write($place, $text)
{
    $padded = $text . str_repeat("\n", max(0, $place['size'] - strlen($text)));
    if (!rewind($place['file']) || fwrite($place['file'], $padded) !== strlen($padded) || !fflush($place['file'])
        || !ftruncate($place['file'], strlen($text)))
        return "cannot write " . $place['path'] . ": " . limit_error();
    return "";
}

// Cuts the key's line out of the text: array(count, mails) of its mails of
// the last hour, "second:count ..." oldest first. A line keeps the sum of its
// mails after the key, so that a post looks at no more than the mails that
// have just grown older than an hour, however many the line holds.
function limit_cut(&$text, $key, $since)
{
    $at = strpos("\n" . $text, "\n$key ");
    if ($at === false)
        return array(0, "");
    $end = strpos($text, "\n", $at);
    $end = $end === false ? strlen($text) : $end + 1;
    $line = trim(substr($text, $at + strlen($key) + 1, $end - $at - strlen($key) - 1));
    $text = substr($text, 0, $at) . substr($text, $end);
    $from = strpos($line, " ");
    if ($from === false)
        return array(0, "");
    $count = (int)substr($line, 0, $from);
    for ($from++; $from < strlen($line) && (int)substr($line, $from, 12) <= $since; $from = $next + 1) {
        $next = strpos($line, " ", $from);
        $next = $next === false ? strlen($line) : $next;
        $colon = strpos($line, ":", $from);
        $count -= $colon !== false && $colon < $next ? (int)substr($line, $colon + 1, $next - $colon - 1) : 1;
    }
    $mails = (string)substr($line, $from);
    return array($mails == "" ? 0 : $count, $mails);
}

// The mails with one more (or, $change -1, one less) in the second $now.
function limit_change($mails, $now, $change)
{
    $at = strrpos(" " . $mails, " $now:");
    if ($at === false)
        return $change > 0 ? trim("$mails $now:1") : $mails;
    $end = strpos($mails . " ", " ", $at);
    $count = (int)substr($mails, $at + strlen("$now:"), $end - $at - strlen("$now:")) + $change;
    $pair = $count > 0 ? "$now:$count" : "";
    return trim(preg_replace('/  +/', ' ', substr($mails, 0, $at) . $pair . substr($mails, $end)));
}

// The text with the key's line at its end, without the few lines at its
// start whose last mail is older than an hour.
function limit_join($text, $key, $count, $mails, $since)
{
    for ($start = 0, $dropped = 0; $dropped < 8 && $start < strlen($text); $dropped++) {
        $end = strpos($text, "\n", $start);
        $end = $end === false ? strlen($text) : $end;
        $line = substr($text, $start, $end - $start);
        $space = strrpos($line, " ");
        if ($space !== false && (int)substr($line, $space + 1) > $since)
            break;
        $start = $end + 1;
    }
    $text = (string)substr($text, $start);
    if ($text != "" && substr($text, -1) != "\n")
        $text .= "\n";
    if ($mails == "")
        return $text;
    return "$text$key $count $mails\n";
}

// Another visitors' file of the folder, picked at random, loses the lines
// older than an hour, so that a flood's lines go once it is over; one that
// another post holds is left for later.
function limit_sweep($place, $since)
{
    $other = $place;
    $other['path'] = dirname($place['path']) . "/" . dechex(random_int(0, 15));
    if ($other['path'] == $place['path'] || !@lstat($other['path']))
        return;
    $other = limit_lock($other, false);
    if (is_string($other))
        return;
    $text = limit_join($other['text'], "", 0, "", $since);
    if ($text != $other['text'])
        limit_write($other, $text);
    limit_unlock($other);
}

// Takes the post's place in every limit, or in none when one is reached:
// false when the mail may go (it is counted already), else why not:
// "visitor", "all" or "unchecked". The locks are let go before the mail is
// sent.
function hourly_limit_reached($visitor, $perVisitor, $all)
{
    global $hourly_limit;
    $now = time();
    $places = limit_places($visitor, $perVisitor, $all);
    $problem = is_string($places) ? $places : "";
    $locked = array();
    $reached = false;
    foreach (is_string($places) ? array() : $places as $place) {
        $place = limit_lock($place);
        if (is_string($place)) {
            $problem = $place;
            break;
        }
        $text = $place['text'];
        list($count, $mails) = limit_cut($text, $place['key'], $now - 3600);
        if ($count >= $place['most'])
            $reached = $place['reason'];
        $place['new'] = limit_join($text, $place['key'], $count + 1, limit_change($mails, $now, 1), $now - 3600);
        $locked[] = $place;
        if ($reached)
            break;
    }
    $written = array();
    foreach ($problem != "" || $reached ? array() : $locked as $place) {
        $problem = limit_write($place, $place['new']);
        if ($problem != "")
            break;
        $written[] = $place;
    }
    // A limit counted before another failed is taken back: the post is refused.
    foreach ($problem != "" ? $written : array() as $place)
        limit_write(array('size' => strlen($place['new'])) + $place, $place['text']);
    // The limit for all first, which every post waits for.
    foreach (array_reverse($locked) as $place)
        limit_unlock($place);
    if ($locked && $locked[0]['reason'] == "visitor")
        limit_sweep($locked[0], $now - 3600);
    if ($reached)
        return $reached;
    if ($problem == "") {
        $hourly_limit = array($places, $now);
        return false;
    }
    error_log("Contact form " . __FILE__ . ": no mail was sent, the limits per hour could not be checked: $problem");
    return "unchecked";
}

// Only a sent mail counts: a mail that was not sent gives its place back.
function hourly_limit_count($sent)
{
    global $hourly_limit;
    list($places, $now) = $hourly_limit;
    if ($sent)
        return;
    foreach ($places as $place) {
        $place = limit_lock($place);
        if (is_string($place)) {
            $problem = $place;
        } else {
            $text = $place['text'];
            list($count, $mails) = limit_cut($text, $place['key'], $now - 3600);
            $left = limit_change($mails, $now, -1);
            $count -= $left === $mails ? 0 : 1;
            $problem = limit_write($place, limit_join($text, $place['key'], $count, $left, time() - 3600));
            limit_unlock($place);
        }
        if ($problem != "")
            error_log("Contact form " . __FILE__ . ": a mail that was not sent still counts: $problem");
    }
}

)~";

// Every posted field is read as text before anything looks at it.
constexpr std::string_view FieldReadingTemplate = R"~(
foreach (array(⟦Fields⟧) as $field)
    $_POST[$field] = form_text($_POST[$field] ?? "");
)~";

constexpr std::string_view RequiredFieldsTemplate = R"~(
$visitor_mail = mail_address($_POST['email']);
if (⟦Required⟧ && $visitor_mail !== false) {
$name=$_POST['name'];
$email=$_POST['email'];
$subject1=$_POST['subject'];
$message=$_POST['message'];
$ip=$_SERVER["REMOTE_ADDR"];
)~";

constexpr std::string_view HostLookupTemplate = R"~(
$host = gethostbyaddr($_SERVER['REMOTE_ADDR']);
$host = $ip.".".$host;
)~";

// The resolver may take seconds, and PHP cannot bound the lookup.
constexpr std::string_view HostAddressTemplate = R"~(
$host = $ip; // the address alone: no post waits for the resolver
)~";

constexpr std::string_view TimeStampTemplate = R"~(
$mon=date('m');
$day=date('j');
$year=date('y');
$hour=date('g');
$min=date('i');
$sec=date('s');
$hour=$hour-2;
if($hour<=0) { $hour+=12; }
$ts = "$hour:$min:$sec on $day/$mon/$year";


)~";

constexpr std::string_view SingleRecipientTemplate = R"~(
$to=⟦Address⟧;
)~";

// Strict comparison: PHP's switch compares loosely, which would make names
// such as "1", " 1" and "01" all match the first of them.
constexpr std::string_view RecipientChoiceStartTemplate = R"~(
switch (true)
{
)~";

constexpr std::string_view RecipientChoiceEntryTemplate = R"~(
case $_POST['sendto'] === ⟦Name⟧:
  $to=⟦Address⟧;
  break;
)~";

constexpr std::string_view RecipientChoiceEndTemplate = R"~(
default:
  $to=⟦Address⟧;
}
 
)~";

// The text's line breaks are the script file's own, whatever the upload made
// of them; the mail gets CR LF, and no line longer than 76.
constexpr std::string_view BodyTemplate = R"~(
$subject=⟦Prefix⟧." $subject1";

$body="
Message from: $name
Subject: $subject1
E-mail: $email

Message: 
$message

Host: $host
Time: $ts";
$body = quoted_printable_encode(preg_replace('/\r\n|\r|\n/', "\r\n", $body));

)~";

// The headers besides To and Subject: who the mail is from, and that its
// text is UTF-8. The visitor's address is there as one plain mailbox (a
// post with an address that cannot be one never gets here).
constexpr std::string_view VisitorFromTemplate = R"~(
$email = $visitor_mail != "" ? "From: " . mailbox($name, $visitor_mail, 6) . "\r\n" : "";
)~";

constexpr std::string_view SenderFromTemplate = R"~(
$email = "From: " . mailbox($name, ⟦Sender⟧, 6) . "\r\n" . ($visitor_mail != "" ? "Reply-To: " . mailbox($name, $visitor_mail, 10) . "\r\n" : "");
)~";

constexpr std::string_view ContentHeadersTemplate = R"~(
$email .= "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable";
)~";

constexpr std::string_view SendTemplate = R"~(
⟦Indent⟧$sent = send_mail($to, mail_subject($subject), $body, $email⟦Envelope⟧);
)~";

// Through the mail server, or with a kept copy: see MailDelivery.h.
constexpr std::string_view DeliverTemplate = R"~(
⟦Indent⟧$sent = deliver_mail($to, mail_subject($subject), $body, $email, $kept);
)~";

constexpr std::string_view HoneypotTemplate = R"~(
if ($_POST['⟦Field⟧'] != "")
  $sent = true; // only programs fill in the field people never see: nothing is sent
)~";

constexpr std::string_view HourlyLimitSendTemplate = R"~(
⟦Keyword⟧ (!($limited = hourly_limit_reached(visitor_address(array(⟦Proxies⟧)), ⟦PerVisitor⟧, ⟦All⟧))) {
⟦Send⟧
  hourly_limit_count($sent);
}
)~";

constexpr std::string_view SentStartTemplate = R"~(
}
if (!empty($sent)) {
)~";

constexpr std::string_view RedirectTemplate = R"~(
header(⟦Location⟧, true, 303);
exit;
)~";

constexpr std::string_view SuccessPageTemplate = R"~(
?>

<html>
<head>
<title>Email Sent</title>
</head>
<body bgcolor="#ffffff" text="#666666">

<p>&nbsp;</p>
<center>
<table border="1" cellpadding="3" cellspacing="0" width="400" bordercolor="#919191" bgcolor="#E6E6E6">
  <tr>
    <td width="100%">
      <p><center><b><font color="#000000">⟦Sent⟧</font></b></center><p>
      <b>Subject:</b> <?php echo htmlspecialchars($subject1); ?><br>
      <b>From:</b> <?php echo htmlspecialchars($_POST['email']); ?> <br>
      <b>Message:</b> <br>
      <?php echo htmlspecialchars($message); ?>
      
    </td>
  </tr>
</table>

</body>
</html>

<?php
} else {
?>

<html>
<head>
⇥<title>Contact email error</title>
</head>

<body bgcolor="#ffffff" text="#666666">
<p>
<table border="1" cellpadding="3" cellspacing="0" width="400" bordercolor="#919191" bgcolor="#E6E6E6">
  <tr>
    <td width="100%">
⇥⇥⇥<center>
⇥⇥⇥<b>There was an error with processing the email.</b><br>
⇥⇥⇥<p>
⇥⇥⇥<font color="#FF0000">Errors where:</font><br>
⇥⇥⇥<?php
)~";

// The error page names each empty required field; its test is the exact
// negation of the field's part of the script's condition.
constexpr std::string_view NameErrorTemplate = R"~(
⇥⇥⇥⇥If (⟦Empty⟧)
⇥⇥⇥⇥⇥echo "Name feild is empty<br>";
⇥
)~";

constexpr std::string_view EmailErrorTemplate = R"~(
⇥⇥⇥⇥If (⟦Empty⟧) 
⇥⇥⇥⇥⇥echo "Email feild is empty<br>";

)~";

constexpr std::string_view SubjectErrorTemplate = R"~(
⇥⇥⇥⇥if (⟦Empty⟧) 
⇥⇥⇥⇥⇥echo "Subject feild is empty<br>";
⇥⇥
)~";

constexpr std::string_view MessageErrorTemplate = R"~(
⇥⇥⇥⇥if (⟦Empty⟧) 
⇥⇥⇥⇥⇥echo "Message feild is empty<br>";⇥
)~";

constexpr std::string_view HourlyLimitErrorTemplate = R"~(
⇥⇥⇥⇥if (($limited ?? "") === "visitor")
⇥⇥⇥⇥⇥echo "Too many emails were sent from your address in the last hour, please try again later<br>";
⇥⇥⇥⇥if (($limited ?? "") === "all")
⇥⇥⇥⇥⇥echo "Too many emails were sent through this form in the last hour, please try again later<br>";
⇥⇥⇥⇥if (($limited ?? "") === "unchecked")
⇥⇥⇥⇥⇥echo "The number of emails sent in the last hour could not be checked, please try again later<br>";
)~";

// An address typed that no mail can carry is refused, never left out.
constexpr std::string_view AddressErrorTemplate = R"~(
⇥⇥⇥⇥if ($visitor_mail === false)
⇥⇥⇥⇥⇥echo "Email address is not valid<br>";
)~";

// $sent is set only once every required field was filled in and the mail was
// handed over, so here it means the mail server refused it.
constexpr std::string_view RefusedErrorTemplate = R"~(
⇥⇥⇥⇥if (isset($sent))
⇥⇥⇥⇥⇥echo "The mail server did not accept the email<br>";
)~";

constexpr std::string_view KeptErrorTemplate = R"~(
⇥⇥⇥⇥if (!empty($kept))
⇥⇥⇥⇥⇥echo "Your message was kept and will be read<br>";
)~";

constexpr std::string_view ErrorPageEndTemplate = R"~(
⇥⇥⇥?>
⇥⇥<p>
⇥⇥Email message wasn't sent
      
    </td>
  </tr>
</table>
</body>
</html>

<?php
}
?>
)~";

// The accessible style's pages. The script knows only itself, not the page
// that holds the form; the link back takes the address the browser came
// from when it is a page of this same site, and the script's own folder
// otherwise (where the form's page lies), so it never leads a visitor to
// another site.
constexpr std::string_view FormAddressTemplate = R"~(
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

)~";

// Both pages' head: the language, the character set, a width that follows
// the phone's, and a few rules of their own whose colours keep a contrast of
// more than 4.5:1.
constexpr std::string_view AccessiblePageStartTemplate = R"~(
<!DOCTYPE html>
<html lang="⟦Language⟧">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>⟦Title⟧</title>
<style>
body { margin: 0; padding: 1rem; background: #ffffff; color: #1a1a1a; font-family: Verdana, Geneva, sans-serif; line-height: 1.5; }
main { box-sizing: border-box; max-width: 40rem; margin: 0 auto; overflow-wrap: break-word; }
h1 { font-size: 1.5rem; margin: 0 0 1rem; }
dt { font-weight: bold; }
dd { margin: 0 0 0.75rem; }
.contact-form-message { white-space: pre-wrap; }
.contact-form-errors { color: #b3261e; font-weight: bold; }
a { color: #1a5fb4; }
a:focus { outline: 3px solid #1a5fb4; outline-offset: 2px; }
</style>
</head>
<body>
<main>
)~";

constexpr std::string_view AccessibleSuccessPageTemplate = R"~(
<h1>Email sent</h1>
<p>⟦Sent⟧</p>
<dl>
<dt>Subject:</dt>
<dd><?php echo htmlspecialchars($subject1); ?></dd>
<dt>From:</dt>
<dd><?php echo htmlspecialchars($_POST['email']); ?></dd>
<dt>Message:</dt>
<dd class="contact-form-message"><?php echo htmlspecialchars($message); ?></dd>
</dl>
<p><a href="<?php echo htmlspecialchars(form_address()); ?>">Back to the form</a></p>
</main>
</body>
</html>
<?php
} else {
?>
)~";

constexpr std::string_view AccessibleErrorListStartTemplate = R"~(
<h1>Email message wasn't sent</h1>
<p>There was an error with processing the email.</p>
<p class="contact-form-errors">Errors were:</p>
<ul>
<?php
)~";

constexpr std::string_view AccessibleErrorTemplate = R"~(
if (⟦Condition⟧)
    echo "<li>⟦Text⟧</li>\n";
)~";

constexpr std::string_view AccessibleErrorPageEndTemplate = R"~(
?>
</ul>
<p><a href="<?php echo htmlspecialchars(form_address()); ?>">Back to the form</a></p>
</main>
</body>
</html>
<?php
}
?>
)~";

// The fields the script requires, in the fixed order name, email, subject,
// message, each compared with the empty string ("0" is a value the visitor
// typed). Every posted field has been read as text before, so a field that
// was not posted is empty.
struct RequiredFields {
    std::vector<std::string> names;

    explicit RequiredFields(const ContactFormSettings& s)
    {
        if (s.ValidateName)
            names.emplace_back("name");
        if (s.ValidateEmail)
            names.emplace_back("email");
        if (s.ValidateSubject)
            names.emplace_back("subject");
        if (s.ValidateMessage)
            names.emplace_back("message");
    }

    std::string condition() const
    {
        std::string text;
        for (const auto& field : names)
            text += (text.empty() ? "" : " && ") + std::string(R"($_POST[')") + field + R"('] != "")";
        return text;
    }

    // The exact negation of the field's part of the condition, so the error
    // page names precisely the fields that stopped the mail.
    static std::string emptyTest(const std::string& field) { return R"($_POST[')" + field + R"('] == "")"; }
};

bool HasHourlyLimit(const ContactFormSettings& settings)
{
    return settings.MaxPerHour > 0 || settings.MaxPerHourAll > 0;
}

std::string PostedFields(const ContactFormSettings& settings)
{
    std::string fields = "'name', 'email', 'subject', 'message'";
    if (settings.Mode == RecipientMode::List)
        fields += ", 'sendto'";
    if (settings.Honeypot)
        fields += std::string(", '") + HoneypotField + "'";
    return fields;
}

void AddRecipient(LineList& lines, const ContactFormSettings& settings)
{
    if (settings.Mode == RecipientMode::Single) {
        appendTemplate(lines, SingleRecipientTemplate, {{"Address", PhpString(settings.SingleAddress)}});
        return;
    }
    appendTemplate(lines, RecipientChoiceStartTemplate);
    for (const auto& entry : settings.Recipients)
        appendTemplate(lines, RecipientChoiceEntryTemplate,
                       {{"Name", PhpString(entry.Name)}, {"Address", PhpString(entry.Address)}});
    const std::string fallback = settings.Recipients.empty() ? std::string() : settings.Recipients.front().Address;
    appendTemplate(lines, RecipientChoiceEndTemplate, {{"Address", PhpString(fallback)}});
}

void AddMailHeaders(LineList& lines, const ContactFormSettings& settings)
{
    if (settings.SenderAddress.empty())
        appendTemplate(lines, VisitorFromTemplate);
    else
        appendTemplate(lines, SenderFromTemplate, {{"Sender", PhpString(settings.SenderAddress)}});
    appendTemplate(lines, ContentHeadersTemplate);
}

// The mail is sent unless the honeypot is filled in or the limit is reached;
// each is one more branch before the sending.
void AddSending(LineList& lines, const ContactFormSettings& settings)
{
    const std::string_view send = detail::UsesMailDelivery(settings) ? DeliverTemplate : SendTemplate;
    const std::string envelope = detail::EnvelopeArgument(settings.SenderAddress);
    if (!settings.Honeypot && !HasHourlyLimit(settings)) {
        appendTemplate(lines, send, {{"Indent", ""}, {"Envelope", envelope}});
        return;
    }
    if (settings.Honeypot)
        appendTemplate(lines, HoneypotTemplate, {{"Field", HoneypotField}});
    if (!HasHourlyLimit(settings)) {
        lines.push_back("else");
        appendTemplate(lines, send, {{"Indent", "  "}, {"Envelope", envelope}});
        return;
    }
    std::string proxies;
    for (const auto& proxy : settings.TrustedProxies)
        proxies += (proxies.empty() ? "" : ", ") + PhpString(proxy);
    const std::string_view limitSend = UsesRedisStateStore(settings) ? detail::RedisLimitSendTemplate
                                                                     : HourlyLimitSendTemplate;
    appendTemplate(lines, limitSend,
                   {{"Keyword", settings.Honeypot ? "elseif" : "if"},
                    {"Proxies", proxies},
                    {"PerVisitor", std::to_string(settings.MaxPerHour)},
                    {"All", std::to_string(settings.MaxPerHourAll)},
                    {"Send", sitekit::text::expandTemplate(send, {{"Indent", "  "}, {"Envelope", envelope}}).front()}});
}

void AddFieldErrors(LineList& lines, const ContactFormSettings& settings, const RequiredFields& required)
{
    const struct {
        bool required;
        const char* field;
        std::string_view errorTemplate;
    } checks[] = {
        {settings.ValidateName, "name", NameErrorTemplate},
        {settings.ValidateEmail, "email", EmailErrorTemplate},
        {settings.ValidateSubject, "subject", SubjectErrorTemplate},
        {settings.ValidateMessage, "message", MessageErrorTemplate},
    };
    for (const auto& check : checks)
        if (check.required)
            appendTemplate(lines, check.errorTemplate, {{"Empty", required.emptyTest(check.field)}});
}

// The success page's headline. A message the mail server may or may not have
// taken (its answer did not come in time) was kept: the visitor is told so,
// and that there is no need to send it again.
std::string SentHeadline(const ContactFormSettings& settings, const std::string& sent)
{
    const std::string headline = sent + (settings.HideRecipient ? "" : " to: <?php echo htmlspecialchars($to) ?>");
    if (settings.SmtpHost.empty() || settings.KeepCopies.empty())
        return headline;
    return R"(<?php if (($kept ?? false) === "unknown") { ?>Your message was received and kept and will be read, )"
           R"(there is no need to send it again<?php } else { ?>)"
        + headline + "<?php } ?>";
}

// The pages in the accessible style: the same answers, the same texts with
// their spelling put right, in today's HTML.
void AddAccessiblePages(LineList& lines, const ContactFormSettings& settings, const RequiredFields& required)
{
    lines.push_back("?>");
    appendTemplate(lines, AccessiblePageStartTemplate, {{"Language", settings.PageLanguage}, {"Title", "Email sent"}});
    appendTemplate(lines, AccessibleSuccessPageTemplate,
                   {{"Sent", SentHeadline(settings, "Email was successfully sent")}});
    appendTemplate(lines, AccessiblePageStartTemplate,
                   {{"Language", settings.PageLanguage}, {"Title", "Contact email error"}});
    appendTemplate(lines, AccessibleErrorListStartTemplate);
    const struct {
        bool required;
        const char* field;
        const char* text;
    } fields[] = {
        {settings.ValidateName, "name", "Name field is empty"},
        {settings.ValidateEmail, "email", "Email field is empty"},
        {settings.ValidateSubject, "subject", "Subject field is empty"},
        {settings.ValidateMessage, "message", "Message field is empty"},
    };
    for (const auto& field : fields)
        if (field.required)
            appendTemplate(lines, AccessibleErrorTemplate,
                           {{"Condition", required.emptyTest(field.field)}, {"Text", field.text}});
    appendTemplate(lines, AccessibleErrorTemplate,
                   {{"Condition", "$visitor_mail === false"}, {"Text", "Email address is not valid"}});
    if (HasHourlyLimit(settings)) {
        appendTemplate(
            lines, AccessibleErrorTemplate,
            {{"Condition", R"(($limited ?? "") === "visitor")"},
             {"Text", "Too many emails were sent from your address in the last hour, please try again later"}});
        appendTemplate(
            lines, AccessibleErrorTemplate,
            {{"Condition", R"(($limited ?? "") === "all")"},
             {"Text", "Too many emails were sent through this form in the last hour, please try again later"}});
        appendTemplate(
            lines, AccessibleErrorTemplate,
            {{"Condition", R"(($limited ?? "") === "unchecked")"},
             {"Text", "The number of emails sent in the last hour could not be checked, please try again later"}});
    }
    appendTemplate(lines, AccessibleErrorTemplate,
                   {{"Condition", "isset($sent)"}, {"Text", "The mail server did not accept the email"}});
    if (!settings.KeepCopies.empty())
        appendTemplate(lines, AccessibleErrorTemplate,
                       {{"Condition", "!empty($kept)"}, {"Text", "Your message was kept and will be read"}});
    appendTemplate(lines, AccessibleErrorPageEndTemplate);
}

} // namespace

void detail::AddAccessiblePageStart(LineList& lines, const ContactFormSettings& settings, const std::string& title)
{
    appendTemplate(lines, AccessiblePageStartTemplate, {{"Language", settings.PageLanguage}, {"Title", title}});
}

LineList BuildMailHandlerScript(const ContactFormSettings& settings)
{
    const bool accessible = settings.Style == MarkupStyle::Accessible;
    const RequiredFields required(settings);
    LineList lines;

    appendTemplate(lines, FunctionsTemplate);
    detail::AddMessageFunctions(lines, settings);
    // The store serves the limits and the spam guard's used tokens.
    if (HasHourlyLimit(settings))
        appendTemplate(lines, VisitorAddressTemplate);
    if (UsesRedisStateStore(settings) && (HasHourlyLimit(settings) || settings.SpamGuard))
        detail::AddRedisStateStoreFunctions(lines, settings);
    else if (HasHourlyLimit(settings))
        appendTemplate(lines, FolderLimitTemplate);
    detail::AddMailDeliveryFunctions(lines, settings);
    if (accessible)
        appendTemplate(lines, FormAddressTemplate);
    detail::AddSpamGuardFunctions(lines, settings);
    appendTemplate(lines, FieldReadingTemplate, {{"Fields", PostedFields(settings)}});
    detail::AddSpamGuardChecks(lines, settings, required.condition());
    appendTemplate(lines, RequiredFieldsTemplate, {{"Required", required.condition()}});
    appendTemplate(lines, settings.HostLookup ? HostLookupTemplate : HostAddressTemplate);
    appendTemplate(lines, TimeStampTemplate);
    AddRecipient(lines, settings);
    appendTemplate(lines, BodyTemplate, {{"Prefix", PhpString(settings.SubjectPrefix)}});
    AddMailHeaders(lines, settings);
    AddSending(lines, settings);
    appendTemplate(lines, SentStartTemplate);
    if (!settings.ThankYouUrl.empty())
        appendTemplate(lines, RedirectTemplate, {{"Location", PhpString("Location: " + settings.ThankYouUrl)}});
    if (accessible) {
        AddAccessiblePages(lines, settings, required);
        return lines;
    }
    appendTemplate(lines, SuccessPageTemplate, {{"Sent", SentHeadline(settings, "Email was sucesfully sent")}});
    AddFieldErrors(lines, settings, required);
    appendTemplate(lines, AddressErrorTemplate);
    if (HasHourlyLimit(settings))
        appendTemplate(lines, HourlyLimitErrorTemplate);
    appendTemplate(lines, RefusedErrorTemplate);
    if (!settings.KeepCopies.empty())
        appendTemplate(lines, KeptErrorTemplate);
    appendTemplate(lines, ErrorPageEndTemplate);
    return lines;
}

} // namespace contactform
