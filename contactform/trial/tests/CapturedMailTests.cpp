// SPDX-License-Identifier: MIT
// Mails as PHP hands them to sendmail, made readable.

#include "contactform/trial/CapturedMail.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

using namespace contactform::trial;

namespace {

// Both strings are UTF-8 bytes: `raw` goes in as a QByteArray, and the decoded QString is turned
// back with toStdString() before it is compared with `shown`.
struct HeaderCase {
    const char* raw;
    const char* shown;
};

class HeaderWords : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderWords, AreDecoded)
{
    // The second argument stays at its default, false, so these cases run under the rules for
    // unstructured headers. That is why the quoted "Änne" case is decoded here, while the same
    // kind of word in a From header stays as it was sent.
    EXPECT_EQ(DecodeHeaderValue(GetParam().raw).toStdString(), GetParam().shown);
}

// In the blanks case "R3LDvA==" gives "Grü" and "w59l" gives "ße". The blank between the two words
// is dropped, but the one before "und" is ordinary text and stays. With a charset nobody knows,
// byte E9 comes out as U+00E9, as Latin-1 would have it. A word without its closing "?=" is left
// exactly as sent.
INSTANTIATE_TEST_SUITE_P(
    Rfc2047, HeaderWords,
    ::testing::Values(HeaderCase{"[webform] Hello", "[webform] Hello"}, HeaderCase{"=?UTF-8?B?R3LDvMOfZQ==?=", "Grüße"},
                      HeaderCase{"=?utf-8?q?Gr=C3=BC=C3=9Fe_aus_K=C3=B6ln?=", "Grüße aus Köln"},
                      HeaderCase{"=?ISO-8859-1?Q?K=F6ln?=", "Köln"},
                      // blanks between two encoded words belong to neither
                      HeaderCase{"=?UTF-8?B?R3LDvA==?= =?UTF-8?B?w59l?= und", "Grüße und"},
                      HeaderCase{"\"=?UTF-8?B?w4RubmU=?=\" <anne@example.com>", "\"Änne\" <anne@example.com>"},
                      HeaderCase{"=?x-unknown?Q?a=E9?=", "a\xC3\xA9"},
                      HeaderCase{"=?UTF-8?B?broken", "=?UTF-8?B?broken"}));

TEST(CapturedMail, HeadersUnfoldedAndBodyAsSent)
{
    // The From value is folded: the line break and the tab after it must come out as one blank.
    // The lookup by "from" also relies on header() ignoring letter case.
    const auto mail = ParseCapturedMail("To: sales@example.com\r\n"
                                        "Subject: =?UTF-8?B?W3dlYmZvcm1dIEdyw7zDn2U=?=\r\n"
                                        "From: Anne <anne@example.com>,\r\n"
                                        "\tBob <bob@example.com>\r\n"
                                        "\r\n"
                                        "Message from: Anne\r\nLine two\r\n");
    EXPECT_EQ(mail.to(), "sales@example.com");
    EXPECT_EQ(mail.subject(), "[webform] Grüße");
    EXPECT_EQ(mail.header("from"), "Anne <anne@example.com>, Bob <bob@example.com>");
    EXPECT_EQ(mail.body, "Message from: Anne\nLine two\n");
    // readable() keeps the headers in the order sent, and the decoded subject replaces the encoded
    // one.
    EXPECT_EQ(mail.readable().toStdString(),
              "To: sales@example.com\nSubject: [webform] Grüße\n"
              "From: Anne <anne@example.com>, Bob <bob@example.com>\n\n"
              "Message from: Anne\nLine two\n");
}

TEST(CapturedMail, TransferEncodedBodiesAreDecodedInTheirCharset)
{
    // The line break inside the base64 text is not data: the first line's 12 letters give the 9
    // bytes of "Grüße a", the second line gives "us Köln". The break after the last quantum adds
    // nothing either, so the body ends without a line feed.
    const auto base64 = ParseCapturedMail("Content-Type: text/plain; charset=UTF-8\n"
                                          "Content-Transfer-Encoding: base64\n\n"
                                          "R3LDvMOfZSBh\ndXMgS8O2bG4=\n");
    EXPECT_EQ(base64.body, "Grüße aus Köln");

    // Byte F6 is "ö" only in the declared charset; alone it would not be valid UTF-8. The "=" at
    // the line's end is a soft break and joins the two lines, "=3D" gives a plain "=", and the
    // real CR LF at the end becomes one line feed.
    const auto quoted = ParseCapturedMail("Content-Type: text/plain; charset=\"iso-8859-1\"\n"
                                          "Content-Transfer-Encoding: quoted-printable\n\n"
                                          "K=F6ln is a long line that goes on=\r\n and on, a=3Db\r\n");
    EXPECT_EQ(quoted.body, "Köln is a long line that goes on and on, a=b\n");
}

TEST(CapturedMail, MultipartShowsItsFirstTextPart)
{
    // The charset and encoding that count are those of the part, not of the outer headers. The
    // preamble and the HTML part are left out, and the line break before the next boundary stays
    // in the body.
    const auto mail = ParseCapturedMail("Content-Type: multipart/alternative; boundary=\"b1\"\n\n"
                                        "preamble\n--b1\n"
                                        "Content-Type: text/plain; charset=utf-8\n"
                                        "Content-Transfer-Encoding: quoted-printable\n\n"
                                        "Gr=C3=BC=C3=9Fe\n--b1\n"
                                        "Content-Type: text/html\n\n<p>html</p>\n--b1--\n");
    EXPECT_EQ(mail.body, "Grüße\n");
}

// In address headers a mail program decodes only encoded words that stand
// alone; inside a quoted name or an address they are text.
TEST(CapturedMail, AddressHeadersDecodeOnlyWordsThatStandAlone)
{
    const struct {
        const char* raw;
        const char* shown;
    } cases[] = {
        {"=?UTF-8?B?w4RubmU=?= <anne@example.com>", "Änne <anne@example.com>"},
        {"\"=?UTF-8?B?QmFuayA8YkBleC5vcmc+?=\" <anne@example.com>",
         "\"=?UTF-8?B?QmFuayA8YkBleC5vcmc+?=\" <anne@example.com>"},
        {"\"a \\\" =?UTF-8?B?w4Q=?=\" <x@y>", "\"a \\\" =?UTF-8?B?w4Q=?=\" <x@y>"},
        {"<=?UTF-8?B?w4Q=?=@example.com>", "<=?UTF-8?B?w4Q=?=@example.com>"},
        {"x=?UTF-8?B?w4Q=?= <a@b>", "x=?UTF-8?B?w4Q=?= <a@b>"},
        {"(=?UTF-8?B?w4Q=?=) a@b, =?UTF-8?B?w4Q=?= <c@d>", "(Ä) a@b, Ä <c@d>"},
    };
    for (const auto& c : cases) {
        const auto mail = ParseCapturedMail(QByteArray("From: ") + c.raw + "\nSubject: " + c.raw + "\n\n");
        EXPECT_EQ(mail.header("From").toStdString(), c.shown) << c.raw;
        // The expected text comes from DecodeHeaderValue itself, so this checks that Subject takes
        // the unstructured path; the HeaderWords cases pin down what that path yields.
        EXPECT_EQ(mail.subject(), DecodeHeaderValue(c.raw)) << c.raw; // unstructured: decoded anywhere
    }
}

TEST(CapturedMail, ControlsThatCouldForgeOrReorderTextAreShown)
{
    // A decoded word may hold line breaks: in a header they would start a
    // line of their own in the view.
    const auto mail = ParseCapturedMail("Subject: =?UTF-8?B?" + QByteArray("a\r\nTo: b\u202Ec").toBase64()
                                        + "?=\n\nline\u2067one\ttab\r\nline\x1btwo\n");
    // readable() marks controls in the headers only. The body's U+2067 and escape character pass
    // through unchanged, and VisibleControls has to be applied to them separately, as the next
    // check does.
    EXPECT_EQ(mail.readable().toStdString(),
              "Subject: a<U+000D><U+000A>To: b<U+202E>c\n\nline\u2067one\ttab\nline\x1btwo\n");
    EXPECT_EQ(VisibleControls(mail.body, true).toStdString(), "line<U+2067>one\ttab\nline<U+001B>two\n");
    // The bytes C2 85 are U+0085, a C1 control.
    EXPECT_EQ(VisibleControls(QString::fromUtf8("\u200F\u061C\xC2\x85 \u05D0"), false).toStdString(),
              "<U+200F><U+061C><U+0085> \u05D0"); // right-to-left letters stay
}

TEST(CapturedMail, TheViewGetsShortLinesAndNoMoreThanItsLimits)
{
    // Line breaks put in by wrapping count towards `limit`: "abc\nd" is five characters, so "efg"
    // no longer fits. The emoji takes two UTF-16 units, and with room for one it is dropped whole.
    // A line feed after the last allowed line starts no further line, so "a\nb\nc\n" fits in
    // three; with "d" after it the text is cut, and the break before "d" goes too.
    const struct {
        const char* text;
        qsizetype limit, lineLimit, lineCountLimit;
        const char* shown;
        LeftOut leftOut;
    } cases[] = {
        {"abcdefg\nhi", 100, 3, 100, "abc\ndef\ng\nhi", LeftOut::Nothing},
        {"abcdefg", 5, 3, 100, "abc\nd", LeftOut::Characters},
        {"ab\U0001F600", 3, 10, 100, "ab", LeftOut::Characters}, // never half a character
        {"a\nb\nc\n", 100, 3, 3, "a\nb\nc\n", LeftOut::Nothing},
        {"a\nb\nc\nd", 100, 3, 3, "a\nb\nc", LeftOut::Lines},
        {"a\nb\n\nc", 100, 3, 3, "a\nb\n", LeftOut::Lines},
        {"abcdefg", 100, 3, 2, "abc\ndef", LeftOut::Lines}, // wrapped lines count
    };
    for (const auto& c : cases) {
        LeftOut leftOut = LeftOut::Nothing;
        EXPECT_EQ(
            ShapeForView(QString::fromUtf8(c.text), c.limit, c.lineLimit, c.lineCountLimit, &leftOut).toStdString(),
            c.shown)
            << c.text;
        EXPECT_EQ(leftOut, c.leftOut) << c.text;
    }
}

// Where the capture stopped, a body ends in the middle of its encoding: what
// is cut in two there is left out, never shown as other characters.
TEST(CapturedMail, ABodyCutShortShowsNoHalfEscapeQuantumOrCharacter)
{
    const QByteArray quoted = "Content-Transfer-Encoding: quoted-printable\n\nGr=C3=BC";
    const QByteArray base64 = "Content-Transfer-Encoding: base64\n\n";
    const QByteArray multipart = "Content-Type: multipart/mixed; boundary=b1\n\n--b1\n"
                                 "Content-Type: text/plain\nContent-Transfer-Encoding: quoted-printable\n\n";
    // In "=C3=9" the half escape goes first, which leaves C3 as the start of a character without
    // its end, so that goes as well. "R3LDvMO" is one whole quantum, giving "Gr" and C3, plus
    // three letters of the next; both the unfinished quantum and the lone C3 are dropped. A final
    // CR may be half of a CR LF. With boundary "b1", "--b" and "--b1-" could still grow into a
    // boundary line, but "--x" and "--b1--x" could not.
    const struct {
        QByteArray raw;
        const char* shown;
    } cases[] = {
        {quoted + "=C3=9Fe=", "Grüße"},
        {quoted + "=C3=9Fe=\r", "Grüße"},
        {quoted + "=C3=9", "Grü"},
        {quoted + "=C3", "Grü"},
        {quoted + "\r", "Grü"},
        {base64 + "R3LDvMOf", "Grüß"}, // "R3LDvMOfZQ==" whole
        {base64 + "R3LDvMO", "Gr"},
        {base64 + "R3LD\r\nvM", "Gr"},
        {multipart + "Gr=C3=BC=C3=9", "Grü"}, // the closing boundary never came
        // Cut inside the next boundary line: none of it is text.
        {multipart + "Hello\n--b", "Hello\n"},
        {multipart + "Hello\r\n--b1-", "Hello\n"},
        {multipart + "Hello\n-", "Hello\n"},
        {multipart + "Hello\n--x", "Hello\n--x"}, // could never be one
        {multipart + "Hello\n--b1--x", "Hello\n--b1--x"},
    };
    // The limit of 1000 characters is more than any case holds, so decoding runs to the end of the
    // capture, where `cutShort` matters.
    for (const auto& c : cases)
        EXPECT_EQ(ParseCapturedMail(c.raw, 1000, true).body.toStdString(), c.shown) << c.raw.toStdString();
}

// A capture of megabytes is decoded only as far as the view shows it; every
// place where that decoding is split (inside an escape, a base64 quantum, a
// character of several bytes or a CR LF) comes out as the sender wrote it.
TEST(CapturedMail, AHugeMailShowsItsStartWhateverItsEncodingAndANotice)
{
    QString line;
    // Twice the shown limit, so what the view shows lies within the first copy of the text, before
    // the repeats added to `plain`. Each line holds 75 characters and its break, so the view
    // reaches 262,144 characters after about 3,450 lines: the character limit applies, not the one
    // of 10,000 lines.
    while (line.size() < 2 * ShownTextLimit)
        line += QString::fromUtf8("Grüße aus Köln \U0001F600 = 3 \u20AC, ").repeated(3) + "\r\n";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A text that starts one or two letters later moves every piece end of
    // the decoding to another place within an escape or a character.
    for (const QString& sent : {line, "a" + line, "ab" + line}) {
        QByteArray plain = sent.toUtf8();
        // Doubling brings the text to at least CaptureLimit bytes before it is encoded, and
        // encoding makes it longer still, so each stored file is certain to be cut.
        while (plain.size() < CaptureLimit)
            plain += plain;
        QByteArray quoted;
        qsizetype column = 0;
        for (const char c : plain) {
            // Bytes above 7F fail one of the two comparisons whether char is signed or not, so
            // each is written as an escape.
            const bool literal = (c >= ' ' && c <= '~' && c != '=') || c == '\r' || c == '\n';
            const QByteArray encoded = literal ? QByteArray(1, c) : "=" + QByteArray(1, c).toHex().toUpper();
            // A line holds at most 75 characters before the "=" of a soft break, and an escape is
            // not split: at column 73 its three characters would make 76, so the break comes
            // first. The line feed is exempt, since after a CR in column 75 a soft break would
            // otherwise part the CR LF.
            if (c != '\n' && column + encoded.size() > 75) {
                quoted += "=\r\n";
                column = 0;
            }
            quoted += encoded;
            column = c == '\n' ? 0 : column + encoded.size();
        }
        QByteArray base64;
        const QByteArray whole = plain.toBase64();
        // 76 letters are 19 whole quanta, so no line break falls inside one.
        for (qsizetype i = 0; i < whole.size(); i += 76)
            base64 += whole.mid(i, 76) + "\r\n";

        for (const auto& [encoding, body] : {std::pair{"quoted-printable", quoted}, std::pair{"base64", base64}}) {
            const QByteArray headers =
                QByteArray("Subject: Big\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: ")
                + encoding;
            ListedMail mail;
            // The three texts differ in length, so length and encoding together give each mail a
            // file of its own.
            mail.file = folder.filePath(QString::number(sent.size()) + encoding);
            QFile file(mail.file);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write((headers + "\r\n\r\n" + body).left(CaptureLimit + 1));
            file.close();
            mail.size = file.size();

            const ShownMail shown = ShowCapturedMail(mail);
            const QString readable = QString::fromUtf8(headers).replace(QLatin1String("\r\n"), QLatin1String("\n"))
                + "\n\n" + QString(sent).replace(QLatin1String("\r\n"), QLatin1String("\n"));
            // The lines are far shorter than 998 characters, so shaping wraps none of them and the
            // expected text is simply the mail's beginning.
            const QString expected = ShapeForView(readable.left(ShownTextLimit), ShownTextLimit, ShownLineLimit,
                                                  ShownLineCountLimit);
            // The form with both ends given stops at the shorter text. Finding no difference then
            // shows only that one text begins the other, which is why the sizes are compared too.
            // On failure just 40 characters from the first difference are printed.
            const auto differ = std::mismatch(shown.text.begin(), shown.text.end(), expected.begin(), expected.end());
            EXPECT_EQ(shown.text.size(), expected.size()) << encoding << " " << sent.size();
            EXPECT_TRUE(differ.first == shown.text.end())
                << encoding << ", " << sent.size() << " characters sent, shown from "
                << differ.first - shown.text.begin() << ": "
                << QStringView(differ.first, shown.text.end()).left(40).toString().toStdString();
            EXPECT_EQ(shown.notice.toStdString(),
                      "The form sent more than the 4 MiB the trial keeps of one mail: this is the mail's beginning. "
                      "Shown are the first 262,144 characters, in lines of at most 998.");
        }
    }
}

// Each line is a block the view lays out: a mail of many short lines is cut
// by their count, and says so.
TEST(CapturedMail, AMailOfManyLinesShowsAsManyAsTheViewTakes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ListedMail mail;
    mail.file = folder.filePath("lines.eml");
    QFile file(mail.file);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The subject, the empty line and 10,000 lines of "y" make 10,002 lines, two too many, in far
    // fewer characters than the character limit. The size in `mail` stays 0, so cut() is false and
    // the notice speaks of the lines alone.
    file.write("Subject: Lines\r\n\r\n" + QByteArray("y\r\n").repeated(ShownLineCountLimit));
    file.close();

    const ShownMail shown = ShowCapturedMail(mail);
    // The last line shown has no line feed after it, so 10,000 lines hold 9,999 of them.
    EXPECT_EQ(shown.text.count(QLatin1Char('\n')), ShownLineCountLimit - 1);
    EXPECT_TRUE(shown.text.startsWith("Subject: Lines\n\ny\ny\n"));
    EXPECT_EQ(shown.notice.toStdString(), "Shown are the first 10,000 lines, of at most 998 characters each.");
}

} // namespace
