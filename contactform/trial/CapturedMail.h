// SPDX-License-Identifier: MIT
#pragma once
// A mail as the sendmail stand-in of a form trial stored it, made readable:
// header words decoded, the body decoded to text.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <utility>
#include <vector>

namespace contactform::trial {

struct CapturedMail {
    QString file;       // where the stand-in stored it
    QDateTime received; // when it was stored
    // In the order sent, folded lines joined, encoded words decoded.
    std::vector<std::pair<QString, QString>> headers;
    QString body; // the text the visitor's mail program would show

    // Value of the first header of that name (any letter case), or empty.
    QString header(const QString& name) const;
    QString to() const { return header(QStringLiteral("To")); }
    QString subject() const { return header(QStringLiteral("Subject")); }
    // The headers, one per line, an empty line, the body.
    QString readable() const;
};

// Headers and body of a message as piped to sendmail (CR LF or LF line ends).
// A body in base64 or quoted-printable is decoded in its declared charset;
// of a multipart message the first text part is shown.
CapturedMail ParseCapturedMail(const QByteArray& raw);

// A header value with its RFC 2047 encoded words ("=?UTF-8?B?...?=",
// "=?ISO-8859-1?Q?...?=") decoded; the rest is taken as UTF-8.
QString DecodeHeaderValue(const QByteArray& value);

} // namespace contactform::trial
