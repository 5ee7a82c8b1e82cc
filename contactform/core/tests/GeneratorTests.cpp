// SPDX-License-Identifier: MIT
// The generators against their templates: whole outputs for the plain
// settings, the rows that vary with the settings, and texts that would break
// the generated code if they were not escaped.

#include "contactform/core/ContactForm.h"
#include "text/LineList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace contactform;

namespace {

ContactFormSettings StartSettings()
{
    ContactFormSettings s;
    s.SingleAddress = ExampleRecipientAddress;
    s.ScriptPath = "/home/user/site/contact.php";
    return s;
}

// SingleAddress stays set from StartSettings even though the mode is List. The list test relies on
// this when it checks that the single address appears nowhere in a list script. The vector is
// taken by value and moved in, so callers can pass a braced list without a further copy of its
// entries.
ContactFormSettings ListSettings(std::vector<RecipientEntry> recipients)
{
    ContactFormSettings s = StartSettings();
    s.Mode = RecipientMode::List;
    s.Recipients = std::move(recipients);
    return s;
}

// Index of the first line equal to `line`, or the size when there is none.
size_t IndexOf(const LineList& lines, const std::string& line)
{
    // With repeated rows, such as the blank ones or the lone braces, this gives the first. The
    // size as the answer for a missing row is what lets callers test presence by comparing with
    // size(), but used as an index it is one past the end.
    return std::find(lines.begin(), lines.end(), line) - lines.begin();
}

// The range is half open, so Slice(lines, 2, 9) holds the seven rows with indexes 2 to 8. Nothing
// is clamped: from must not exceed to, and to must not exceed the size, which is why several
// callers assert on a size or an index first.
LineList Slice(const LineList& lines, size_t from, size_t to)
{
    return LineList(lines.begin() + from, lines.begin() + to);
}

// Index of the row that starts reading the posted fields, after the functions.
size_t FieldsStart(const LineList& script)
{
    // Only the start of the row is matched, because the rest of the array varies: list mode
    // appends 'sendto' and the honeypot appends 'website'. Row 0 is the opening PHP tag, so the
    // result minus one is the number of function rows. Tests add that difference to their row
    // counts and so need no edit when a function grows or shrinks.
    return std::find_if(script.begin(), script.end(),
                        [](const std::string& line) { return line.starts_with("foreach (array('name'"); })
        - script.begin();
}

} // namespace

// ---- markup ----

TEST(ContactFormMarkup, SingleModeIsTheFifteenPlainRows)
{
    // Later tests use this form as their yardstick and index into it, so the positions matter: row
    // 0 is the font tag, row 1 the form tag, rows 2 to 9 the captions and fields, row 10 the line
    // breaks before the button. A row added here shifts the indexes used in the list and honeypot
    // tests.
    const LineList expected = {
        R"(<font face="verdana" size="1">)",
        R"(<form method="post" action="contact.php" accept-charset="UTF-8">)", // row 2: the fields arrive as UTF-8
        R"(Your Name:<br>)",
        R"(<input type="text" name="name" style="border: 1px solid #cccccc; background-color: #ffffff;" size="26"><br><br>)",
        R"(Your E-mail Address:<br>)",
        R"(<input type="text" name="email" style="border: 1px solid #cccccc; background-color: #ffffff;" size="26"><br><br>)",
        R"(Subject:<br>)",
        R"(<input type="text" name="subject" style="border: 1px solid #cccccc; background-color: #ffffff;" size="48"><br><br>)",
        R"(Message:<br>)",
        R"(<textarea name="message" cols="40" rows="10" style="border: 1px solid #cccccc; background-color: #ffffff;"></textarea>)",
        R"(<br><br>)",
        R"(<input type="submit" value="send" style="border: 1px solid #cccccc; background-color: #ffffff;">)",
        R"(</p>)",
        R"(</form>)",
        R"(</font>)",
    };
    // The whole lists are compared, so a missing, extra or reordered row fails as surely as a
    // changed character.
    EXPECT_EQ(BuildContactFormMarkup(StartSettings()), expected);
}

TEST(ContactFormMarkup, ListModeOffersEveryEntryInOrderFirstSelected)
{
    const auto markup = BuildContactFormMarkup(ListSettings(
        {{"Sales", "sales@example.com"}, {"Service", "service@example.com"}, {"Boss", "boss@example.com"}}));
    // The fifteen rows of single mode plus seven for the choice of recipient: a caption, the
    // opening select, three options, the closing select and a paragraph tag. The option rows are
    // the part that grows with the list. The size is asserted because the slices below reach up to
    // row 22.
    ASSERT_EQ(markup.size(), 22u);
    const LineList block = {
        R"(Send to:<br>)",
        R"(<select size="1" name="sendto" style="border: 1px solid #cccccc; background-color: #ffffff;" size="26">)",
        R"(<option selected value="Sales">Sales</option>)",
        R"(<option value="Service">Service</option>)",
        R"(<option value="Boss">Boss</option>)",
        R"(</select>)",
        R"(<p>)",
    };
    EXPECT_EQ(Slice(markup, 2, 9), block);
    // After the block the form goes on as in single mode. The block pushed everything down by
    // seven, so rows 9 to 21 here stand against rows 2 to 14 there, thirteen rows on either side.
    EXPECT_EQ(Slice(markup, 9, 22), Slice(BuildContactFormMarkup(StartSettings()), 2, 15));
    // The page carries names and no addresses: the browser posts the name as sendto, and the
    // script's switch turns it into an address. An address in the markup would be readable by
    // everyone who opens the page.
    for (const auto& line : markup)
        EXPECT_EQ(line.find("@example.com"), std::string::npos) << line;
}

TEST(ContactFormMarkup, ActionNamesTheScriptFileAlone)
{
    struct Case {
        std::string path, action;
    };
    // The path is cut after its last slash, then made fit for a URL inside an HTML attribute. In a
    // URL a percent sign starts an escape, # a fragment and ? a query, and browsers read a
    // backslash as a slash, so these four are percent-encoded: #1? becomes %231%3F. The ampersand
    // and the quotes are escaped for HTML instead, since a bare quote would end the attribute.
    // Blanks stay as they are.
    for (const auto& c : std::vector<Case>{
             {"/srv/www/contact.php", "contact.php"},
             {"contact.php", "contact.php"},
             {"/a/b c/mail me.php", "mail me.php"},
             {"/x/50% & \"more\" #1?.php", "50%25 &amp; &quot;more&quot; %231%3F.php"},
             {"/x/back\\slash.php", "back%5Cslash.php"},
         }) {
        ContactFormSettings s = StartSettings();
        s.ScriptPath = c.path;
        // Index 1 is the form tag, which comes before anything that depends on the recipients.
        EXPECT_EQ(BuildContactFormMarkup(s)[1],
                  R"(<form method="post" action=")" + c.action + R"(" accept-charset="UTF-8">)")
            << c.path;
    }
}

TEST(ContactFormMarkup, AwkwardNamesArePostedAsTyped)
{
    // A posted name has to equal the script's case text byte for byte, so nothing may change on
    // the way through the browser. The value attribute matters here: without it a browser posts
    // the option's text with outer blanks stripped and inner runs collapsed, and " Sales  team "
    // would come back as "Sales team".
    const auto markup = BuildContactFormMarkup(ListSettings({
        {" Sales  team ", "a@example.com"},
        {R"(Tom "T" & <Jerry>)", "b@example.com"},
        {R"(C:\path $HOME)", "c@example.com"},
    }));
    // The first option sits at index 4, after the font tag, the form tag, the caption and the
    // opening select.
    EXPECT_EQ(markup[4], R"(<option selected value=" Sales  team "> Sales  team </option>)");
    EXPECT_EQ(
        markup[5],
        R"(<option value="Tom &quot;T&quot; &amp; &lt;Jerry&gt;">Tom &quot;T&quot; &amp; &lt;Jerry&gt;</option>)");
    // Backslash and dollar mean nothing in HTML and pass unchanged. They are escaped in the script
    // instead, where a PHP string would interpret them.
    EXPECT_EQ(markup[6], R"(<option value="C:\path $HOME">C:\path $HOME</option>)");
}

// The honeypot adds one row after row 16: a text field out of sight and out
// of the Tab order, labelled for those who meet it all the same.
TEST(ContactFormMarkup, HoneypotAddsOneHiddenTextField)
{
    ContactFormSettings s = StartSettings();
    s.Honeypot = true;
    auto markup = BuildContactFormMarkup(s);
    ASSERT_EQ(markup.size(), 16u);
    // Index 10 lies between the textarea and the line breaks before the button. The field is an
    // ordinary text input moved off the page by its style, not type="hidden", so that a program
    // filling in whatever text fields it finds fills this one too. The script looks at it under
    // the name website.
    EXPECT_EQ(
        markup[10],
        R"(<label style="position: absolute; left: -10000px; width: 1px; height: 1px; overflow: hidden;">Leave this field empty <input type="text" name="website" value="" tabindex="-1" autocomplete="off"></label>)");
    // With that one row removed the form must be the plain one again, which proves that the option
    // touches no other row.
    markup.erase(markup.begin() + 10);
    EXPECT_EQ(markup, BuildContactFormMarkup(StartSettings()));
}

// ---- mail-handler script ----

// The rows every script has after row 1: the functions it uses (these
// first, then those that finish and send the message, which the PHP tests
// run), then the reading of the posted fields as text.
const LineList ScriptFunctions = {
    "// A posted value as text: not text is empty, NUL bytes go, bytes that are not UTF-8 are Latin-1.",
    "function form_text($value)",
    "{",
    "    if (!is_string($value))",
    "        return \"\";",
    "    $value = str_replace(\"\\0\", \"\", $value);",
    "    if (preg_match('//u', $value))",
    "        return $value;",
    "    return preg_replace_callback('/[\\x80-\\xff]/', function ($byte) {",
    "        $code = ord($byte[0]);",
    "        return chr(0xc0 | $code >> 6) . chr(0x80 | ($code & 0x3f));",
    "    }, $value);",
    "}",
    "",
    "// Header texts: no control characters, at most $max bytes, never a character cut in two.",
    "function header_clean($text, $max)",
    "{",
    "    $text = preg_replace('/[\\x00-\\x1f\\x7f]/', '', form_text($text));",
    "    if (strlen($text) > $max) {",
    "        while ($max > 0 && (ord($text[$max]) & 0xc0) == 0x80)",
    "            $max--;",
    "        $text = substr($text, 0, $max);",
    "    }",
    "    return $text;",
    "}",
    "",
    "// RFC 2047 encoded words, one a line, no line longer than 78 characters;",
    "// the first line holds $used characters before them.",
    "function header_words($text, $used)",
    "{",
    "    $words = array(\"\");",
    "    $room = intdiv(78 - $used - 12, 4) * 3;",
    "    foreach (preg_split('//u', $text, -1, PREG_SPLIT_NO_EMPTY) as $char) {",
    "        if (strlen(end($words) . $char) > $room && end($words) != \"\") {",
    "            $words[] = \"\";",
    "            $room = 48;",
    "        }",
    "        $words[count($words) - 1] .= $char;",
    "    }",
    "    return \"=?UTF-8?B?\" . implode(\"?=\\r\\n =?UTF-8?B?\", array_map('base64_encode', $words)) . \"?=\";",
    "}",
    "",
    "// Folded before blanks so that no line is longer than 78 characters, the",
    "// first holding $used before the text; false when a word is longer than a line.",
    "function header_fold($text, $used)",
    "{",
    "    $folded = \"\";",
    "    $line = $used;",
    "    preg_match_all('/ *[^ ]+/', $text, $words);",
    "    foreach ($words[0] as $word) {",
    "        if ($folded != \"\" && $line + strlen($word) > 78) {",
    "            $folded .= \"\\r\\n\";",
    "            $line = 0;",
    "        }",
    "        $folded .= $word;",
    "        $line += strlen($word);",
    "        if ($line > 78)",
    "            return false;",
    "    }",
    "    return $folded;",
    "}",
    "",
    "// Plain when it is printable ASCII that every mail program reads alike.",
    "function mail_subject($subject)",
    "{",
    "    $subject = header_clean($subject, 900);",
    "    if (preg_match('/^([!-~]([ -~]*[!-~])?)?$/D', $subject) && strpos($subject, \"=?\") === false",
    "        && ($folded = header_fold($subject, strlen(\"Subject: \"))) !== false)",
    "        return $folded;",
    "    return header_words($subject, strlen(\"Subject: \"));",
    "}",
    "",
    "// One mailbox whatever the name holds: the name quoted, or encoded words.",
    "// A name that looks like an encoded word is encoded too, since mail programs",
    "// decode such words even inside quotes. $used characters go before it on",
    "// its first line; the address gets a line of its own when it would not fit.",
    "function mailbox($name, $address, $used)",
    "{",
    "    $name = header_clean($name, 200);",
    "    if ($name == \"\")",
    "        return $address;",
    "    $quoted = '\"' . addcslashes($name, '\"\\\\') . '\"';",
    "    if (preg_match('/^[ -~]*$/D', $name) && strpos($name, \"=?\") === false && $used + strlen($quoted) <= 78)",
    "        $name = $quoted;",
    "    else",
    "        $name = header_words($name, $used);",
    "    $lines = explode(\"\\n\", $name);",
    "    $last = strlen(end($lines)) + (count($lines) == 1 ? $used : 0);",
    "    return $name . ($last + strlen(\" <$address>\") > 78 ? \"\\r\\n\" : \"\") . \" <$address>\";",
    "}",
    "",
    "// A plain local@domain address, nothing that could add a second mailbox.",
    "function one_mailbox($address)",
    "{",
    "    $atom = '[\\w!#$%&\\'*+\\/=?^`{|}~-]+';",
    "    $label = '[a-z0-9]([a-z0-9-]*[a-z0-9])?';",
    "    return strlen($address) <= 254",
    "        && preg_match('/^' . $atom . '(\\.' . $atom . ')*@' . $label . '(\\.' . $label . ')*$/iD', $address);",
    "}",
    "",
};

// The whole script for the settings the window starts with. Each row is
// numbered as in the script's template; a comment after the number tells why
// the row differs from the template's text.
TEST(MailHandlerScript, SingleModeAllFieldsRequired)
{
    // Row numbers jump from 20 to 30 because template rows 21 to 29 do not appear in single mode.
    // Follow $sent to read the flow: it is set only where the send runs, so !empty($sent) picks
    // the success page, and on the error page isset($sent) tells a refused send from a post that
    // failed validation. $email starts as the posted address and later becomes the header text,
    // which is why the success page prints $_POST['email'] instead. Spelling and trailing blanks
    // are part of the comparison.
    const LineList expected = {
        "<?php", // row 1
        // here: the rows of ScriptFunctions
        "foreach (array('name', 'email', 'subject', 'message') as $field)", // row added: every field read as text
        "    $_POST[$field] = form_text($_POST[$field] ?? \"\");",          // row added
        "$visitor_mail = mail_address($_POST['email']);",                   // row added: the address a header carries
        "if ($_POST['name'] != \"\" && $_POST['email'] != \"\" && $_POST['subject'] != \"\" && $_POST['message'] != \"\" && $visitor_mail !== false) {", // row 2: "0" is a value, the address one a mail carries
        "$name=$_POST['name'];",                           // row 3
        "$email=$_POST['email'];",                         // row 4
        "$subject1=$_POST['subject'];",                    // row 5
        "$message=$_POST['message'];",                     // row 6
        "$ip=$_SERVER[\"REMOTE_ADDR\"];",                  // row 7
        "$host = gethostbyaddr($_SERVER['REMOTE_ADDR']);", // row 8
        "$host = $ip.\".\".$host;",                        // row 9
        "$mon=date('m');",                                 // row 10: format letter quoted
        "$day=date('j');",                                 // row 11: format letter quoted
        "$year=date('y');",                                // row 12: format letter quoted
        "$hour=date('g');",                                // row 13: format letter quoted
        "$min=date('i');",                                 // row 14: format letter quoted
        "$sec=date('s');",                                 // row 15: format letter quoted
        "$hour=$hour-2;",                                  // row 16
        "if($hour<=0) { $hour+=12; }",                     // row 17
        "$ts = \"$hour:$min:$sec on $day/$mon/$year\";",   // row 18
        "",                                                // row 19
        "",                                                // row 20
        "$to=\"you@example.com\";",                        // row 30: the value
        "$subject=\"[webform]\".\" $subject1\";",          // row 31: the value
        "",                                                // row 32
        "$body=\"",                                        // row 33
        "Message from: $name",                             // row 34
        "Subject: $subject1",                              // row 35
        "E-mail: $email",                                  // row 36
        "",                                                // row 37
        "Message: ",                                       // row 38
        "$message",                                        // row 39
        "",                                                // row 40
        "Host: $host",                                     // row 41
        "Time: $ts\";",                                    // row 42
        "$body = quoted_printable_encode(preg_replace('/\\r\\n|\\r|\\n/', \"\\r\\n\", $body));", // row added: CR LF
                                                                                                 // line ends, short
                                                                                                 // lines
        "",                                                                                      // row 43
        "$email = $visitor_mail != \"\" ? \"From: \" . mailbox($name, $visitor_mail, 6) . \"\\r\\n\" : \"\";", // row
                                                                                                               // 44:
                                                                                                               // told
                                                                                                               // in
                                                                                                               // words;
                                                                                                               // one
                                                                                                               // mailbox
                                                                                                               // or
                                                                                                               // none
        "$email .= \"MIME-Version: 1.0\\r\\nContent-Type: text/plain; charset=UTF-8\\r\\nContent-Transfer-Encoding: quoted-printable\";", // row added
        "$sent = send_mail($to, mail_subject($subject), $body, $email);", // row 45: a failed send is kept and logged,
                                                                          // the subject encoded, Date and Message-ID
        "}",                                           // row added: a failed send shows the error page
        "if (!empty($sent)) {",                        // row added
        "?>",                                          // row 46
        "",                                            // row 47
        "<html>",                                      // row 48
        "<head>",                                      // row 49
        "<title>Email Sent</title>",                   // row 50
        "</head>",                                     // row 51
        "<body bgcolor=\"#ffffff\" text=\"#666666\">", // row 52
        "",                                            // row 53
        "<p>&nbsp;</p>",                               // row 54
        "<center>",                                    // row 55
        "<table border=\"1\" cellpadding=\"3\" cellspacing=\"0\" width=\"400\" bordercolor=\"#919191\" bgcolor=\"#E6E6E6\">", // row 56
        "  <tr>",                  // row 57
        "    <td width=\"100%\">", // row 58
        "      <p><center><b><font color=\"#000000\">Email was sucesfully sent to: <?php echo htmlspecialchars($to) ?></font></b></center><p>", // row 59: the address HTML-escaped
        "      <b>Subject:</b> <?php echo htmlspecialchars($subject1); ?><br>",     // row 60: told in words
        "      <b>From:</b> <?php echo htmlspecialchars($_POST['email']); ?> <br>", // row 61: told in words
        "      <b>Message:</b> <br>",                                               // row 62
        "      <?php echo htmlspecialchars($message); ?>",                          // row 63: told in words
        "      ",                                                                   // row 64
        "    </td>",                                                                // row 65
        "  </tr>",                                                                  // row 66
        "</table>",                                                                 // row 67
        "",                                                                         // row 68
        "</body>",                                                                  // row 69
        "</html>",                                                                  // row 70
        "",                                                                         // row 71
        "<?php",                                                                    // row 72
        "} else {",                                                                 // row 73
        "?>",                                                                       // row 74
        "",                                                                         // row 75
        "<html>",                                                                   // row 76
        "<head>",                                                                   // row 77
        "\t<title>Contact email error</title>",                                     // row 78
        "</head>",                                                                  // row 79
        "",                                                                         // row 80
        "<body bgcolor=\"#ffffff\" text=\"#666666\">",                              // row 81
        "<p>",                                                                      // row 82
        "<table border=\"1\" cellpadding=\"3\" cellspacing=\"0\" width=\"400\" bordercolor=\"#919191\" bgcolor=\"#E6E6E6\">", // row 83
        "  <tr>",                                                           // row 84
        "    <td width=\"100%\">",                                          // row 85
        "\t\t\t<center>",                                                   // row 86
        "\t\t\t<b>There was an error with processing the email.</b><br>",   // row 87
        "\t\t\t<p>",                                                        // row 88
        "\t\t\t<font color=\"#FF0000\">Errors where:</font><br>",           // row 89
        "\t\t\t<?php",                                                      // row 90
        "\t\t\t\tIf ($_POST['name'] == \"\")",                              // row 91: tests the posted field
        "\t\t\t\t\techo \"Name feild is empty<br>\";",                      // row 92
        "\t",                                                               // row 93
        "\t\t\t\tIf ($_POST['email'] == \"\") ",                            // row 94: tests the posted field
        "\t\t\t\t\techo \"Email feild is empty<br>\";",                     // row 95
        "",                                                                 // row 96
        "\t\t\t\tif ($_POST['subject'] == \"\") ",                          // row 97: tests the posted field
        "\t\t\t\t\techo \"Subject feild is empty<br>\";",                   // row 98
        "\t\t",                                                             // row 99
        "\t\t\t\tif ($_POST['message'] == \"\") ",                          // row 100: tests the posted field
        "\t\t\t\t\techo \"Message feild is empty<br>\";\t",                 // row 101
        "\t\t\t\tif ($visitor_mail === false)",                             // row added: names an address refused
        "\t\t\t\t\techo \"Email address is not valid<br>\";",               // row added
        "\t\t\t\tif (isset($sent))",                                        // row added: names a refused send
        "\t\t\t\t\techo \"The mail server did not accept the email<br>\";", // row added
        "\t\t\t?>",                                                         // row 102
        "\t\t<p>",                                                          // row 103
        "\t\tEmail message wasn't sent",                                    // row 104
        "      ",                                                           // row 105
        "    </td>",                                                        // row 106
        "  </tr>",                                                          // row 107
        "</table>",                                                         // row 108
        "</body>",                                                          // row 109
        "</html>",                                                          // row 110
        "",                                                                 // row 111
        "<?php",                                                            // row 112
        "}",                                                                // row 113
        "?>",                                                               // row 114
    };
    LineList script = BuildMailHandlerScript(StartSettings());
    // Guards the slice in the next check, which reads ScriptFunctions.size() rows starting at
    // index 1.
    ASSERT_GT(script.size(), ScriptFunctions.size());
    // Index 0 is the opening PHP tag, so the functions start at 1. Only the leading functions are
    // compared here; the ones that follow them are cut away unread by the erase below.
    EXPECT_EQ(Slice(script, 1, 1 + ScriptFunctions.size()), ScriptFunctions);
    // Takes out every function row, whatever their number, and leaves the opening tag directly
    // before the foreach row. What remains lines up index for index with the expected list.
    // FieldsStart is evaluated on the full script, before the erase changes it.
    script.erase(script.begin() + 1, script.begin() + static_cast<std::ptrdiff_t>(FieldsStart(script)));
    // An assertion rather than an expectation, since the loop below uses one index for both lists
    // and would run past the end of a shorter script.
    ASSERT_EQ(script.size(), expected.size());
    // The template's 105 rows, four that keep a failed send from passing as
    // sent, two that read the fields as text, two for a well-formed mail,
    // three for the visitor's address.
    EXPECT_EQ(script.size(), 116u);
    // Comparing row by row names the place of a difference instead of printing two long lists. The
    // number in the message counts within the shortened script, without the function rows.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(script[i], expected[i]) << "line " << i + 1;
}

TEST(MailHandlerScript, ListModeRoutesEveryNameFirstEntryByDefault)
{
    const auto script = BuildMailHandlerScript(
        ListSettings({{"Sales", "sales@example.com"}, {"Service", "service@example.com"}}));
    const size_t fields = FieldsStart(script);
    // The fields - 1 function rows come on top of 127 others. That agrees with single mode: its
    // 116 rows lose the one $to row and gain the twelve that take its place, from the switch down
    // to the row holding a single blank, and 116 - 1 + 12 = 127. Each further recipient adds three
    // rows.
    EXPECT_EQ(script.size(), 127u + fields - 1); // 116 template rows, eleven added
    // Using switch (true) with === in every case compares the posted name strictly. A plain PHP
    // switch compares loosely and takes two numeric strings of equal value for the same, so the
    // names "10" and "1e1" would meet. The default branch repeats the first entry, so a missing or
    // unknown sendto still has a recipient, the one the form shows as selected.
    const LineList block = {
        R"(switch (true))",
        R"({)",
        R"(case $_POST['sendto'] === "Sales":)",
        R"(  $to="sales@example.com";)",
        R"(  break;)",
        R"(case $_POST['sendto'] === "Service":)",
        R"(  $to="service@example.com";)",
        R"(  break;)",
        R"(default:)",
        R"(  $to="sales@example.com";)",
        R"(})",
        R"( )",
        R"($subject="[webform]"." $subject1";)",
    };
    // Because sendto goes through the same loop as the other fields, it is a string by the time
    // the switch reads it: a post without it yields "", and one that sends an array instead of
    // text yields "" too.
    EXPECT_EQ(script[fields], R"(foreach (array('name', 'email', 'subject', 'message', 'sendto') as $field))");
    // From the foreach row, the second loop row, the address row and the condition make four, and
    // template rows 3 to 20 make eighteen, so the recipient block starts 22 rows on. Thirteen rows
    // are compared: the twelve of the switch and the subject row that follows them.
    EXPECT_EQ(Slice(script, fields + 22, fields + 35), block);
    // IndexOf returning the size means the row is absent. The single address is still in the
    // settings, but list mode must not use it.
    EXPECT_EQ(IndexOf(script, R"($to="you@example.com";)"), script.size());
}

TEST(MailHandlerScript, AwkwardTextsStayInsideTheirPhpStrings)
{
    // Inside a double-quoted PHP string a quote ends the text, a dollar sign starts a variable and
    // a backslash starts an escape, so each gets a backslash in front: a"b\c$d becomes a\"b\\c\$d.
    // Outer blanks, as in " Sales ", are left alone because the form posts them too.
    auto s = ListSettings({{R"(a"b\c$d)", R"(x"y\z$w@example.com)"}, {" Sales ", "s@example.com"}});
    s.SubjectPrefix = R"([web "form" $x \])";
    const auto script = BuildMailHandlerScript(s);
    EXPECT_NE(IndexOf(script, R"(case $_POST['sendto'] === "a\"b\\c\$d":)"), script.size());
    EXPECT_NE(IndexOf(script, R"(case $_POST['sendto'] === " Sales ":)"), script.size());
    // Twice, since the first entry's address stands both in its own case and in the default
    // branch. Both places need the same escaping.
    EXPECT_EQ(std::count(script.begin(), script.end(), R"(  $to="x\"y\\z\$w@example.com";)"), 2);
    EXPECT_NE(IndexOf(script, R"($subject="[web \"form\" \$x \\]"." $subject1";)"), script.size());

    // The recipients stay in the settings, yet single mode reads only SingleAddress. An empty
    // address still produces its row, with an empty string, so the PHP stays complete and no row
    // count shifts.
    s.Mode = RecipientMode::Single;
    s.SingleAddress = "";
    EXPECT_NE(IndexOf(BuildMailHandlerScript(s), R"($to="";)"), script.size());
}

// Row 2 for each of the fifteen choices of required fields, and the error
// page's tests: every required field is compared with "" ("0" is a value),
// and the visitor's address must be one a mail can carry; the error page
// tests exactly the negations.
TEST(MailHandlerScript, ValidationCombinations)
{
    // One flag for each of name, email, subject and message, in that order, with the part of the
    // condition they should lead to. Four flags give sixteen combinations; the one with none set
    // is left out, since CheckBuildSettings refuses it.
    struct Case {
        bool n, e, s, m;
        std::string condition;
    };
    const std::vector<Case> cases = {
        {1, 0, 0, 0, R"($_POST['name'] != "")"},
        {0, 1, 0, 0, R"($_POST['email'] != "")"},
        {0, 0, 1, 0, R"($_POST['subject'] != "")"},
        {0, 0, 0, 1, R"($_POST['message'] != "")"},
        {1, 1, 0, 0, R"($_POST['name'] != "" && $_POST['email'] != "")"},
        {1, 0, 1, 0, R"($_POST['name'] != "" && $_POST['subject'] != "")"},
        {1, 0, 0, 1, R"($_POST['name'] != "" && $_POST['message'] != "")"},
        {0, 1, 1, 0, R"($_POST['email'] != "" && $_POST['subject'] != "")"},
        {0, 1, 0, 1, R"($_POST['email'] != "" && $_POST['message'] != "")"},
        {0, 0, 1, 1, R"($_POST['subject'] != "" && $_POST['message'] != "")"},
        {1, 1, 1, 0, R"($_POST['name'] != "" && $_POST['email'] != "" && $_POST['subject'] != "")"},
        {1, 1, 0, 1, R"($_POST['name'] != "" && $_POST['email'] != "" && $_POST['message'] != "")"},
        {1, 0, 1, 1, R"($_POST['name'] != "" && $_POST['subject'] != "" && $_POST['message'] != "")"},
        {0, 1, 1, 1, R"($_POST['email'] != "" && $_POST['subject'] != "" && $_POST['message'] != "")"},
        {1, 1, 1, 1,
         R"($_POST['name'] != "" && $_POST['email'] != "" && $_POST['subject'] != "" && $_POST['message'] != "")"},
    };
    for (const auto& c : cases) {
        ContactFormSettings s = StartSettings();
        s.ValidateName = c.n;
        s.ValidateEmail = c.e;
        s.ValidateSubject = c.s;
        s.ValidateMessage = c.m;
        const auto script = BuildMailHandlerScript(s);
        SCOPED_TRACE(c.condition);
        // The condition is the fourth row from the foreach: two rows of the loop, the one that
        // sets $visitor_mail, then this. The address test closes the condition in all the cases,
        // also where the e-mail field is not required, so an address that was refused stops the
        // mail either way.
        EXPECT_EQ(script[FieldsStart(script) + 3], "if (" + c.condition + " && $visitor_mail !== false) {");

        // The error page's blocks: one for each required field, in order,
        // each testing the negation of that field's part of row 2.
        LineList blocks;
        // Builds the negation of one part of the condition. Condition and error page have to
        // agree: a post refused for a reason the page does not test would show an error page
        // without a reason.
        auto emptyTest = [](const std::string& field) { return "$_POST['" + field + "'] == \"\""; };
        // The blocks differ in small ways that are compared as they stand: If or if, a blank after
        // the closing parenthesis or none, and the row that ends the block, which is a tab, an
        // empty row or two tabs. The message block has no such closing row and so is two rows long
        // where the others have three.
        if (c.n)
            blocks.insert(
                blocks.end(),
                {"\t\t\t\tIf (" + emptyTest("name") + ")", "\t\t\t\t\techo \"Name feild is empty<br>\";", "\t"});
        if (c.e)
            blocks.insert(
                blocks.end(),
                {"\t\t\t\tIf (" + emptyTest("email") + ") ", "\t\t\t\t\techo \"Email feild is empty<br>\";", ""});
        if (c.s)
            blocks.insert(blocks.end(),
                          {"\t\t\t\tif (" + emptyTest("subject") + ") ",
                           "\t\t\t\t\techo \"Subject feild is empty<br>\";", "\t\t"});
        if (c.m)
            blocks.insert(
                blocks.end(),
                {"\t\t\t\tif (" + emptyTest("message") + ") ", "\t\t\t\t\techo \"Message feild is empty<br>\";\t"});
        blocks.insert(blocks.end(),
                      {"\t\t\t\tif ($visitor_mail === false)", "\t\t\t\t\techo \"Email address is not valid<br>\";"});
        blocks.insert(
            blocks.end(),
            {"\t\t\t\tif (isset($sent))", "\t\t\t\t\techo \"The mail server did not accept the email<br>\";"});
        // The three tabs in front single out the PHP block of the error page; the tags at the top
        // of the script and between the pages are not indented. The slice starts one row later, to
        // leave out the opening tag.
        const size_t open = IndexOf(script, "\t\t\t<?php");
        const size_t close = IndexOf(script, "\t\t\t?>");
        ASSERT_LT(close, script.size());
        EXPECT_EQ(Slice(script, open + 1, close), blocks);
        // Every field that is not required takes its block off the full 116: three rows each for
        // name, email and subject, two for message. With only the name required that leaves 116 -
        // 3 - 3 - 2 = 108, plus the function rows.
        EXPECT_EQ(script.size(),
                  116u + FieldsStart(script) - 1 - (c.n ? 0 : 3) - (c.e ? 0 : 3) - (c.s ? 0 : 3) - (c.m ? 0 : 2));
    }
}

// What `changed` has in place of rows of `base`: each run of differing rows
// as "-row" for a row taken out and "+row" for a row put in.
std::vector<std::string> RowChanges(const LineList& base, const LineList& changed)
{
    const size_t n = base.size(), m = changed.size();
    // common[i][j] is the length of the longest run of rows, in order but not necessarily
    // adjacent, that base from row i and changed from row j share. The extra row and column of
    // zeros stand for an exhausted list, so looking one step ahead needs no bounds check.
    std::vector<std::vector<size_t>> common(n + 1, std::vector<size_t>(m + 1, 0));
    // Filled from the end, because each cell depends on cells with higher indexes. The test i-- >
    // 0 compares before it decrements, so the body sees n - 1 down to 0 and the unsigned counter
    // ends the loop instead of wrapping inside it.
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            common[i][j] = base[i] == changed[j] ? common[i + 1][j + 1] + 1
                                                 : std::max(common[i + 1][j], common[i][j + 1]);
    std::vector<std::string> changes;
    size_t i = 0, j = 0;
    // Walks both lists from the front, keeps equal rows silently and otherwise takes the step that
    // preserves the longer common rest. On a tie the removal goes first, so a replaced row reads
    // as "-old" then "+new". For A B C against A X C the result is "-B", "+X": at B and X both
    // choices leave one common row, C, and the tie takes B out before X is put in.
    while (i < n || j < m) {
        if (i < n && j < m && base[i] == changed[j]) {
            ++i, ++j;
        } else if (i < n && (j == m || common[i + 1][j] >= common[i][j + 1])) {
            // When changed is used up the comparison is skipped, since common[i][j + 1] would lie
            // outside the table.
            changes.push_back("-" + base[i++]);
        } else {
            changes.push_back("+" + changed[j++]);
        }
    }
    return changes;
}

// Each delivery option changes only its own rows of the script and markup.
TEST(MailHandlerScript, EachDeliveryOptionChangesOnlyItsRows)
{
    const ContactFormSettings plain = StartSettings();
    const LineList script = BuildMailHandlerScript(plain);
    // Kept without a sign in front, since the cases use it as a removed row, as an added one and,
    // behind two blanks, as a row moved inside an if.
    const std::string send = R"($sent = send_mail($to, mail_subject($subject), $body, $email);)";
    // The function applies one option to a fresh copy of the plain settings, so the cases do not
    // build on each other. The expected changes are in the form RowChanges produces, in script
    // order.
    struct Case {
        const char* name;
        std::function<void(ContactFormSettings&)> set;
        std::vector<std::string> changes;
    };
    // With a sender address From carries that address and the visitor moves to Reply-To. The last
    // argument of mailbox is the room already used on the line: "From: " has 6 characters,
    // "Reply-To: " has 10. A filled honeypot sets $sent to true without sending, so the success
    // page appears as usual. In the thank-you case status 303 makes the browser fetch the new page
    // with GET, and exit keeps the built-in pages from following the redirect.
    const std::vector<Case> cases = {
        {"sender",
         [](auto& s) { s.SenderAddress = "forms@site.example"; },
         {R"(-    $domain = "";)", R"(+    $domain = "site.example";)",
          R"(-$email = $visitor_mail != "" ? "From: " . mailbox($name, $visitor_mail, 6) . "\r\n" : "";)",
          R"(+$email = "From: " . mailbox($name, "forms@site.example", 6) . "\r\n" . ($visitor_mail != "" ? "Reply-To: " . mailbox($name, $visitor_mail, 10) . "\r\n" : "");)",
          "-" + send, R"(+$sent = send_mail($to, mail_subject($subject), $body, $email, "-fforms@site.example");)"}},
        {"sender with two apostrophes, which PHP's mail() would drop from -f",
         [](auto& s) { s.SenderAddress = "o'ne'il@site.example"; },
         {R"(-    $domain = "";)", R"(+    $domain = "site.example";)",
          R"(-$email = $visitor_mail != "" ? "From: " . mailbox($name, $visitor_mail, 6) . "\r\n" : "";)",
          R"(+$email = "From: " . mailbox($name, "o'ne'il@site.example", 6) . "\r\n" . ($visitor_mail != "" ? "Reply-To: " . mailbox($name, $visitor_mail, 10) . "\r\n" : "");)"}},
        {"honeypot",
         [](auto& s) { s.Honeypot = true; },
         {R"(-foreach (array('name', 'email', 'subject', 'message') as $field))",
          R"(+foreach (array('name', 'email', 'subject', 'message', 'website') as $field))", "-" + send,
          R"(+if ($_POST['website'] != ""))",
          R"(+  $sent = true; // only programs fill in the field people never see: nothing is sent)", "+else",
          "+  " + send}},
        {"thank-you page",
         [](auto& s) { s.ThankYouUrl = R"(https://site.example/"a"$b)"; },
         {R"(+header("Location: https://site.example/\"a\"\$b", true, 303);)", "+exit;"}},
        {"hidden recipient",
         [](auto& s) { s.HideRecipient = true; },
         {R"(-      <p><center><b><font color="#000000">Email was sucesfully sent to: <?php echo htmlspecialchars($to) ?></font></b></center><p>)",
          R"(+      <p><center><b><font color="#000000">Email was sucesfully sent</font></b></center><p>)"}},
        {"no host-name lookup",
         [](auto& s) { s.HostLookup = false; },
         {R"(-$host = gethostbyaddr($_SERVER['REMOTE_ADDR']);)", R"(-$host = $ip.".".$host;)",
          R"(+$host = $ip; // the address alone: no post waits for the resolver)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ContactFormSettings s = plain;
        c.set(s);
        EXPECT_EQ(RowChanges(script, BuildMailHandlerScript(s)), c.changes);
        // Of the options in this table the honeypot is the one with a field in the form. The
        // others concern the script alone and must leave the markup identical.
        if (!s.Honeypot) {
            EXPECT_EQ(BuildContactFormMarkup(s), BuildContactFormMarkup(plain));
        }
    }

    // The limits: their functions before the reading of the fields, the test
    // around the send, and the error page's lines. Trusted proxies and the
    // limit for all visitors are values of the same rows.
    const std::vector<std::string> errorLines = {
        "+\t\t\t\tif (($limited ?? \"\") === \"visitor\")",
        "+\t\t\t\t\techo \"Too many emails were sent from your address in the last hour, please try again later<br>\";",
        "+\t\t\t\tif (($limited ?? \"\") === \"all\")",
        "+\t\t\t\t\techo \"Too many emails were sent through this form in the last hour, please try again later<br>\";",
        "+\t\t\t\tif (($limited ?? \"\") === \"unchecked\")",
        "+\t\t\t\t\techo \"The number of emails sent in the last hour could not be checked, please try again later<br>\";",
    };
    // Values of 0 mean no limit. Either number above 0 is enough to bring in the limit's rows, and
    // both numbers as well as the proxy list are written into the one test row as literals.
    struct Limit {
        int perVisitor, all;
        std::vector<std::string> proxies;
        const char* test;
    };
    // The three cases cover a limit per visitor alone, a limit for all visitors alone, and both
    // with trusted proxies. The generated test assigns and checks in one go: an empty answer from
    // hourly_limit_reached lets the mail go out, while any other is kept in $limited for the error
    // page.
    for (
        const auto& limit : std::vector<Limit>{
            {7, 0, {}, R"(+if (!($limited = hourly_limit_reached(visitor_address(array()), 7, 0))) {)"},
            {0, 30, {}, R"(+if (!($limited = hourly_limit_reached(visitor_address(array()), 0, 30))) {)"},
            {2,
             9,
             {"203.0.113.7", "2001:db8::1"},
             R"(+if (!($limited = hourly_limit_reached(visitor_address(array("203.0.113.7", "2001:db8::1")), 2, 9))) {)"},
        }) {
        SCOPED_TRACE(limit.test);
        ContactFormSettings limited = plain;
        limited.MaxPerHour = limit.perVisitor;
        limited.MaxPerHourAll = limit.all;
        limited.TrustedProxies = limit.proxies;
        const auto changes = RowChanges(script, BuildMailHandlerScript(limited));
        // The tail below has eleven entries, five around the send and six error lines. More than
        // ten changes is therefore just what keeps end() - tail.size() from reaching before the
        // beginning.
        ASSERT_GT(changes.size(), 10u);
        EXPECT_EQ(changes.front(), "+// The visitor the limit counts: the connecting address, or behind a trusted");
        std::vector<std::string> tail = {"-" + send, limit.test, "+  " + send, "+  hourly_limit_count($sent);", "+}"};
        tail.insert(tail.end(), errorLines.begin(), errorLines.end());
        EXPECT_EQ(std::vector<std::string>(changes.end() - static_cast<std::ptrdiff_t>(tail.size()), changes.end()),
                  tail);
        // Everything ahead of the tail must be an addition. A removed row there would mean that
        // the limit had changed code which scripts without a limit also contain.
        for (auto it = changes.begin(); it != changes.end() - static_cast<std::ptrdiff_t>(tail.size()); ++it)
            EXPECT_EQ(it->front(), '+') << *it; // the functions' rows, added
    }
}

// ---- build checks ----

TEST(CheckBuildSettings, RefusesAnEmptyListFirstThenNoRequiredField)
{
    ContactFormSettings s = StartSettings();
    EXPECT_EQ(CheckBuildSettings(s), std::nullopt);

    // The list is still empty at this point, since StartSettings puts no recipients in.
    s.Mode = RecipientMode::List;
    EXPECT_EQ(CheckBuildSettings(s), EmptyRecipientListRefusal);
    // Both conditions now fail at once, and the empty list must still be the one reported. This
    // fixes the order of the two checks.
    s.ValidateName = s.ValidateEmail = s.ValidateSubject = s.ValidateMessage = false;
    EXPECT_EQ(CheckBuildSettings(s), EmptyRecipientListRefusal);

    // One entry makes the list count as filled, even with a blank name and address. This check
    // looks at the number of entries and not at what they hold, so the refusal moves on to the
    // missing validation.
    s.Recipients = {{"", ""}};
    EXPECT_EQ(CheckBuildSettings(s), NoValidationRefusal);
    // In single mode the recipients play no part, and the rule about required fields holds in the
    // same way. One ticked field, as set next, is enough to pass.
    s.Mode = RecipientMode::Single;
    EXPECT_EQ(CheckBuildSettings(s), NoValidationRefusal);
    s.ValidateEmail = true;
    EXPECT_EQ(CheckBuildSettings(s), std::nullopt);
    // The refusals are compared as text here, so a change of wording has to be made in this test
    // as well.
    EXPECT_STREQ(EmptyRecipientListRefusal,
                 "You have chossen to use a list of emails, but havn't put any emails in the list");
    EXPECT_STREQ(NoValidationRefusal, "You must have at least one 'validation' ticked, preferbly there email address");
}

// A name with a control character would reach the script changed by the
// browser, and a repeated name could only ever pick the first entry.
TEST(CheckRecipientName, RefusesControlCharactersRepeatsAndBytesThatAreNotText)
{
    // The index passed with a name is its position in this list, and messages count from 1. An
    // index of 3 lies one past the end and stands for an entry about to be added, shown as
    // recipient 4. An index of 0 to 2 is an entry being renamed, which is compared with the others
    // but not with itself.
    const std::vector<RecipientEntry> list = {{"Sales", "s@x"}, {"Service", "v@x"}, {"", "e@x"}};
    struct Case {
        size_t index;
        std::string name;
        std::string problem;
    };
    // An empty problem means the name is accepted. Names are compared exactly, so " Sales" and
    // "sales" do not clash with "Sales", just as the script's === tells them apart. An empty name
    // is allowed once; a second one is a repeat. The name with a NUL byte is built with an
    // explicit length, because a plain literal would end at that byte. Names that are not UTF-8
    // are not quoted in their message.
    const std::vector<Case> cases = {
        {3, "Help", ""},
        {3, " Sales", ""},
        {3, "sales", ""},
        {3, "Zoë 東京 😀", ""},
        {0, "Sales", ""}, // an entry keeps its own name
        {3, "Sales", R"(The name of recipient 4, "Sales", is also the name of recipient 1.)"},
        {0, "Service", R"(The name of recipient 1, "Service", is also the name of recipient 2.)"},
        {1, "", R"(The name of recipient 2, "", is also the name of recipient 3.)"},
        {3, "A\nB", R"(The name of recipient 4, "A\nB", holds a control character)"},
        {3, "A\rB", R"(The name of recipient 4, "A\rB", holds a control character)"},
        {3, "A\tB", R"(The name of recipient 4, "A\tB", holds a control character)"},
        {3, std::string("A\0B", 3), R"(The name of recipient 4, "A\x00B", holds a control character)"},
        {3, "A\x1f", R"(The name of recipient 4, "A\x1F", holds a control character)"},
        {3, "A\x7f", R"(The name of recipient 4, "A\x7F", holds a control character)"},
        {3, "Caf\xe9", "The name of recipient 4 is not UTF-8 text."},
        {3, "\xc0\xaf", "The name of recipient 4 is not UTF-8 text."},     // overlong '/'
        {3, "\xed\xa0\x80", "The name of recipient 4 is not UTF-8 text."}, // a surrogate
        {3, "\xe6\x9d", "The name of recipient 4 is not UTF-8 text."},     // cut short
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto problem = CheckRecipientName(list, c.index, c.name);
        // The expected text is matched as a beginning, since the message on control characters
        // continues after the part given in the table. Testing problem first keeps a missing
        // message from being dereferenced.
        if (c.problem.empty())
            EXPECT_EQ(problem, std::nullopt);
        else
            EXPECT_TRUE(problem && problem->starts_with(c.problem)) << problem.value_or("<none>");
    }
    // A whole list: each name against the ones before it.
    EXPECT_EQ(CheckRecipientNames(list), std::nullopt);
    // Recipient 3 is reported against recipient 1, the earlier holder of the name. The later entry
    // is the one at fault, since the script's switch takes the first case that matches.
    EXPECT_TRUE(CheckRecipientNames({{"A", "1"}, {"B", "2"}, {"A", "3"}})
                    ->starts_with(R"(The name of recipient 3, "A", is also the name of recipient 1.)"));
}

TEST(CheckDeliveryOptions, AcceptOnlyWhatTheScriptCanUse)
{
    // An empty address is good because it means the option is off. The other good ones also fit
    // the pattern of one_mailbox in the generated script, and the bad ones do not. A line break
    // would start a header of its own, and a comma or angle brackets could bring in a second
    // mailbox. The dots in the part before the @ must each stand between other characters.
    for (const char* good : {"", "forms@example.com", "a.b-c+d@sub.example.co.uk", "x@localhost"})
        EXPECT_EQ(CheckSenderAddress(good), std::nullopt) << good;
    for (const char* bad : {"forms", "@example.com", "forms@", "a@b@c", "a b@example.com", "a@example.com\r\nBcc: b@c",
                            "Forms <forms@example.com>", "a@example.com, b@example.com", ".a@example.com",
                            "a..b@example.com", "a@-", "a@example.com>"})
        EXPECT_NE(CheckSenderAddress(bad), std::nullopt) << bad;

    for (const char* good : {"", "http://example.com", "HTTPS://example.com/thanks.html?x=1#top"})
        EXPECT_EQ(CheckThankYouUrl(good), std::nullopt) << good;
    for (const char* bad : {"example.com/thanks", "/thanks.html", "ftp://example.com/", "javascript:alert(1)",
                            "https://", "https:///path", "https://example.com/a b", "https://example.com/\r\nX: y"})
        EXPECT_NE(CheckThankYouUrl(bad), std::nullopt) << bad;

    EXPECT_EQ(CheckMaxPerHour(0), std::nullopt);
    // The largest value of a signed 32-bit integer still passes and the next one is refused by
    // name. For that the check has to take a wider type than int, or the number would have changed
    // before it was looked at.
    EXPECT_EQ(CheckMaxPerHour(2147483647), std::nullopt);
    EXPECT_EQ(CheckMaxPerHour(-1), "must be 0 (no limit) or more");
    EXPECT_EQ(CheckMaxPerHour(2147483648), "must be at most 2147483647");
}

TEST(CheckPageLanguage, TakesLanguageTagsOnly)
{
    // Unlike the delivery options, the language cannot be left empty. The tag goes into the lang
    // attribute of the script's pages, so a quote must not get through. A first part of two or
    // three letters passes, one or seven letters do not; parts are joined by single hyphens, not
    // underscores, and nine characters are too many for a later part. The message repeats the
    // refused value.
    for (const char* good : {"en", "de-CH", "pt-BR", "sr-Latn-RS", "gsw", "EN-gb"})
        EXPECT_EQ(CheckPageLanguage(good), std::nullopt) << good;
    for (const char* bad : {"", "e", "english", "en-", "en_GB", "-en", "en--GB", "en-abcdefghi", "en\"x", "de CH"})
        EXPECT_EQ(CheckPageLanguage(bad),
                  std::string("must be a language tag such as en, de or pt-BR, not \"") + bad + "\"")
            << bad;
}

// ---- the accessible style ----

// Every field's caption stands in a label tied to the field, a field the
// script requires carries `required` and one it does not says so, and no
// element of the form is styled inline.
TEST(AccessibleFormMarkup, EachFieldHasItsLabelAndSaysWhetherItIsRequired)
{
    // Name and message are made optional while email and subject stay required, so both forms of a
    // caption appear in one build. The second recipient brings an ampersand and quotes to escape.
    ContactFormSettings s = ListSettings({{"Sales", "s@example.com"}, {R"(R&D "lab")", "r@example.com"}});
    s.Style = MarkupStyle::Accessible;
    s.ValidateName = s.ValidateMessage = false;
    const LineList lines = BuildContactFormMarkup(s);
    const std::string text = sitekit::text::joinLines(lines);

    // Label and control are tied together by the id: the label's for must be the same text as the
    // control's id, or a screen reader would not announce the caption. The recipient choice has
    // neither required nor an optional note, since its first entry is preselected and it therefore
    // has a value from the start.
    const struct {
        const char* label;
        const char* control;
    } fields[] = {
        {R"(<label for="contact-form-sendto">Send to:</label>)", R"(<select id="contact-form-sendto" name="sendto">)"},
        {R"(<label for="contact-form-name">Your Name: <span class="contact-form-note">(optional)</span></label>)",
         R"(<input type="text" id="contact-form-name" name="name" autocomplete="name">)"},
        {R"(<label for="contact-form-email">Your E-mail Address:</label>)",
         R"(<input type="email" id="contact-form-email" name="email" autocomplete="email" required>)"},
        {R"(<label for="contact-form-subject">Subject:</label>)",
         R"(<input type="text" id="contact-form-subject" name="subject" required>)"},
        {R"(<label for="contact-form-message">Message: <span class="contact-form-note">(optional)</span></label>)",
         R"(<textarea id="contact-form-message" name="message" rows="10"></textarea>)"},
    };
    for (const auto& field : fields) {
        const size_t label = IndexOf(lines, field.label);
        // Covers a missing label too: IndexOf then gives the size, and size + 1 is not below it.
        // The control is expected in the very next row.
        ASSERT_LT(label + 1, lines.size()) << field.label;
        EXPECT_EQ(lines[label + 1], field.control);
    }
    EXPECT_NE(IndexOf(lines, R"(<option selected value="Sales">Sales</option>)"), lines.size());
    EXPECT_NE(IndexOf(lines, R"(<option value="R&amp;D &quot;lab&quot;">R&amp;D &quot;lab&quot;</option>)"),
              lines.size());
    EXPECT_NE(
        IndexOf(lines, R"(<form class="contact-form" method="post" action="contact.php" accept-charset="UTF-8">)"),
        lines.size());
    EXPECT_EQ(lines.front(), "<style>");
    EXPECT_EQ(lines.back(), "</form>");
    // Traces of the classic style. They are looked for in the joined text, so the row in which one
    // turned up would not matter. The search for style=" does not trip over the opening <style>
    // tag, which has no attribute.
    for (const char* old : {"style=\"", "<font", "<br", "<p>", "size=", "cols=", "<input type=\"submit\""})
        EXPECT_EQ(text.find(old), std::string::npos) << old;
    EXPECT_EQ(text.find("s@example.com"), std::string::npos);
    // The whole attribute is searched for, not the bare class name, so a style rule for that class
    // would not count as a trap field.
    EXPECT_EQ(text.find(R"(class="contact-form-trap")"), std::string::npos) << "a trap field without the honeypot";
}

TEST(AccessibleFormMarkup, HoneypotIsLabelledHiddenAndOutOfTheTabOrder)
{
    ContactFormSettings s = StartSettings();
    s.Style = MarkupStyle::Accessible;
    s.Honeypot = true;
    const LineList lines = BuildContactFormMarkup(s);
    const size_t trap = IndexOf(lines, R"(<div class="contact-form-trap" aria-hidden="true">)");
    // Three more rows must exist after the opening div, because the slice below ends at trap + 4.
    ASSERT_LT(trap + 3, lines.size());
    EXPECT_EQ(
        Slice(lines, trap + 1, trap + 4),
        (LineList{
            R"(<label for="contact-form-website">Leave this field empty</label>)",
            R"(<input type="text" id="contact-form-website" name="website" value="" tabindex="-1" autocomplete="off">)",
            "</div>"}));
    EXPECT_LT(trap, IndexOf(lines, R"(<button type="submit">send</button>)"));
}

// The style changes the markup and the script's pages, nothing the script
// does before them: the classic script is the accessible one's start.
TEST(AccessibleMailHandlerScript, SameHandlingOtherPages)
{
    ContactFormSettings s = ListSettings({{"Sales", "s@example.com"}});
    s.Honeypot = true;
    s.MaxPerHour = 3;
    const LineList classic = BuildMailHandlerScript(s);
    s.Style = MarkupStyle::Accessible;
    s.PageLanguage = "de-CH";
    const LineList accessible = BuildMailHandlerScript(s);

    // Steps back from the html tag over the blank row and the closing PHP tag, to the point where
    // the handling ends and the first page begins. The accessible page has no blank row there, so
    // its own index goes back by one.
    const size_t classicPages = IndexOf(classic, "<html>") - 2; // "?>", ""
    // The accessible script has one more function than the classic one, and the comment row above
    // it belongs to it, hence the minus one. Up to this index the two scripts are identical, so in
    // the classic script the same index is the foreach row, where the functions end.
    const size_t helper = IndexOf(accessible, "function form_address()") - 1;
    const size_t accessiblePages = IndexOf(accessible, "<!DOCTYPE html>") - 1; // "?>"
    ASSERT_LT(accessiblePages, accessible.size());
    EXPECT_EQ(Slice(accessible, 0, helper), Slice(classic, 0, helper));
    const size_t helperEnd = IndexOf(
        accessible, "foreach (array('name', 'email', 'subject', 'message', 'sendto', 'website') as $field)");
    // Picks up behind the added function: from the foreach row to the first page both scripts must
    // match row for row. The honeypot and the hourly limit are switched on above so that their
    // rows are part of this comparison.
    EXPECT_EQ(Slice(accessible, helperEnd, accessiblePages), Slice(classic, helper, classicPages));
    // One tag for the success page and one for the error page.
    EXPECT_EQ(std::count(accessible.begin(), accessible.end(), "<html lang=\"de-CH\">"), 2);
    const std::string pages = sitekit::text::joinLines(Slice(accessible, accessiblePages, accessible.size()));
    // The accessible pages have their own wording, so these texts are not the classic ones with
    // other tags around them. They are searched in the joined pages, because the markup around
    // them is not the point here.
    for (const char* text : {"Email was successfully sent to: ", "Name field is empty", "Errors were:",
                             "Too many emails were sent from your address in the last hour, please try again later",
                             "The mail server did not accept the email", "Back to the form"})
        EXPECT_NE(pages.find(text), std::string::npos) << text;
}

// ---- spam guard ----

// Without the guard and the link limit, the guard's other settings change
// nothing: the form and the script are byte for byte as they always were,
// for every kind of settings.
TEST(SpamGuardOff, EveryOutputStaysAsItWas)
{
    std::vector<ContactFormSettings> table = {StartSettings(), ListSettings({{"Sales", "s@example.com"}})};
    // Adds to each of the two base settings a copy with many other options on, which makes four.
    // The copy into s matters: push_back can move the table's storage, and a reference into it
    // would then dangle.
    for (size_t i = 0; i < 2; ++i) {
        ContactFormSettings s = table[i];
        s.Honeypot = true;
        s.MaxPerHour = 2;
        s.SenderAddress = "forms@example.com";
        s.SmtpHost = "mail.example.com";
        s.KeepCopies = "/srv/copies";
        s.ThankYouUrl = "https://example.com/thanks";
        table.push_back(s);
    }
    // The size is read once, before the loop. The body appends to the same table, so a condition
    // reading table.size() anew would never become false. Afterwards the table holds eight
    // settings, the four above in both styles.
    for (size_t i = 0, size = table.size(); i < size; ++i) {
        ContactFormSettings s = table[i];
        s.Style = MarkupStyle::Accessible;
        table.push_back(s);
    }
    for (const auto& plain : table) {
        ContactFormSettings set = plain;
        // These fields are given values while SpamGuard itself stays off, so both builds must come
        // out equal.
        set.SpamGuardSeconds = 60;
        set.SpamGuardWork = 0;
        set.AllowedOrigins = {"https://www.example.com"};
        EXPECT_EQ(BuildContactFormMarkup(set), BuildContactFormMarkup(plain));
        EXPECT_EQ(BuildMailHandlerScript(set), BuildMailHandlerScript(plain));
        const LineList script = BuildMailHandlerScript(plain);
        // Comparing two builds would not notice guard code present in both. This looks for the
        // guard's prefix in the plain script itself and expects none.
        EXPECT_EQ(std::find_if(script.begin(), script.end(),
                               [](const std::string& line) { return line.find("guard_") != std::string::npos; }),
                  script.end());
    }
}

// With the guard, the form in either style carries the empty token fields
// inside the form, a live region, and its script right after the form.
TEST(SpamGuardOn, TheFormCarriesTokenFieldsAndItsScript)
{
    for (const auto style : {MarkupStyle::Classic, MarkupStyle::Accessible}) {
        ContactFormSettings s = StartSettings();
        s.Style = style;
        s.SpamGuard = true;
        const LineList lines = BuildContactFormMarkup(s);
        const size_t token = IndexOf(lines, R"(<input type="hidden" name="form_token" value="">)");
        const size_t proof = IndexOf(lines, R"(<input type="hidden" name="form_proof" value="">)");
        const size_t end = IndexOf(lines, "</form>");
        const size_t script = IndexOf(lines, "<script>");
        // A missing token row would have the size as its index, which is not below that of the
        // closing tag, so this also checks that the field is there. It has to stand inside the
        // form, or the browser would not post it.
        EXPECT_LT(token, end);
        EXPECT_EQ(proof, token + 1);
        // The role makes this row a live region: text the script puts there later is read out by
        // screen readers without moving the focus.
        EXPECT_NE(lines[proof + 1].find(R"(role="status")"), std::string::npos) << lines[proof + 1];
        EXPECT_EQ(script, end + 1);
        EXPECT_LT(IndexOf(lines, "</script>"), lines.size());
        // Date.now() counts milliseconds, so the form regards a submission within three seconds of
        // loading as early. The test sets no time itself. Since early is joined to itself with ||,
        // it stays true once it has become true.
        EXPECT_NE(IndexOf(lines, "        early = early || Date.now() - loaded < 3000;"), lines.size());
    }
}
