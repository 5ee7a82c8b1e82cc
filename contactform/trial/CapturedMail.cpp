// SPDX-License-Identifier: MIT
#include "CapturedMail.h"

#include "platform/Services.h"
#include "text/QtText.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <array>

namespace contactform::trial {

namespace {

// Text in the charset a mail declares, UTF-8 where it declares none. Every
// byte stays visible in a charset this computer does not know. Bytes may come
// a piece at a time: a character cut between two pieces comes out whole.
class CharsetDecoder {
public:
    explicit CharsetDecoder(const QByteArray& charset) : decoder_(charset.isEmpty() ? "UTF-8" : charset.constData()) {}

    QString decode(QByteArrayView bytes)
    {
        return decoder_.isValid() ? QString(decoder_.decode(bytes)) : QString::fromLatin1(bytes);
    }

private:
    QStringDecoder decoder_;
};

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
QByteArray decodeQuotedPrintable(QByteArrayView text, bool headerWord)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    char* next = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const qsizetype after = text.size() - i - 1;
        if (c == '_' && headerWord) {
            *next++ = ' ';
        } else if (c == '=' && after >= 2 && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            *next++ = static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else if (c == '=' && !headerWord && after >= 2 && text[i + 1] == '\r' && text[i + 2] == '\n') {
            i += 2; // a soft line break
        } else if (c == '=' && !headerWord && after >= 1 && text[i + 1] == '\n') {
            i += 1;
        } else {
            *next++ = c;
        }
    }
    out.truncate(next - out.data());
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

// A part of a message; its body is a view of the bytes it was split from.
struct RawPart {
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArrayView body;

    QByteArray header(const char* name) const
    {
        for (const auto& [key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return {};
    }
};

RawPart splitPart(QByteArrayView raw)
{
    RawPart part;
    qsizetype pos = 0;
    while (pos < raw.size()) {
        qsizetype end = raw.indexOf('\n', pos);
        if (end < 0)
            end = raw.size();
        QByteArrayView line = raw.sliced(pos, end - pos);
        if (line.endsWith('\r'))
            line.chop(1);
        pos = end + 1;
        if (line.isEmpty())
            break;
        if ((line[0] == ' ' || line[0] == '\t') && !part.headers.empty()) {
            part.headers.back().second += ' ' + line.trimmed().toByteArray(); // a folded header goes on
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        part.headers.emplace_back(line.first(colon).trimmed().toByteArray(),
                                  line.sliced(colon + 1).trimmed().toByteArray());
    }
    if (pos < raw.size())
        part.body = raw.sliced(pos);
    return part;
}

// Where the next line that is the boundary `marker` (or, with *last set, the
// closing `marker--`) starts, at `from` or later; -1 when there is none.
qsizetype findBoundary(QByteArrayView body, const QByteArray& marker, qsizetype from, bool* last)
{
    for (qsizetype at = body.indexOf(marker, from); at >= 0; at = body.indexOf(marker, at + 1)) {
        if (at > 0 && body[at - 1] != '\n')
            continue;
        QByteArrayView rest = body.sliced(at + marker.size());
        if (const qsizetype lineEnd = rest.indexOf('\n'); lineEnd >= 0)
            rest.truncate(lineEnd);
        if (rest.endsWith('\r'))
            rest.chop(1);
        if (rest.isEmpty() || rest == "--") {
            *last = !rest.isEmpty();
            return at;
        }
    }
    return -1;
}

// Where a part that runs to the end of a capture cut short ends: before its
// unfinished last line when that could still have become the line of `marker`
// or the closing `marker--`, had the capture gone on.
qsizetype endBeforeUnfinishedBoundary(QByteArrayView body, const QByteArray& marker, qsizetype from)
{
    const qsizetype lineStart = std::max(from, body.lastIndexOf('\n') + 1);
    const QByteArrayView line = body.sliced(lineStart);
    return QByteArray(marker + "--").startsWith(line) ? lineStart : body.size();
}

// Encoded text is decoded a piece of about this many bytes at a time, so that
// decoding stops soon after there is enough text.
constexpr qsizetype PieceSize = 64 << 10;

// How much of `encoded` can be decoded now without cutting a quoted-printable
// escape ("=4" of "=41", or "=\r" of a soft line break) in two.
qsizetype wholeEscapes(QByteArrayView encoded)
{
    const qsizetype size = encoded.size();
    if (size >= 2 && encoded[size - 2] == '=')
        return size - 2;
    if (size >= 1 && encoded[size - 1] == '=')
        return size - 1;
    return size;
}

// The text of a body in its transfer encoding and charset, decoded a piece at
// a time until it holds `enough` characters or the body ends, with line ends
// as LF. `cutShort` says the body ends where the capture stopped keeping the
// mail: an escape, base64 quantum or character cut there is left out, never
// shown as garbage.
QString decodeBody(QByteArrayView body, const QByteArray& encoding, const QByteArray& charset, qsizetype enough,
                   bool cutShort)
{
    const bool base64 = encoding == "base64";
    const bool quoted = encoding == "quoted-printable";
    CharsetDecoder decoder(charset);
    QString text;
    QByteArray quanta;       // base64 characters not yet decoded, fewer than four
    bool heldReturn = false; // a CR at a piece's end may begin a CR LF
    qsizetype pos = 0;
    while (pos < body.size() && text.size() < enough) {
        QByteArrayView encoded = body.sliced(pos, std::min(PieceSize, body.size() - pos));
        const bool bodyEnds = pos + encoded.size() == body.size();
        if (quoted && (!bodyEnds || cutShort))
            encoded.truncate(wholeEscapes(encoded));
        pos += encoded.size();
        if (encoded.isEmpty()) // only part of an escape, where the capture stopped
            break;
        QByteArray bytes;
        if (base64) {
            for (const char c : encoded)
                if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'
                    || c == '=')
                    quanta += c;
            const qsizetype whole = bodyEnds && !cutShort ? quanta.size() : quanta.size() / 4 * 4;
            bytes = QByteArray::fromBase64(quanta.first(whole));
            quanta.remove(0, whole);
        } else if (quoted) {
            bytes = decodeQuotedPrintable(encoded, false);
        } else {
            bytes = encoded.toByteArray();
        }
        QString piece = decoder.decode(bytes);
        if (heldReturn)
            piece.prepend(QLatin1Char('\r'));
        heldReturn = piece.endsWith(QLatin1Char('\r'));
        if (heldReturn)
            piece.chop(1);
        piece.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text += piece;
    }
    if (heldReturn && pos == body.size() && !cutShort)
        text += QLatin1Char('\r');
    return text;
}

QString bodyText(const RawPart& part, qsizetype enough, bool cutShort, int depth = 0)
{
    const QString type = QString::fromUtf8(part.header("Content-Type"));
    if (type.startsWith(QLatin1String("multipart/"), Qt::CaseInsensitive) && depth < 5) {
        const QByteArray boundary = parameter(type, "boundary");
        if (!boundary.isEmpty()) {
            const QByteArray marker = "--" + boundary;
            bool last = false;
            qsizetype at = findBoundary(part.body, marker, 0, &last);
            // A part runs to the next boundary, or to the end of what the
            // capture kept, short of a boundary line the capture cut.
            while (at >= 0 && !last) {
                const qsizetype lineEnd = part.body.indexOf('\n', at);
                const qsizetype start = lineEnd < 0 ? part.body.size() : lineEnd + 1;
                const qsizetype next = findBoundary(part.body, marker, start, &last);
                qsizetype end = next;
                if (end < 0)
                    end = cutShort ? endBeforeUnfinishedBoundary(part.body, marker, start) : part.body.size();
                const RawPart sub = splitPart(part.body.sliced(start, end - start));
                const QString subType = QString::fromUtf8(sub.header("Content-Type"));
                if (subType.isEmpty() || subType.startsWith(QLatin1String("text/"), Qt::CaseInsensitive)
                    || subType.startsWith(QLatin1String("multipart/"), Qt::CaseInsensitive))
                    return bodyText(sub, enough, cutShort && next < 0, depth + 1);
                at = next;
            }
        }
    }
    return decodeBody(part.body, part.header("Content-Transfer-Encoding").trimmed().toLower(),
                      parameter(type, "charset"), enough, cutShort);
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
        out += CharsetDecoder(charset).decode(bytes);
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

QString ShapeForView(const QString& text, qsizetype limit, qsizetype lineLimit, qsizetype lineCountLimit,
                     LeftOut* leftOut)
{
    QString out;
    out.reserve(std::min(text.size(), limit));
    qsizetype column = 0;
    qsizetype breaks = 0;
    bool linesFull = false;
    qsizetype i = 0;
    for (; i < text.size() && out.size() < limit; ++i) {
        const QChar c = text.at(i);
        const bool wraps = c != QLatin1Char('\n') && column >= lineLimit && !c.isLowSurrogate();
        // A line break that ends the text starts no line of its own.
        if ((wraps || c == QLatin1Char('\n')) && breaks + 1 >= lineCountLimit
            && !(c == QLatin1Char('\n') && i + 1 == text.size())) {
            linesFull = true;
            break;
        }
        if (c == QLatin1Char('\n')) {
            column = 0;
            ++breaks;
        } else if (wraps) {
            out += QLatin1Char('\n');
            column = 0;
            ++breaks;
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
    if (leftOut)
        *leftOut = i >= text.size() ? LeftOut::Nothing : linesFull ? LeftOut::Lines : LeftOut::Characters;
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

CapturedMail ParseCapturedMail(QByteArrayView raw, qsizetype enough, bool cutShort)
{
    const RawPart part = splitPart(raw);
    CapturedMail mail;
    for (const auto& [key, value] : part.headers) {
        const QString name = QString::fromUtf8(key);
        mail.headers.emplace_back(name, DecodeHeaderValue(value, isAddressHeader(name)));
    }
    mail.body = bodyText(part, enough, cutShort);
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
    listed.to = sitekit::text::cutText(VisibleControls(headers.to(), false), ListedTextLimit);
    listed.subject = sitekit::text::cutText(VisibleControls(headers.subject(), false), ListedTextLimit);
    listed.received = QFileInfo(file).lastModified();
    return listed;
}

ShownMail ShowCapturedMail(const ListedMail& mail)
{
    ShownMail shown;
    platform::MappedFile mapped;
    try {
        mapped = platform::services().mapFile(QFile::encodeName(mail.file).toStdString());
    } catch (const platform::Error&) {
        shown.notice = QStringLiteral("This mail is no longer there: it went with the trial's folder.");
        return shown;
    }
    // Of a mapping only the pages looked at are read: the headers and as much
    // of the body as gives the view its text, one character more telling
    // whether there is more.
    const std::string_view bytes = mapped.bytes();
    const bool cutShort = bytes.size() > static_cast<std::size_t>(CaptureLimit);
    const QByteArrayView kept(bytes.data(), cutShort ? CaptureLimit : static_cast<qsizetype>(bytes.size()));
    const QString readable = ParseCapturedMail(kept, ShownTextLimit + 1, cutShort).readable();
    // Only what can be shown is made visible and shaped.
    LeftOut leftOut = LeftOut::Nothing;
    shown.text = ShapeForView(VisibleControls(readable.left(ShownTextLimit), true), ShownTextLimit, ShownLineLimit,
                              ShownLineCountLimit, &leftOut);
    if (leftOut == LeftOut::Nothing && readable.size() > ShownTextLimit)
        leftOut = LeftOut::Characters;
    const QLocale numbers(QLocale::English);
    QStringList notices;
    if (cutShort)
        notices << QStringLiteral("The form sent more than the %1 MiB the trial keeps of one mail: "
                                  "this is the mail's beginning.")
                       .arg(CaptureLimit >> 20);
    if (leftOut == LeftOut::Characters)
        notices << QStringLiteral("Shown are the first %1 characters, in lines of at most %2.")
                       .arg(numbers.toString(ShownTextLimit), QString::number(ShownLineLimit));
    if (leftOut == LeftOut::Lines)
        notices << QStringLiteral("Shown are the first %1 lines, of at most %2 characters each.")
                       .arg(numbers.toString(ShownLineCountLimit), QString::number(ShownLineLimit));
    shown.notice = notices.join(QLatin1Char(' '));
    return shown;
}

} // namespace contactform::trial
