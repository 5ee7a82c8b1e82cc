#include "ContactForm.h"
#include "Escaping.h"

namespace contactform {

using detail::PhpDoubleQuoted;
using detail::Tabs;

namespace {

// The fields the script requires, in the fixed order name, email, subject,
// message. The first one is compared with the empty string, each later one is
// tested for a true value (so "0" counts as empty there). A field that was not
// posted at all counts as empty, and reading it raises no warning.
struct RequiredFields {
    std::vector<std::string> names;

    explicit RequiredFields(const ContactFormSettings& s)
    {
        if (s.ValidateName) names.emplace_back("name");
        if (s.ValidateEmail) names.emplace_back("email");
        if (s.ValidateSubject) names.emplace_back("subject");
        if (s.ValidateMessage) names.emplace_back("message");
    }

    bool isFirst(const std::string& field) const { return !names.empty() && names.front() == field; }

    std::string condition() const
    {
        std::string text;
        for (const auto& field : names)
            text += isFirst(field) ? R"(($_POST[')" + field + R"('] ?? "") != "")"
                                   : R"( && !empty($_POST[')" + field + R"(']))";
        return text;
    }

    // The exact negation of the field's part of the condition, so the error
    // page names precisely the fields that stopped the mail.
    std::string emptyTest(const std::string& field) const
    {
        return isFirst(field) ? R"(($_POST[')" + field + R"('] ?? "") == "")"
                              : R"(empty($_POST[')" + field + R"(']))";
    }
};

std::string PhpString(const std::string& text)
{
    return "\"" + PhpDoubleQuoted(text) + "\"";
}

} // namespace

LineList BuildMailHandlerScript(const ContactFormSettings& settings)
{
    const RequiredFields required(settings);
    LineList lines;
    auto add = [&lines](std::string line) { lines.push_back(std::move(line)); };

    add(R"(<?php)");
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
            add(R"(case ($_POST['sendto'] ?? "") === )" + PhpString(entry.Name) + R"(:)");
            add(R"(  $to=)" + PhpString(entry.Address) + R"(;)");
            add(R"(  break;)");
        }
        add(R"(default:)");
        add(R"(  $to=)" + PhpString(settings.Recipients.empty() ? std::string() : settings.Recipients.front().Address) + R"(;)");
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
    add(R"()");
    add(R"($email = "From: " . str_replace(array("\r", "\n"), "", $name) . " <" . str_replace(array("\r", "\n"), "", $email) . ">";)");
    add(R"($sent = mail($to, $subject, $body, $email);)");
    add(R"(})");
    add(R"(if (!empty($sent)) {)");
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
