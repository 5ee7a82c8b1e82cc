// SPDX-License-Identifier: MIT
// The spam guard. Its fixed blocks are templates as in MailHandlerScript.cpp.

#include "SpamGuard.h"
#include "Escaping.h"

#include "platform/Services.h"
#include "text/TextTemplate.h"

#include <sys/random.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace contactform::detail {

using sitekit::text::appendTemplate;

namespace {

// A token is "kind.time.id.mac". The form's script fetches one of kind "w",
// which holds only with its proof of work; the guard's page carries one of
// kind "c", for a browser that runs no script. The time is when it was
// issued, the id is random, and the mac is the HMAC-SHA-256 of the rest
// under a secret of this script's own, which no page and no mail shows.
constexpr std::string_view TokenTemplate = R"~(
// The spam guard: signed tokens, each good once.
function guard_mac($text)
{
    return hash_hmac('sha256', $text, hex2bin('⟦Secret⟧'));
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
    echo json_encode(array("token" => guard_token("w"), "bits" => ⟦Bits⟧));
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

)~";

// The used tokens in the folder of the limits (see guard_use).
constexpr std::string_view FolderTokensTemplate = R"~(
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

)~";

// The used tokens in the Redis the limits count in, which all the site's web
// servers share: a token used on one is used on every other.
constexpr std::string_view RedisTokensTemplate = R"~(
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

)~";

constexpr std::string_view TokenChecksTemplate = R"~(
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
    if ($age < ⟦Seconds⟧)
        return array("a form token sent $age seconds after it was issued", false);
    if ($age > 86400)
        return array("a form token older than 24 hours", false);
    if ($part[0] == "w" && !guard_proof_holds($token, $proof, ⟦Bits⟧))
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

)~";

constexpr std::string_view LinkCountTemplate = R"~(
// The links in the visitor's texts: http://, https:// and www. addresses.
function guard_links()
{
    return preg_match_all('~https?://|(?<![/.\w])www\.~i', $_POST['name'] . " " . $_POST['subject'] . " " . $_POST['message']);
}

)~";

// The guard's page gives the posted texts back in the form, says why, and
// ends the script; nothing of it is sent.
constexpr std::string_view PageFunctionsTemplate = R"~(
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

function guard_page($reason)
{
    header("Cache-Control: no-store");
?>
)~";

constexpr std::string_view ClassicPageStartTemplate = R"~(
<html>
<head>
<title>Please check your message</title>
</head>
<body bgcolor="#ffffff" text="#666666">

<p>&nbsp;</p>
<center>
<table border="1" cellpadding="3" cellspacing="0" width="400" bordercolor="#919191" bgcolor="#E6E6E6">
  <tr>
    <td width="100%">
      <p><b><font color="#000000"><?php echo htmlspecialchars($reason); ?></font></b></p>
)~";

constexpr std::string_view ClassicPageEndTemplate = R"~(
    </td>
  </tr>
</table>
</center>
</body>
</html>
<?php
    exit;
}

)~";

constexpr std::string_view AccessiblePageTextTemplate = R"~(
<h1>Please check your message</h1>
<p><?php echo htmlspecialchars($reason); ?></p>
)~";

constexpr std::string_view AccessiblePageEndTemplate = R"~(
</main>
</body>
</html>
<?php
    exit;
}

)~";

constexpr std::string_view ChallengeCheckTemplate = R"~(
if (($_SERVER['REQUEST_METHOD'] ?? "") === "GET" && isset($_GET['challenge']))
    guard_challenge();
guard_check_origin(array(⟦Origins⟧));
)~";

constexpr std::string_view LinkCheckTemplate = R"~(
if (guard_links() > ⟦Links⟧)
    guard_refuse("more than ⟦Links⟧ links", "Your message holds more than ⟦Links⟧ links (web addresses), please take some out and press Send again.");
)~";

constexpr std::string_view TokenCheckTemplate = R"~(
if (⟦Required⟧)
    guard_check_token();
)~";

constexpr std::string_view FieldsTemplate = R"~(
<input type="hidden" name="form_token" value="⟦Token⟧">
<input type="hidden" name="form_proof" value="">
)~";

// Fetches a token from the script when the page loads, finds its proof of
// work with Web Crypto a slice of hashes at a time, the next slice a timer
// task of its own so that the page loads, draws and takes input between
// them, and keeps both for the form; a
// Send before that waits and says so. The fields are filled in only by a
// Send, so that a program that posts the form itself sends no token; and a
// Send sooner than the token's wait after the page loaded posts none
// either, so that a program that presses Send at once gets the script's
// page however long the proof took. Without Web Crypto (which browsers
// give only to pages served over https or from this computer) the fields
// stay empty, and the script answers with its page that asks for the second
// press.
constexpr std::string_view ScriptTemplate = R"~(
<script>
(function () {
    "use strict";
    var form = document.currentScript.previousElementSibling;
    var status = form.querySelector("[role=status]");
    var loaded = Date.now(), solved = null, ready = false, waiting = false, early = false;
    function fill() {
        if (solved && !early) {
            form.elements.form_token.value = solved[0];
            form.elements.form_proof.value = solved[1];
        }
    }
    form.addEventListener("submit", function (event) {
        early = early || Date.now() - loaded < ⟦Wait⟧;
        if (ready) {
            fill();
            return;
        }
        event.preventDefault();
        waiting = true;
        status.textContent = "Checking\u2026";
    });
    function done() {
        ready = true;
        if (waiting) {
            fill();
            status.textContent = "";
            HTMLFormElement.prototype.submit.call(form);
        }
    }
    var subtle = window.isSecureContext && window.crypto && window.crypto.subtle;
    if (!subtle || !window.fetch || !window.TextEncoder || !window.URL) {
        done();
        return;
    }
    function zeroBits(hash, bits) {
        var bytes = new Uint8Array(hash), at = 0;
        for (; bits >= 8; at++, bits -= 8)
            if (bytes[at] !== 0)
                return false;
        return bits === 0 || bytes[at] >> (8 - bits) === 0;
    }
    function solve(token, bits) {
        var encoder = new TextEncoder(), next = 0;
        return new Promise(function (resolve, reject) {
            function slice() {
                var first = next, hashes = [];
                for (var i = 0; i < 1024; i++)
                    hashes.push(subtle.digest("SHA-256", encoder.encode(token + ":" + (first + i))));
                next += 1024;
                Promise.all(hashes).then(function (found) {
                    for (var i = 0; i < found.length; i++)
                        if (zeroBits(found[i], bits))
                            return resolve(String(first + i));
                    setTimeout(slice, 0);
                }, reject);
            }
            slice();
        });
    }
    var address = new URL(form.action);
    address.search = "?challenge";
    fetch(address.href, { cache: "no-store", credentials: "same-origin" })
        .then(function (answer) { return answer.json(); })
        .then(function (challenge) {
            return solve(challenge.token, challenge.bits).then(function (proof) {
                solved = [challenge.token, proof];
            });
        })
        .catch(function () {})
        .then(done);
})();
</script>
)~";

// The origin as the script compares it: scheme, host and port, in small
// letters.
std::string OriginKey(const std::string& origin)
{
    std::string key;
    for (char c : origin)
        key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t hostStart = key.find("://") + 3;
    const size_t portColon = key.rfind(':');
    if (key.back() == ']' || portColon < hostStart)
        key += key.starts_with("https") ? ":443" : ":80";
    return key;
}

} // namespace

bool HasGuardPage(const ContactFormSettings& settings)
{
    return settings.SpamGuard || settings.MaxLinks >= 0;
}

std::string RandomSecretHex()
{
    unsigned char secret[32];
    for (size_t filled = 0; filled < sizeof secret;) {
        const ssize_t got = getrandom(secret + filled, sizeof secret - filled, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            throw platform::Error(std::string("Cannot make the spam guard's secret: ") + std::strerror(errno));
        filled += static_cast<size_t>(got);
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : secret) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

void AddSpamGuardFunctions(LineList& lines, const ContactFormSettings& settings)
{
    if (!HasGuardPage(settings))
        return;
    if (settings.SpamGuard) {
        appendTemplate(lines, TokenTemplate,
                       {{"Secret", RandomSecretHex()}, {"Bits", std::to_string(settings.SpamGuardWork)}});
        appendTemplate(lines, UsesRedisStateStore(settings) ? RedisTokensTemplate : FolderTokensTemplate);
        appendTemplate(
            lines, TokenChecksTemplate,
            {{"Bits", std::to_string(settings.SpamGuardWork)}, {"Seconds", std::to_string(settings.SpamGuardSeconds)}});
    }
    if (settings.MaxLinks >= 0)
        appendTemplate(lines, LinkCountTemplate);
    appendTemplate(lines, PageFunctionsTemplate);
    const LineList form = BuildPostedFormMarkup(settings);
    if (settings.Style == MarkupStyle::Accessible) {
        AddAccessiblePageStart(lines, settings, "Please check your message");
        appendTemplate(lines, AccessiblePageTextTemplate);
        lines.insert(lines.end(), form.begin(), form.end());
        appendTemplate(lines, AccessiblePageEndTemplate);
    } else {
        appendTemplate(lines, ClassicPageStartTemplate);
        lines.insert(lines.end(), form.begin(), form.end());
        appendTemplate(lines, ClassicPageEndTemplate);
    }
}

void AddSpamGuardChecks(LineList& lines, const ContactFormSettings& settings, const std::string& required)
{
    if (settings.SpamGuard) {
        std::string origins;
        for (const auto& origin : settings.AllowedOrigins)
            origins += (origins.empty() ? "" : ", ") + PhpString(OriginKey(origin));
        appendTemplate(lines, ChallengeCheckTemplate, {{"Origins", origins}});
    }
    if (settings.MaxLinks >= 0)
        appendTemplate(lines, LinkCheckTemplate, {{"Links", std::to_string(settings.MaxLinks)}});
    if (settings.SpamGuard)
        appendTemplate(lines, TokenCheckTemplate, {{"Required", required}});
}

void AddSpamGuardFormFields(LineList& lines, const ContactFormSettings& settings, bool posted)
{
    if (!settings.SpamGuard)
        return;
    appendTemplate(lines, FieldsTemplate, {{"Token", posted ? "<?php echo guard_token('c'); ?>" : ""}});
    lines.push_back(settings.Style == MarkupStyle::Accessible ? R"(<p class="contact-form-status" role="status"></p>)"
                                                              : R"(<span role="status"></span>)");
}

void AddSpamGuardFormScript(LineList& lines, const ContactFormSettings& settings)
{
    if (settings.SpamGuard)
        appendTemplate(lines, ScriptTemplate, {{"Wait", std::to_string(settings.SpamGuardSeconds * 1000)}});
}

} // namespace contactform::detail
