// SPDX-License-Identifier: MIT
// Mails as PHP hands them to sendmail, made readable.

#include "contactform/trial/CapturedMail.h"

#include <gtest/gtest.h>

using namespace contactform::trial;

namespace {

struct HeaderCase {
    const char* raw;
    const char* shown;
};

class HeaderWords : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderWords, AreDecoded)
{
    EXPECT_EQ(DecodeHeaderValue(GetParam().raw).toStdString(), GetParam().shown);
}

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
    EXPECT_EQ(mail.readable().toStdString(),
              "To: sales@example.com\nSubject: [webform] Grüße\n"
              "From: Anne <anne@example.com>, Bob <bob@example.com>\n\n"
              "Message from: Anne\nLine two\n");
}

TEST(CapturedMail, TransferEncodedBodiesAreDecodedInTheirCharset)
{
    const auto base64 = ParseCapturedMail("Content-Type: text/plain; charset=UTF-8\n"
                                          "Content-Transfer-Encoding: base64\n\n"
                                          "R3LDvMOfZSBh\ndXMgS8O2bG4=\n");
    EXPECT_EQ(base64.body, "Grüße aus Köln");

    const auto quoted = ParseCapturedMail("Content-Type: text/plain; charset=\"iso-8859-1\"\n"
                                          "Content-Transfer-Encoding: quoted-printable\n\n"
                                          "K=F6ln is a long line that goes on=\r\n and on, a=3Db\r\n");
    EXPECT_EQ(quoted.body, "Köln is a long line that goes on and on, a=b\n");
}

TEST(CapturedMail, MultipartShowsItsFirstTextPart)
{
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
        EXPECT_EQ(mail.subject(), DecodeHeaderValue(c.raw)) << c.raw; // unstructured: decoded anywhere
    }
}

TEST(CapturedMail, ControlsThatCouldForgeOrReorderTextAreShown)
{
    // A decoded word may hold line breaks: in a header they would start a
    // line of their own in the view.
    const auto mail = ParseCapturedMail("Subject: =?UTF-8?B?" + QByteArray("a\r\nTo: b\u202Ec").toBase64()
                                        + "?=\n\nline\u2067one\ttab\r\nline\x1btwo\n");
    EXPECT_EQ(mail.readable().toStdString(),
              "Subject: a<U+000D><U+000A>To: b<U+202E>c\n\nline\u2067one\ttab\nline\x1btwo\n");
    EXPECT_EQ(VisibleControls(mail.body, true).toStdString(), "line<U+2067>one\ttab\nline<U+001B>two\n");
    EXPECT_EQ(VisibleControls(QString::fromUtf8("\u200F\u061C\xC2\x85 \u05D0"), false).toStdString(),
              "<U+200F><U+061C><U+0085> \u05D0"); // right-to-left letters stay
}

TEST(CapturedMail, TheViewGetsShortLinesAndNoMoreThanItsLimit)
{
    bool shortened = true;
    EXPECT_EQ(ShapeForView("abcdefg\nhi", 100, 3, &shortened).toStdString(), "abc\ndef\ng\nhi");
    EXPECT_FALSE(shortened);
    EXPECT_EQ(ShapeForView("abcdefg", 5, 3, &shortened).toStdString(), "abc\nd");
    EXPECT_TRUE(shortened);
    const QString astral = QString::fromUtf8("ab\U0001F600");
    EXPECT_EQ(ShapeForView(astral, 3, 10, &shortened), "ab"); // never half a character
    EXPECT_TRUE(shortened);
}

} // namespace
