<?php
// SPDX-License-Identifier: MIT
// The limits per hour.
//
// VisitorAddress: the limits count each visitor by address, whichever store
// keeps their state (the folder below, or Redis: redis.php).
//
// FolderLimits: their state lies in a folder of the temporary folder that
// belongs to the account PHP runs as and that no other account may enter, so
// that no other account can lift or reset them; the limits keep theirs in
// its subfolder "limits" (every folder checked alike), and leave whatever
// else the folder holds alone. When the state cannot be used safely the post
// is refused and the reason goes to the server's error log: the limits never
// lapse unnoticed.
//
// A limit's file holds one line per key: the key, the number of its mails,
// then the mails of the last hour as "second:count". The limit for all
// visitors has one file; the visitors are spread by the hash of their address
// over 4096 files, so that a post reads and writes a few kilobytes however
// many visitors the hour has seen. A key's line moves to the end whenever it
// changes, so lines whose mails are all older than an hour gather at the
// start, where each write drops a few, and each post sweeps another file of
// its folder.
//
// A post takes its place under the lock of each file it counts in and lets
// go of the locks before the mail is sent; a mail that is not sent gives its
// place back. So the counts are exact, and no post waits for another's mail.
// The files are written over in place, never replaced, since each is its own
// lock.
//
// Each block below is written into the scripts as it stands (PhpLibrary.h);
// SETTING_<NAME> is the value the settings give.

// @block VisitorAddress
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

// @block FolderLimits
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

