<?php
// SPDX-License-Identifier: MIT
// The spam guard.
//
// GuardTokens: a token is "kind.time.id.mac". The form's script fetches one
// of kind "w", which holds only with its proof of work; the guard's page
// carries one of kind "c", for a browser that runs no script. The time is
// when it was issued, the id is random, and the mac is the HMAC-SHA-256 of
// the rest under a secret of this script's own, which no page and no mail
// shows.
//
// FolderTokens: the used tokens in the folder of the limits (see guard_use);
// with Redis, redis.php has guard_use.
//
// GuardPageFunctions: the guard's page gives the posted texts back in the
// form, says why, and ends the script; nothing of it is sent. The page
// itself (guard_page) is written by SpamGuard.cpp.
//
// Each block below is written into the scripts as it stands (PhpLibrary.h);
// SETTING_<NAME> is the value the settings give.

// @block GuardTokens
// The spam guard: signed tokens, each good once.
function guard_mac($text)
{
    return hash_hmac('sha256', $text, hex2bin(SETTING_GUARD_SECRET));
}

function guard_token($kind)
{
    $text = $kind . "." . time() . "." . bin2hex(random_bytes(8));
    return $text . "." . guard_mac($text);
}

// The answer to the form's script: a token, and how many leading zero bits
// the SHA-256 of "token:proof" must have.
function guard_challenge()
{
    header("Content-Type: application/json");
    header("Cache-Control: no-store");
    echo json_encode(array("token" => guard_token("w"), "bits" => SETTING_GUARD_WORK));
    exit;
}

function guard_proof_holds($token, $proof, $bits)
{
    if (!preg_match('/^[0-9]{1,16}$/D', $proof))
        return false;
    $hash = hash('sha256', "$token:$proof", true);
    for ($at = 0; $bits >= 8; $at++, $bits -= 8)
        if ($hash[$at] !== "\0")
            return false;
    return $bits == 0 || ord($hash[$at]) >> (8 - $bits) == 0;
}

// @block FolderTokens
function guard_error()
{
    $error = error_get_last();
    return $error ? $error['message'] : "unknown error";
}

// The folder of the used tokens, inside the folder of the limits' state in
// the temporary folder, which belongs to the account PHP runs as and which
// no other account may enter: array(folder, "") or array("", why it cannot
// be used).
function guard_folder()
{
    if (function_exists('posix_geteuid')) {
        $uid = posix_geteuid();
    } else {
        $probe = @tmpfile();
        if (!$probe)
            return array("", "cannot tell which account PHP runs as: " . guard_error());
        $uid = fstat($probe)['uid'];
        fclose($probe);
    }
    $dir = sys_get_temp_dir() . "/contactform-" . $uid . "-" . md5(__FILE__);
    foreach (array($dir, "$dir/tokens") as $folder) {
        $mask = umask(077);
        @mkdir($folder, 0700);
        umask($mask);
        $info = @lstat($folder);
        if (!$info)
            return array("", "cannot make the folder $folder: " . guard_error());
        if (($info['mode'] & 0170000) != 0040000)
            return array("", "$folder is not a folder");
        if ($info['uid'] != $uid)
            return array("", "the folder $folder belongs to account $info[uid], not to the account PHP runs as ($uid)");
        if ($info['mode'] & 077)
            return array("", "the folder $folder may be entered by other accounts");
    }
    return array("$dir/tokens", "");
}

// Drops a few used tokens of the hours whose tokens are all too old to hold,
// at each post: the folder keeps about a day of them, and a post's cost does
// not grow with them.
function guard_sweep($tokens)
{
    $budget = 64;
    $last = intdiv(time(), 3600) - 26;
    $hours = @opendir($tokens);
    while ($hours && $budget > 0 && ($hour = readdir($hours)) !== false) {
        if (!preg_match('/^[0-9]+$/D', $hour) || (int)$hour > $last)
            continue;
        $branches = @opendir("$tokens/$hour");
        while ($branches && $budget > 0 && ($branch = readdir($branches)) !== false) {
            if ($branch == "." || $branch == "..")
                continue;
            $files = @opendir("$tokens/$hour/$branch");
            while ($files && --$budget > 0 && ($file = readdir($files)) !== false)
                if ($file != "." && $file != "..")
                    @unlink("$tokens/$hour/$branch/$file");
            if ($files)
                closedir($files);
            if ($budget > 0)
                @rmdir("$tokens/$hour/$branch");
        }
        if ($branches)
            closedir($branches);
        if ($budget > 0)
            @rmdir("$tokens/$hour");
    }
    if ($hours)
        closedir($hours);
}

// Marks a token used: an empty file of its own in the folder of the hour it
// was issued, made only when there is none yet, so that of two posts with
// the same token one alone goes on. "" when it was marked, "used" when it
// was used before, else why it could not be kept.
function guard_use($time, $id)
{
    list($tokens, $problem) = guard_folder();
    if ($problem != "")
        return $problem;
    guard_sweep($tokens);
    $branch = $tokens . "/" . intdiv($time, 3600) . "/" . substr($id, 0, 2);
    $mask = umask(077);
    @mkdir(dirname($branch), 0700);
    @mkdir($branch, 0700);
    $file = @fopen($branch . "/" . substr($id, 2), "x");
    umask($mask);
    if ($file) {
        fclose($file);
        return "";
    }
    if (@lstat($branch . "/" . substr($id, 2)))
        return "used";
    return "cannot keep the used token in $branch: " . guard_error();
}

// @block TokenChecks
// Why the posted token lets no mail go, or "" when it does (it is then used
// up); and whether the reason lies with the server rather than the post.
function guard_token_problem($token, $proof)
{
    if ($token === "")
        return array("no form token", false);
    $part = explode(".", $token);
    if (count($part) != 4 || !preg_match('/^[wc]$/D', $part[0]) || !preg_match('/^[0-9]{1,12}$/D', $part[1])
        || !preg_match('/^[0-9a-f]{16}$/D', $part[2]) || !hash_equals(guard_mac("$part[0].$part[1].$part[2]"), $part[3]))
        return array("a form token that is not genuine", false);
    $age = time() - (int)$part[1];
    if ($age < SETTING_GUARD_SECONDS)
        return array("a form token sent $age seconds after it was issued", false);
    if ($age > 86400)
        return array("a form token older than 24 hours", false);
    if ($part[0] == "w" && !guard_proof_holds($token, $proof, SETTING_GUARD_WORK))
        return array("a form token without its proof of work", false);
    $used = guard_use((int)$part[1], $part[2]);
    if ($used == "used")
        return array("a form token used before", false);
    return array($used == "" ? "" : "the used form tokens cannot be kept: $used", true);
}

function guard_check_token()
{
    list($problem, $server) = guard_token_problem(form_text($_POST['form_token'] ?? ""), form_text($_POST['form_proof'] ?? ""));
    if ($problem === "")
        return;
    if ($server)
        guard_refuse($problem, "Your message could not be checked just now and was not sent, please press Send again in a while.");
    guard_refuse($problem, "To keep robots out, please check your message and press Send again.");
}

// A post from a page of another site sends nothing. Origin names the page's
// site, or else Referer does; a post that names none (or "null", as from a
// page that sends no referrer) goes on to the token check.
function guard_check_origin($allowed)
{
    $named = form_text($_SERVER['HTTP_ORIGIN'] ?? "");
    if ($named === "" || $named === "null")
        $named = form_text($_SERVER['HTTP_REFERER'] ?? "");
    if ($named === "")
        return;
    $parts = parse_url($named);
    if (is_array($parts) && isset($parts['scheme'], $parts['host'])) {
        $scheme = strtolower($parts['scheme']);
        $host = strtolower($parts['host']);
        $usual = $scheme == "https" ? 443 : 80;
        $port = $parts['port'] ?? $usual;
        $own = strtolower(form_text($_SERVER['HTTP_HOST'] ?? ""));
        if ($allowed ? in_array("$scheme://$host:$port", $allowed, true)
                     : $own !== "" && ($own === "$host:$port" || ($own === $host && $port == $usual)))
            return;
    }
    error_log("Contact form " . __FILE__ . ": no mail was sent: a post from another site (" . header_clean($named, 100) . ")");
    http_response_code(403);
    header("Content-Type: text/plain; charset=UTF-8");
    echo "This form takes messages only from the pages of its own site.\n";
    exit;
}

// @block LinkCount
// The links in the visitor's texts: http://, https:// and www. addresses.
function guard_links()
{
    return preg_match_all('~https?://|(?<![/.\w])www\.~i', $_POST['name'] . " " . $_POST['subject'] . " " . $_POST['message']);
}

// @block GuardPageFunctions
function guard_value($field, $before = "")
{
    echo $before . htmlspecialchars($_POST[$field] ?? "");
}

function guard_selected($name)
{
    if (($_POST['sendto'] ?? "") === $name)
        echo " selected";
}

function guard_refuse($why, $page)
{
    error_log("Contact form " . __FILE__ . ": no mail was sent: $why");
    guard_page($page);
}

