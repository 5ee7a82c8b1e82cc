// The mail-handler script. Its fixed blocks are templates: the script exactly
// as it is written out, one source line per output line, ⟦Name⟧ where a value
// goes and ⇥ for a tab. Some rows end in blanks, as the pages always had;
// the generator tests pin them. Which blocks are written, and the values of
// their marks, depend on the settings and are chosen in code below.

#include "ContactForm.h"
#include "Escaping.h"
#include "MailDelivery.h"

#include "platform/TextTemplate.h"

#include <string_view>

namespace contactform {

using detail::PhpDoubleQuoted;
using platform::appendTemplate;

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

// RFC 2047 encoded words of at most 45 bytes of text each, one a line.
function header_words($text)
{
    $words = array("");
    foreach (preg_split('//u', $text, -1, PREG_SPLIT_NO_EMPTY) as $char) {
        if (strlen(end($words) . $char) > 45)
            $words[] = "";
        $words[count($words) - 1] .= $char;
    }
    return "=?UTF-8?B?" . implode("?=\r\n =?UTF-8?B?", array_map('base64_encode', $words)) . "?=";
}

// Plain when it is printable ASCII that every mail program reads alike.
function mail_subject($subject)
{
    $subject = header_clean($subject, 900);
    if (preg_match('/^([!-~]([ -~]*[!-~])?)?$/', $subject) && strpos($subject, "=?") === false)
        return $subject;
    return header_words($subject);
}

// One mailbox whatever the name holds: the name quoted, or encoded words.
function mailbox($name, $address)
{
    $name = header_clean($name, 200);
    if ($name == "")
        return $address;
    if (preg_match('/^[ -~]*$/', $name))
        return '"' . addcslashes($name, '"\\') . "\" <$address>";
    return header_words($name) . " <$address>";
}

// A plain local@domain address, nothing that could add a second mailbox.
function one_mailbox($address)
{
    $atom = '[\w!#$%&\'*+\/=?^`{|}~-]+';
    $label = '[a-z0-9]([a-z0-9-]*[a-z0-9])?';
    return strlen($address) <= 254
        && preg_match('/^' . $atom . '(\.' . $atom . ')*@' . $label . '(\.' . $label . ')*$/i', $address);
}

)~";

constexpr std::string_view HourlyLimitTemplate = R"~(
// At most $limit mails from one visitor address in any hour. The times
// lie in a file of the temporary folder, one "time address" a line; a
// file that is not this script's own plain file is not used.
function below_hourly_limit($ip, $limit)
{
    $path = sys_get_temp_dir() . "/contactform-" . md5(__FILE__) . ".log";
    $mask = umask(077);
    $file = @fopen($path, "c+");
    umask($mask);
    if (!$file)
        return true;
    $opened = fstat($file);
    $named = @lstat($path);
    if (!$named || $named['ino'] != $opened['ino'] || $named['dev'] != $opened['dev'] || $opened['nlink'] != 1
        || ($opened['mode'] & 0170000) != 0100000 || !flock($file, LOCK_EX)) {
        fclose($file);
        return true;
    }
    $now = time();
    $kept = array();
    $count = 0;
    foreach (explode("\n", stream_get_contents($file)) as $line) {
        $entry = explode(" ", $line, 2);
        if (count($entry) == 2 && $now - (int)$entry[0] < 3600) {
            $kept[] = $line;
            $count += $entry[1] === $ip;
        }
    }
    $below = $count < $limit;
    if ($below)
        $kept[] = "$now $ip";
    ftruncate($file, 0);
    rewind($file);
    fwrite($file, implode("\n", $kept) . "\n");
    fflush($file);
    flock($file, LOCK_UN);
    fclose($file);
    return $below;
}

)~";

// Every posted field is read as text before anything looks at it.
constexpr std::string_view FieldReadingTemplate = R"~(
foreach (array(⟦Fields⟧) as $field)
    $_POST[$field] = form_text($_POST[$field] ?? "");
if (⟦Required⟧) {
$name=$_POST['name'];
$email=$_POST['email'];
$subject1=$_POST['subject'];
$message=$_POST['message'];
$ip=$_SERVER["REMOTE_ADDR"];
$host = gethostbyaddr($_SERVER['REMOTE_ADDR']);
$host = $ip.".".$host;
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
// text is UTF-8. A visitor's address that is not one plain mailbox is left
// out rather than let into a header.
constexpr std::string_view VisitorFromTemplate = R"~(
$email = one_mailbox($email) ? "From: " . mailbox($name, $email) . "\r\n" : "";
)~";

constexpr std::string_view SenderFromTemplate = R"~(
$email = "From: " . mailbox($name, ⟦Sender⟧) . "\r\n" . (one_mailbox($email) ? "Reply-To: " . mailbox($name, $email) . "\r\n" : "");
)~";

constexpr std::string_view ContentHeadersTemplate = R"~(
$email .= "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable";
)~";

constexpr std::string_view SendTemplate = R"~(
⟦Indent⟧$sent = mail($to, mail_subject($subject), $body, $email);
)~";

// Through the mail server, or with a kept copy: see MailDelivery.h.
constexpr std::string_view DeliverTemplate = R"~(
⟦Indent⟧$sent = deliver_mail($to, mail_subject($subject), $body, $email, $kept);
)~";

constexpr std::string_view HoneypotTemplate = R"~(
if ($_POST['⟦Field⟧'] != "")
  $sent = true; // only programs fill in the field people never see: nothing is sent
)~";

constexpr std::string_view HourlyLimitCheckTemplate = R"~(
⟦Keyword⟧ (!below_hourly_limit($ip, ⟦Limit⟧))
  $limited = true;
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
      <p><center><b><font color="#000000">Email was sucesfully sent⟦SentTo⟧</font></b></center><p>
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
⇥⇥⇥⇥if (isset($limited))
⇥⇥⇥⇥⇥echo "Too many emails were sent from your address in the last hour, please try again later<br>";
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

// The fields the script requires, in the fixed order name, email, subject,
// message. The first one is compared with the empty string, each later one is
// tested for a true value (so "0" counts as empty there). Every posted field
// has been read as text before, so a field that was not posted is empty.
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

    bool isFirst(const std::string& field) const { return !names.empty() && names.front() == field; }

    std::string condition() const
    {
        std::string text;
        for (const auto& field : names)
            text += isFirst(field) ? R"($_POST[')" + field + R"('] != "")" : R"( && $_POST[')" + field + R"('])";
        return text;
    }

    // The exact negation of the field's part of the condition, so the error
    // page names precisely the fields that stopped the mail.
    std::string emptyTest(const std::string& field) const
    {
        return isFirst(field) ? R"($_POST[')" + field + R"('] == "")" : R"(!$_POST[')" + field + R"('])";
    }
};

std::string PhpString(const std::string& text)
{
    return "\"" + PhpDoubleQuoted(text) + "\"";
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
    if (!settings.Honeypot && settings.MaxPerHour <= 0) {
        appendTemplate(lines, send, {{"Indent", ""}});
        return;
    }
    if (settings.Honeypot)
        appendTemplate(lines, HoneypotTemplate, {{"Field", HoneypotField}});
    if (settings.MaxPerHour > 0)
        appendTemplate(
            lines, HourlyLimitCheckTemplate,
            {{"Keyword", settings.Honeypot ? "elseif" : "if"}, {"Limit", std::to_string(settings.MaxPerHour)}});
    lines.push_back("else");
    appendTemplate(lines, send, {{"Indent", "  "}});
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

} // namespace

LineList BuildMailHandlerScript(const ContactFormSettings& settings)
{
    const RequiredFields required(settings);
    LineList lines;

    appendTemplate(lines, FunctionsTemplate);
    if (settings.MaxPerHour > 0)
        appendTemplate(lines, HourlyLimitTemplate);
    detail::AddMailDeliveryFunctions(lines, settings);
    appendTemplate(lines, FieldReadingTemplate,
                   {{"Fields", PostedFields(settings)}, {"Required", required.condition()}});
    AddRecipient(lines, settings);
    appendTemplate(lines, BodyTemplate, {{"Prefix", PhpString(settings.SubjectPrefix)}});
    AddMailHeaders(lines, settings);
    AddSending(lines, settings);
    appendTemplate(lines, SentStartTemplate);
    if (!settings.ThankYouUrl.empty())
        appendTemplate(lines, RedirectTemplate, {{"Location", PhpString("Location: " + settings.ThankYouUrl)}});
    appendTemplate(lines, SuccessPageTemplate,
                   {{"SentTo", settings.HideRecipient ? "" : " to: <?php echo htmlspecialchars($to) ?>"}});
    AddFieldErrors(lines, settings, required);
    if (settings.MaxPerHour > 0)
        appendTemplate(lines, HourlyLimitErrorTemplate);
    appendTemplate(lines, RefusedErrorTemplate);
    if (!settings.KeepCopies.empty())
        appendTemplate(lines, KeptErrorTemplate);
    appendTemplate(lines, ErrorPageEndTemplate);
    return lines;
}

} // namespace contactform
