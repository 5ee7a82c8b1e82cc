#include "ContactForm.h"
#include "Escaping.h"

namespace contactform {

using detail::PhpDoubleQuoted;
using detail::Tabs;

namespace {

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

// The functions the script's first lines define, and the reading of every
// posted field as text. A field that was not posted, or not as text, is
// empty; NUL bytes are dropped, and bytes that are not UTF-8 are read as
// Latin-1, so that the mail's declared character set holds.
void AddPostedFieldReading(LineList& lines, const ContactFormSettings& settings)
{
    auto add = [&lines](std::string line) { lines.push_back(std::move(line)); };
    add(R"(// A posted value as text: not text is empty, NUL bytes go, bytes that are not UTF-8 are Latin-1.)");
    add(R"(function form_text($value))");
    add(R"({)");
    add(R"(    if (!is_string($value)))");
    add(R"(        return "";)");
    add(R"(    $value = str_replace("\0", "", $value);)");
    add(R"(    if (preg_match('//u', $value)))");
    add(R"(        return $value;)");
    add(R"(    return preg_replace_callback('/[\x80-\xff]/', function ($byte) {)");
    add(R"(        $code = ord($byte[0]);)");
    add(R"(        return chr(0xc0 | $code >> 6) . chr(0x80 | ($code & 0x3f));)");
    add(R"(    }, $value);)");
    add(R"(})");
    add(R"()");
    add(R"(// Header texts: no control characters, at most $max bytes, never a character cut in two.)");
    add(R"(function header_clean($text, $max))");
    add(R"({)");
    add(R"(    $text = preg_replace('/[\x00-\x1f\x7f]/', '', form_text($text));)");
    add(R"(    if (strlen($text) > $max) {)");
    add(R"(        while ($max > 0 && (ord($text[$max]) & 0xc0) == 0x80))");
    add(R"(            $max--;)");
    add(R"(        $text = substr($text, 0, $max);)");
    add(R"(    })");
    add(R"(    return $text;)");
    add(R"(})");
    add(R"()");
    add(R"(// RFC 2047 encoded words of at most 45 bytes of text each, one a line.)");
    add(R"(function header_words($text))");
    add(R"({)");
    add(R"(    $words = array("");)");
    add(R"(    foreach (preg_split('//u', $text, -1, PREG_SPLIT_NO_EMPTY) as $char) {)");
    add(R"(        if (strlen(end($words) . $char) > 45))");
    add(R"(            $words[] = "";)");
    add(R"(        $words[count($words) - 1] .= $char;)");
    add(R"(    })");
    add(R"(    return "=?UTF-8?B?" . implode("?=\r\n =?UTF-8?B?", array_map('base64_encode', $words)) . "?=";)");
    add(R"(})");
    add(R"()");
    add(R"(// Plain when it is printable ASCII that every mail program reads alike.)");
    add(R"(function mail_subject($subject))");
    add(R"({)");
    add(R"(    $subject = header_clean($subject, 900);)");
    add(R"(    if (preg_match('/^([!-~]([ -~]*[!-~])?)?$/', $subject) && strpos($subject, "=?") === false))");
    add(R"(        return $subject;)");
    add(R"(    return header_words($subject);)");
    add(R"(})");
    add(R"()");
    add(R"(// One mailbox whatever the name holds: the name quoted, or encoded words.)");
    add(R"(function mailbox($name, $address))");
    add(R"({)");
    add(R"(    $name = header_clean($name, 200);)");
    add(R"(    if ($name == ""))");
    add(R"(        return $address;)");
    add(R"(    if (preg_match('/^[ -~]*$/', $name)))");
    add(R"(        return '"' . addcslashes($name, '"\\') . "\" <$address>";)");
    add(R"(    return header_words($name) . " <$address>";)");
    add(R"(})");
    add(R"()");
    add(R"(// A plain local@domain address, nothing that could add a second mailbox.)");
    add(R"(function one_mailbox($address))");
    add(R"({)");
    add(R"(    $atom = '[\w!#$%&\'*+\/=?^`{|}~-]+';)");
    add(R"(    $label = '[a-z0-9]([a-z0-9-]*[a-z0-9])?';)");
    add(R"(    return strlen($address) <= 254)");
    add(R"(        && preg_match('/^' . $atom . '(\.' . $atom . ')*@' . $label . '(\.' . $label . ')*$/i', $address);)");
    add(R"(})");
    add(R"()");
    if (settings.MaxPerHour > 0) {
        add(R"(// At most $limit mails from one visitor address in any hour. The times)");
        add(R"(// lie in a file of the temporary folder, one "time address" a line; a)");
        add(R"(// file that is not this script's own plain file is not used.)");
        add(R"(function below_hourly_limit($ip, $limit))");
        add(R"({)");
        add(R"(    $path = sys_get_temp_dir() . "/contactform-" . md5(__FILE__) . ".log";)");
        add(R"(    $mask = umask(077);)");
        add(R"(    $file = @fopen($path, "c+");)");
        add(R"(    umask($mask);)");
        add(R"(    if (!$file))");
        add(R"(        return true;)");
        add(R"(    $opened = fstat($file);)");
        add(R"(    $named = @lstat($path);)");
        add(R"(    if (!$named || $named['ino'] != $opened['ino'] || $named['dev'] != $opened['dev'] || $opened['nlink'] != 1)");
        add(R"(        || ($opened['mode'] & 0170000) != 0100000 || !flock($file, LOCK_EX)) {)");
        add(R"(        fclose($file);)");
        add(R"(        return true;)");
        add(R"(    })");
        add(R"(    $now = time();)");
        add(R"(    $kept = array();)");
        add(R"(    $count = 0;)");
        add(R"(    foreach (explode("\n", stream_get_contents($file)) as $line) {)");
        add(R"(        $entry = explode(" ", $line, 2);)");
        add(R"(        if (count($entry) == 2 && $now - (int)$entry[0] < 3600) {)");
        add(R"(            $kept[] = $line;)");
        add(R"(            $count += $entry[1] === $ip;)");
        add(R"(        })");
        add(R"(    })");
        add(R"(    $below = $count < $limit;)");
        add(R"(    if ($below))");
        add(R"(        $kept[] = "$now $ip";)");
        add(R"(    ftruncate($file, 0);)");
        add(R"(    rewind($file);)");
        add(R"(    fwrite($file, implode("\n", $kept) . "\n");)");
        add(R"(    fflush($file);)");
        add(R"(    flock($file, LOCK_UN);)");
        add(R"(    fclose($file);)");
        add(R"(    return $below;)");
        add(R"(})");
        add(R"()");
    }
    std::string fields = "'name', 'email', 'subject', 'message'";
    if (settings.Mode == RecipientMode::List)
        fields += ", 'sendto'";
    if (settings.Honeypot)
        fields += std::string(", '") + HoneypotField + "'";
    add(R"(foreach (array()" + fields + R"() as $field))");
    add(R"(    $_POST[$field] = form_text($_POST[$field] ?? "");)");
}

// The headers besides To and Subject: who the mail is from, and that its
// text is UTF-8. A visitor's address that is not one plain mailbox is left
// out rather than let into a header.
void AddMailHeaders(LineList& lines, const ContactFormSettings& settings)
{
    if (settings.SenderAddress.empty()) {
        lines.push_back(R"($email = one_mailbox($email) ? "From: " . mailbox($name, $email) . "\r\n" : "";)");
    } else {
        lines.push_back(
            R"($email = "From: " . mailbox($name, )" + PhpString(settings.SenderAddress)
            + R"() . "\r\n" . (one_mailbox($email) ? "Reply-To: " . mailbox($name, $email) . "\r\n" : "");)");
    }
    lines.push_back(
        R"($email .= "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable";)");
}

void AddSending(LineList& lines, const ContactFormSettings& settings)
{
    const std::string send = R"($sent = mail($to, mail_subject($subject), $body, $email);)";
    if (!settings.Honeypot && settings.MaxPerHour <= 0) {
        lines.push_back(send);
        return;
    }
    std::string keyword = "if";
    if (settings.Honeypot) {
        lines.push_back(keyword + R"( ($_POST[')" + HoneypotField + R"('] != ""))");
        lines.push_back(R"(  $sent = true; // only programs fill in the field people never see: nothing is sent)");
        keyword = "elseif";
    }
    if (settings.MaxPerHour > 0) {
        lines.push_back(keyword + R"( (!below_hourly_limit($ip, )" + std::to_string(settings.MaxPerHour) + R"()))");
        lines.push_back(R"(  $limited = true;)");
    }
    lines.push_back(R"(else)");
    lines.push_back("  " + send);
}

} // namespace

LineList BuildMailHandlerScript(const ContactFormSettings& settings)
{
    const RequiredFields required(settings);
    LineList lines;
    auto add = [&lines](std::string line) { lines.push_back(std::move(line)); };

    add(R"(<?php)");
    AddPostedFieldReading(lines, settings);
    add(R"(if ()" + required.condition() + R"() {)");
    add(R"($name=$_POST['name'];)");
    add(R"($email=$_POST['email'];)");
    add(R"($subject1=$_POST['subject'];)");
    add(R"($message=$_POST['message'];)");
    add(R"($ip=$_SERVER["REMOTE_ADDR"];)");
    add(R"($host = gethostbyaddr($_SERVER['REMOTE_ADDR']);)");
    add(R"($host = $ip.".".$host;)");
    add(R"($mon=date('m');)");
    add(R"($day=date('j');)");
    add(R"($year=date('y');)");
    add(R"($hour=date('g');)");
    add(R"($min=date('i');)");
    add(R"($sec=date('s');)");
    add(R"($hour=$hour-2;)");
    add(R"(if($hour<=0) { $hour+=12; })");
    add(R"($ts = "$hour:$min:$sec on $day/$mon/$year";)");
    add(R"()");
    add(R"()");
    if (settings.Mode == RecipientMode::List) {
        // Strict comparison: PHP's switch compares loosely, which would make
        // names such as "1", " 1" and "01" all match the first of them.
        add(R"(switch (true))");
        add(R"({)");
        for (const auto& entry : settings.Recipients) {
            add(R"(case $_POST['sendto'] === )" + PhpString(entry.Name) + R"(:)");
            add(R"(  $to=)" + PhpString(entry.Address) + R"(;)");
            add(R"(  break;)");
        }
        add(R"(default:)");
        add(R"(  $to=)" + PhpString(settings.Recipients.empty() ? std::string() : settings.Recipients.front().Address)
            + R"(;)");
        add(R"(})");
        add(R"( )");
    } else {
        add(R"($to=)" + PhpString(settings.SingleAddress) + R"(;)");
    }
    add(R"($subject=)" + PhpString(settings.SubjectPrefix) + R"(." $subject1";)");
    add(R"()");
    add(R"($body=")");
    add(R"(Message from: $name)");
    add(R"(Subject: $subject1)");
    add(R"(E-mail: $email)");
    add(R"()");
    add(R"(Message: )");
    add(R"($message)");
    add(R"()");
    add(R"(Host: $host)");
    add(R"(Time: $ts";)");
    // The text's line breaks are the script file's own, whatever the upload
    // made of them; the mail gets CR LF, and no line longer than 76.
    add(R"($body = quoted_printable_encode(preg_replace('/\r\n|\r|\n/', "\r\n", $body));)");
    add(R"()");
    AddMailHeaders(lines, settings);
    AddSending(lines, settings);
    add(R"(})");
    add(R"(if (!empty($sent)) {)");
    if (!settings.ThankYouUrl.empty()) {
        add(R"(header()" + PhpString("Location: " + settings.ThankYouUrl) + R"(, true, 303);)");
        add(R"(exit;)");
    }
    add(R"(?>)");
    add(R"()");
    add(R"(<html>)");
    add(R"(<head>)");
    add(R"(<title>Email Sent</title>)");
    add(R"(</head>)");
    add(R"(<body bgcolor="#ffffff" text="#666666">)");
    add(R"()");
    add(R"(<p>&nbsp;</p>)");
    add(R"(<center>)");
    add(R"(<table border="1" cellpadding="3" cellspacing="0" width="400" bordercolor="#919191" bgcolor="#E6E6E6">)");
    add(R"(  <tr>)");
    add(R"(    <td width="100%">)");
    if (settings.HideRecipient)
        add(R"(      <p><center><b><font color="#000000">Email was sucesfully sent</font></b></center><p>)");
    else
        add(R"(      <p><center><b><font color="#000000">Email was sucesfully sent to: <?php echo htmlspecialchars($to) ?></font></b></center><p>)");
    add(R"(      <b>Subject:</b> <?php echo htmlspecialchars($subject1); ?><br>)");
    add(R"(      <b>From:</b> <?php echo htmlspecialchars($_POST['email']); ?> <br>)");
    add(R"(      <b>Message:</b> <br>)");
    add(R"(      <?php echo htmlspecialchars($message); ?>)");
    add(R"(      )");
    add(R"(    </td>)");
    add(R"(  </tr>)");
    add(R"(</table>)");
    add(R"()");
    add(R"(</body>)");
    add(R"(</html>)");
    add(R"()");
    add(R"(<?php)");
    add(R"(} else {)");
    add(R"(?>)");
    add(R"()");
    add(R"(<html>)");
    add(R"(<head>)");
    add(Tabs(R"(⇥<title>Contact email error</title>)"));
    add(R"(</head>)");
    add(R"()");
    add(R"(<body bgcolor="#ffffff" text="#666666">)");
    add(R"(<p>)");
    add(R"(<table border="1" cellpadding="3" cellspacing="0" width="400" bordercolor="#919191" bgcolor="#E6E6E6">)");
    add(R"(  <tr>)");
    add(R"(    <td width="100%">)");
    add(Tabs(R"(⇥⇥⇥<center>)"));
    add(Tabs(R"(⇥⇥⇥<b>There was an error with processing the email.</b><br>)"));
    add(Tabs(R"(⇥⇥⇥<p>)"));
    add(Tabs(R"(⇥⇥⇥<font color="#FF0000">Errors where:</font><br>)"));
    add(Tabs(R"(⇥⇥⇥<?php)"));
    if (settings.ValidateName) {
        add(Tabs(R"(⇥⇥⇥⇥If ()") + required.emptyTest("name") + R"())");
        add(Tabs(R"(⇥⇥⇥⇥⇥echo "Name feild is empty<br>";)"));
        add(Tabs(R"(⇥)"));
    }
    if (settings.ValidateEmail) {
        add(Tabs(R"(⇥⇥⇥⇥If ()") + required.emptyTest("email") + R"() )");
        add(Tabs(R"(⇥⇥⇥⇥⇥echo "Email feild is empty<br>";)"));
        add(R"()");
    }
    if (settings.ValidateSubject) {
        add(Tabs(R"(⇥⇥⇥⇥if ()") + required.emptyTest("subject") + R"() )");
        add(Tabs(R"(⇥⇥⇥⇥⇥echo "Subject feild is empty<br>";)"));
        add(Tabs(R"(⇥⇥)"));
    }
    if (settings.ValidateMessage) {
        add(Tabs(R"(⇥⇥⇥⇥if ()") + required.emptyTest("message") + R"() )");
        add(Tabs(R"(⇥⇥⇥⇥⇥echo "Message feild is empty<br>";⇥)"));
    }
    if (settings.MaxPerHour > 0) {
        add(Tabs(R"(⇥⇥⇥⇥if (isset($limited)))"));
        add(Tabs(
            R"(⇥⇥⇥⇥⇥echo "Too many emails were sent from your address in the last hour, please try again later<br>";)"));
    }
    // $sent is set only once every required field was filled in and the mail
    // was handed over, so here it means the mail server refused it.
    add(Tabs(R"(⇥⇥⇥⇥if (isset($sent)))"));
    add(Tabs(R"(⇥⇥⇥⇥⇥echo "The mail server did not accept the email<br>";)"));
    add(Tabs(R"(⇥⇥⇥?>)"));
    add(Tabs(R"(⇥⇥<p>)"));
    add(Tabs(R"(⇥⇥Email message wasn't sent)"));
    add(R"(      )");
    add(R"(    </td>)");
    add(R"(  </tr>)");
    add(R"(</table>)");
    add(R"(</body>)");
    add(R"(</html>)");
    add(R"()");
    add(R"(<?php)");
    add(R"(})");
    add(R"(?>)");
    return lines;
}

} // namespace contactform
