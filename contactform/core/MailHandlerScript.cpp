// SPDX-License-Identifier: MIT
// The mail-handler script. Its functions are the PHP library of php/*.php
// (PhpLibrary.h); its own code and pages are templates: the script exactly
// as it is written out, one source line per output line, ⟦Name⟧ where a value
// goes and ⇥ for a tab. Some rows end in blanks, as the pages always had;
// the generator tests pin them. Which blocks are written, and the values of
// their marks, depend on the settings and are chosen in code below.

#include "ContactForm.h"
#include "Escaping.h"
#include "MailDelivery.h"
#include "MailMessage.h"
#include "PhpLibrary.h"
#include "RedisStateStore.h"
#include "SpamGuard.h"

#include "contactform/core/PhpLibraryText.h"

#include "text/TextTemplate.h"

#include <string_view>
#include <vector>

namespace contactform {

using detail::PhpString;
using sitekit::text::appendTemplate;

namespace {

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

// An error the classic page names besides the empty fields (PageErrors).
constexpr std::string_view ClassicErrorTemplate = R"~(
⇥⇥⇥⇥if (⟦Condition⟧)
⇥⇥⇥⇥⇥echo "⟦Text⟧<br>";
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

struct PageError {
    std::string_view condition;
    std::string_view text;
};

// The errors both styles' error pages name after the empty fields, in their
// order, each with the test that tells it. An address typed that no mail can
// carry is refused, never left out. $sent is set only once every required
// field was filled in and the mail was handed over, so there it means the
// mail server refused it.
std::vector<PageError> PageErrors(const ContactFormSettings& settings)
{
    std::vector<PageError> errors = {{"$visitor_mail === false", "Email address is not valid"}};
    if (HasHourlyLimit(settings))
        errors.insert(errors.end(),
                      {{R"(($limited ?? "") === "visitor")",
                        "Too many emails were sent from your address in the last hour, please try again later"},
                       {R"(($limited ?? "") === "all")",
                        "Too many emails were sent through this form in the last hour, please try again later"},
                       {R"(($limited ?? "") === "unchecked")",
                        "The number of emails sent in the last hour could not be checked, please try again later"}});
    errors.push_back({"isset($sent)", "The mail server did not accept the email"});
    if (!settings.KeepCopies.empty())
        errors.push_back({"!empty($kept)", "Your message was kept and will be read"});
    return errors;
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
    for (const PageError& error : PageErrors(settings))
        appendTemplate(lines, AccessibleErrorTemplate, {{"Condition", error.condition}, {"Text", error.text}});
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
    const detail::PhpLibrary library(settings);
    LineList lines = {"<?php"};

    library.append(lines, php::PostedText);
    detail::AddMessageFunctions(lines, settings, library);
    // The store serves the limits and the spam guard's used tokens.
    if (HasHourlyLimit(settings))
        library.append(lines, php::VisitorAddress);
    if (UsesRedisStateStore(settings) && (HasHourlyLimit(settings) || settings.SpamGuard))
        detail::AddRedisStateStoreFunctions(lines, settings, library);
    else if (HasHourlyLimit(settings))
        library.append(lines, php::FolderLimits);
    detail::AddMailDeliveryFunctions(lines, settings, library);
    if (accessible)
        library.append(lines, php::FormAddress);
    detail::AddSpamGuardFunctions(lines, settings, library);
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
    for (const PageError& error : PageErrors(settings))
        appendTemplate(lines, ClassicErrorTemplate, {{"Condition", error.condition}, {"Text", error.text}});
    appendTemplate(lines, ErrorPageEndTemplate);
    return lines;
}

} // namespace contactform
