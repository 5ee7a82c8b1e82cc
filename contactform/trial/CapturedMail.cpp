// SPDX-License-Identifier: MIT
#include "CapturedMail.h"

#include "platform/Services.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <array>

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

namespace {

// In an address header an encoded word is a whole word of its own, as RFC
// 2047 has it: it stands between blanks, commas or the parentheses of a
// comment. Elsewhere one is decoded wherever it stands, as most mail
// programs do.
bool wordStandsAlone(const QString& text, qsizetype start, qsizetype end)
{
    static const QString delimiters = QStringLiteral(" \t,()");
    return (start == 0 || delimiters.contains(text.at(start - 1)))
        && (end == text.size() || delimiters.contains(text.at(end)));
}

QString decodeWords(const QString& text, bool addressHeader)
{
    static const QRegularExpression word(QStringLiteral("=\\?([^?\\s]+)\\?([BbQq])\\?([^?\\s]*)\\?="));
    QString out;
    qsizetype pos = 0;
    bool lastWasEncoded = false;
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        if (addressHeader && !wordStandsAlone(text, match.capturedStart(), match.capturedEnd()))
            continue;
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

bool isAddressHeader(const QString& name)
{
    static const std::array<QLatin1String, 13> names = {
        QLatin1String("From"),
        QLatin1String("To"),
        QLatin1String("Cc"),
        QLatin1String("Bcc"),
        QLatin1String("Reply-To"),
        QLatin1String("Sender"),
        QLatin1String("Resent-From"),
        QLatin1String("Resent-To"),
        QLatin1String("Resent-Cc"),
        QLatin1String("Resent-Bcc"),
        QLatin1String("Resent-Sender"),
        QLatin1String("Return-Path"),
        QLatin1String("Disposition-Notification-To"),
    };
    return std::any_of(names.begin(), names.end(),
                       [&](QLatin1String known) { return name.compare(known, Qt::CaseInsensitive) == 0; });
}

bool isBidiControl(char16_t c)
{
    return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

QString cut(const QString& text, qsizetype longest)
{
    if (text.size() <= longest)
        return text;
    qsizetype end = longest - 1;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end) + QChar(0x2026);
}

// The first `limit` bytes of the file, read through a mapping, so that only
// those pages are loaded whatever the file's size.
QByteArray readStart(const QString& file, qint64 limit, qint64* size = nullptr)
{
    const platform::MappedFile mapped = platform::services().mapFile(QFile::encodeName(file).toStdString());
    const std::string_view bytes = mapped.bytes();
    if (size)
        *size = static_cast<qint64>(bytes.size());
    return QByteArray(bytes.data(), static_cast<qsizetype>(std::min<std::size_t>(bytes.size(), limit)));
}

} // namespace

QString DecodeHeaderValue(const QByteArray& value, bool addressHeader)
{
    const QString text = QString::fromUtf8(value);
    if (!addressHeader)
        return decodeWords(text, false);
    // Quoted strings and angle addresses are copied as they stand; what lies
    // between them is decoded.
    QString out;
    qsizetype plainStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('"') && c != QLatin1Char('<'))
            continue;
        out += decodeWords(text.mid(plainStart, i - plainStart), true);
        qsizetype end = i + 1;
        if (c == QLatin1Char('"')) {
            while (end < text.size() && text.at(end) != QLatin1Char('"'))
                end += text.at(end) == QLatin1Char('\\') ? 2 : 1;
        } else {
            while (end < text.size() && text.at(end) != QLatin1Char('>'))
                ++end;
        }
        end = std::min(end + 1, text.size());
        out += text.mid(i, end - i);
        plainStart = end;
        i = end - 1;
    }
    out += decodeWords(text.mid(plainStart), true);
    return out;
}

QString VisibleControls(const QString& text, bool keepLineBreaks)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool lineBreak = u == u'\n' || u == 0x2028 || u == 0x2029;
        const bool control = (u < 0x20 && u != u'\t') || (u >= 0x7f && u < 0xa0) || isBidiControl(u) || u == 0x2028
            || u == 0x2029;
        if (control && !(keepLineBreaks && lineBreak))
            out += QStringLiteral("<U+%1>").arg(QString::number(u, 16).toUpper().rightJustified(4, QLatin1Char('0')));
        else
            out += c;
    }
    return out;
}

QString ShapeForView(const QString& text, qsizetype limit, qsizetype lineLimit, bool* shortened)
{
    QString out;
    out.reserve(std::min(text.size(), limit));
    qsizetype column = 0;
    qsizetype i = 0;
    for (; i < text.size() && out.size() < limit; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n')) {
            column = 0;
        } else if (column >= lineLimit && !c.isLowSurrogate()) {
            out += QLatin1Char('\n');
            column = 0;
            if (out.size() >= limit)
                break;
        }
        out += c;
        if (c != QLatin1Char('\n'))
            ++column;
    }
    if (out.size() > limit) // never half a character at the end
        out.truncate(limit);
    if (!out.isEmpty() && out.back().isHighSurrogate())
        out.chop(1);
    if (shortened)
        *shortened = i < text.size();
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
        text += VisibleControls(key, false) + QLatin1String(": ") + VisibleControls(value, false) + QLatin1Char('\n');
    return text + QLatin1Char('\n') + body;
}

CapturedMail ParseCapturedMail(const QByteArray& raw)
{
    const RawPart part = splitPart(raw);
    CapturedMail mail;
    for (const auto& [key, value] : part.headers) {
        const QString name = QString::fromUtf8(key);
        mail.headers.emplace_back(name, DecodeHeaderValue(value, isAddressHeader(name)));
    }
    mail.body = bodyText(part);
    return mail;
}

ListedMail ListCapturedMail(const QString& file)
{
    ListedMail listed;
    listed.file = file;
    QByteArray start = readStart(file, HeaderReadLimit, &listed.size);
    // Only the headers are parsed: the body may be megabytes long.
    qsizetype end = start.indexOf("\n\n");
    if (const qsizetype crlf = start.indexOf("\r\n\r\n"); crlf >= 0 && (end < 0 || crlf < end))
        end = crlf;
    if (end >= 0)
        start.truncate(end + 1);
    const CapturedMail headers = ParseCapturedMail(start);
    listed.to = cut(VisibleControls(headers.to(), false), ListedTextLimit);
    listed.subject = cut(VisibleControls(headers.subject(), false), ListedTextLimit);
    listed.received = QFileInfo(file).lastModified();
    return listed;
}

ShownMail ShowCapturedMail(const ListedMail& mail)
{
    ShownMail shown;
    QByteArray raw;
    try {
        raw = readStart(mail.file, CaptureLimit);
    } catch (const platform::Error&) {
        shown.notice = QStringLiteral("This mail is no longer there: it went with the trial's folder.");
        return shown;
    }
    const QString readable = ParseCapturedMail(raw).readable();
    // Only what can be shown is made visible and shaped.
    bool shortened = readable.size() > ShownTextLimit;
    bool shapedShorter = false;
    shown.text = ShapeForView(VisibleControls(readable.left(ShownTextLimit), true), ShownTextLimit, ShownLineLimit,
                              &shapedShorter);
    shortened = shortened || shapedShorter;
    const QLocale numbers(QLocale::English);
    QStringList notices;
    if (mail.cut())
        notices << QStringLiteral("The form sent more than the %1 MiB the trial keeps of one mail: "
                                  "this is the mail's beginning.")
                       .arg(CaptureLimit >> 20);
    if (shortened)
        notices << QStringLiteral("Shown are the first %1 characters, in lines of at most %2.")
                       .arg(numbers.toString(ShownTextLimit), QString::number(ShownLineLimit));
    shown.notice = notices.join(QLatin1Char(' '));
    return shown;
}

} // namespace contactform::trial
