// SPDX-License-Identifier: MIT
// The spam guard. Its fixed blocks are templates as in MailHandlerScript.cpp.

#include "SpamGuard.h"
#include "Escaping.h"
#include "PhpLibrary.h"

#include "contactform/core/PhpLibraryText.h"

#include "platform/Random.h"
#include "platform/Services.h"
#include "text/TextTemplate.h"

#include <cctype>
#include <cstring>
#include <string_view>

namespace contactform::detail {

using sitekit::text::appendTemplate;

namespace {

// The guard's page gives the posted texts back in the form, says why, and
// ends the script; nothing of it is sent (php/guard.php).
constexpr std::string_view PageStartTemplate = R"~(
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
    platform::Bytes secret;
    try {
        secret = platform::randomBytes(32);
    } catch (const platform::Error& e) {
        const platform::SysError* refusal = e.system();
        throw platform::Error(std::string("Cannot make the spam guard's secret: ")
                              + (refusal ? std::strerror(refusal->code) : e.what()));
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : secret) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

void AddSpamGuardFunctions(LineList& lines, const ContactFormSettings& settings, const PhpLibrary& library)
{
    if (!HasGuardPage(settings))
        return;
    if (settings.SpamGuard) {
        library.append(lines, php::GuardTokens);
        library.append(lines, UsesRedisStateStore(settings) ? php::RedisTokens : php::FolderTokens);
        library.append(lines, php::TokenChecks);
    }
    if (settings.MaxLinks >= 0)
        library.append(lines, php::LinkCount);
    library.append(lines, php::GuardPageFunctions);
    appendTemplate(lines, PageStartTemplate);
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
