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

} // namespace
