// SPDX-License-Identifier: MIT
#include "CapturedMail.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace contactform::trial {

namespace {

QString decodeCharset(const QByteArray& bytes, const QByteArray& charset)
{
    QStringDecoder decoder(charset.isEmpty() ? QByteArray("UTF-8").constData() : charset.constData());
    if (!decoder.isValid())
        return QString::fromLatin1(bytes); // every byte stays visible
    return decoder.decode(bytes);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Quoted-printable; in a header word ("Q" encoding) '_' stands for a blank.
QByteArray decodeQuotedPrintable(const QByteArray& text, bool headerWord)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '_' && headerWord) {
            out += ' ';
        } else if (c == '=' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else if (c == '=' && !headerWord && text.mid(i + 1, 2) == "\r\n") {
            i += 2; // a soft line break
        } else if (c == '=' && !headerWord && text.mid(i + 1, 1) == "\n") {
            i += 1;
        } else {
            out += c;
        }
    }
    return out;
}

// The parameter of a header value such as `text/plain; charset="utf-8"`.
QByteArray parameter(const QString& value, const char* name)
{
    const QRegularExpression pattern(QStringLiteral(";\\s*%1\\s*=\\s*(\"([^\"]*)\"|[^;\\s]+)").arg(QLatin1String(name)),
                                     QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(value);
    if (!match.hasMatch())
        return {};
    return (match.captured(2).isEmpty() ? match.captured(1) : match.captured(2)).toUtf8();
}

struct RawPart {
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const char* name) const
    {
        for (const auto& [key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return {};
    }
};

RawPart splitPart(const QByteArray& raw)
{
    RawPart part;
    qsizetype pos = 0;
    while (pos < raw.size()) {
        qsizetype end = raw.indexOf('\n', pos);
        if (end < 0)
            end = raw.size();
        QByteArray line = raw.mid(pos, end - pos);
        if (line.endsWith('\r'))
            line.chop(1);
        pos = end + 1;
        if (line.isEmpty())
            break;
        if ((line[0] == ' ' || line[0] == '\t') && !part.headers.empty()) {
            part.headers.back().second += ' ' + line.trimmed(); // a folded header goes on
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        part.headers.emplace_back(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    if (pos < raw.size())
        part.body = raw.mid(pos);
    return part;
}

QString bodyText(const RawPart& part, int depth = 0)
{
    const QString type = QString::fromUtf8(part.header("Content-Type"));
    if (type.startsWith(QLatin1String("multipart/"), Qt::CaseInsensitive) && depth < 5) {
        const QByteArray boundary = parameter(type, "boundary");
        if (!boundary.isEmpty()) {
            const QByteArray marker = "--" + boundary;
            const QList<QByteArray> pieces = part.body.split('\n');
            QByteArray current;
            bool inside = false;
            for (QByteArray line : pieces) {
                const QByteArray bare = line.endsWith('\r') ? line.chopped(1) : line;
                if (bare == marker || bare == marker + "--") {
                    if (inside) {
                        RawPart sub = splitPart(current);
                        const QString subType = QString::fromUtf8(sub.header("Content-Type"));
                        if (subType.isEmpty() || subType.startsWith(QLatin1String("text/"), Qt::CaseInsensitive)
                            || subType.startsWith(QLatin1String("multipart/"), Qt::CaseInsensitive))
                            return bodyText(sub, depth + 1);
                    }
                    inside = bare == marker;
                    current.clear();
                    continue;
                }
                if (inside)
                    current += line + '\n';
            }
        }
    }
    const QByteArray encoding = part.header("Content-Transfer-Encoding").trimmed().toLower();
    QByteArray bytes = part.body;
    if (encoding == "base64")
        bytes = QByteArray::fromBase64(bytes.simplified().replace(' ', ""));
    else if (encoding == "quoted-printable")
        bytes = decodeQuotedPrintable(bytes, false);
    QString text = decodeCharset(bytes, parameter(type, "charset"));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

} // namespace

QString DecodeHeaderValue(const QByteArray& value)
{
    static const QRegularExpression word(QStringLiteral("=\\?([^?\\s]+)\\?([BbQq])\\?([^?\\s]*)\\?="));
    const QString text = QString::fromUtf8(value);
    QString out;
    qsizetype pos = 0;
    bool lastWasEncoded = false;
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        const QString between = text.mid(pos, match.capturedStart() - pos);
        // Blanks between two encoded words are not part of the text.
        if (!(lastWasEncoded && between.trimmed().isEmpty()))
            out += between;
        QByteArray charset = match.captured(1).toLatin1();
        if (const qsizetype star = charset.indexOf('*'); star >= 0)
            charset.truncate(star); // a language tag
        const QByteArray payload = match.captured(3).toLatin1();
        const QByteArray bytes = match.captured(2).compare(QLatin1String("B"), Qt::CaseInsensitive) == 0
            ? QByteArray::fromBase64(payload)
            : decodeQuotedPrintable(payload, true);
        out += decodeCharset(bytes, charset);
        pos = match.capturedEnd();
        lastWasEncoded = true;
    }
    out += text.mid(pos);
    return out;
}

QString CapturedMail::header(const QString& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QString CapturedMail::readable() const
{
    QString text;
    for (const auto& [key, value] : headers)
        text += key + QLatin1String(": ") + value + QLatin1Char('\n');
    return text + QLatin1Char('\n') + body;
}

CapturedMail ParseCapturedMail(const QByteArray& raw)
{
    const RawPart part = splitPart(raw);
    CapturedMail mail;
    for (const auto& [key, value] : part.headers)
        mail.headers.emplace_back(QString::fromUtf8(key), DecodeHeaderValue(value));
    mail.body = bodyText(part);
    return mail;
}

} // namespace contactform::trial
