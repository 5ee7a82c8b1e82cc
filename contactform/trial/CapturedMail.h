// SPDX-License-Identifier: MIT
#pragma once
// A mail as the sendmail stand-in of a form trial stored it, made readable as
// a mail program shows it: header words decoded where a mail program decodes
// them, the body decoded to text, and nothing that could pass for something
// else (line breaks inside a header, bidirectional controls) left invisible.
//
// A trial may catch many large mails: while it runs, only what its list
// shows is kept in memory, and a mail's text is read from its file when it
// is shown.

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <limits>
#include <utility>
#include <vector>

namespace contactform::trial {

// The stand-in keeps at most this much of one mail; the rest is read and
// dropped, so that the script's send still succeeds.
inline constexpr qint64 CaptureLimit = 4 << 20;
// At most this much of a mail file is read to list it; headers longer than
// that are listed from what was read.
inline constexpr qint64 HeaderReadLimit = 64 << 10;
// What the list shows of a header is cut to this many characters.
inline constexpr qsizetype ListedTextLimit = 200;
// What the mail view shows: at most this many characters, in lines of at
// most ShownLineLimit characters (a mail line holds at most 998 octets), and
// no more lines than the view lays out at once without a pause.
inline constexpr qsizetype ShownTextLimit = 256 << 10;
inline constexpr qsizetype ShownLineLimit = 998;
inline constexpr qsizetype ShownLineCountLimit = 10'000;

struct CapturedMail {
    // In the order sent, folded lines joined, encoded words decoded.
    std::vector<std::pair<QString, QString>> headers;
    QString body; // the text the visitor's mail program would show

    // Value of the first header of that name (any letter case), or empty.
    QString header(const QString& name) const;
    QString to() const { return header(QStringLiteral("To")); }
    QString subject() const { return header(QStringLiteral("Subject")); }
    // The headers, one per line with their controls made visible, an empty
    // line, the body.
    QString readable() const;
};

// What a trial keeps of each mail it caught.
struct ListedMail {
    QString file;       // where the stand-in stored it
    QDateTime received; // when it was stored
    qint64 size = 0;    // of the file
    // As the list shows them: one line, controls visible, cut to ListedTextLimit.
    QString to;
    QString subject;

    // The stand-in kept only the first CaptureLimit bytes of the mail.
    bool cut() const { return size > CaptureLimit; }
};

// The mail's text as a mail view shows it, read from its file now.
struct ShownMail {
    QString text;   // at most ShownTextLimit characters
    QString notice; // what the view must say beside the text: cut, or gone
};

// Headers and body of a message as piped to sendmail (CR LF or LF line ends).
// A body in base64 or quoted-printable is decoded in its declared charset;
// of a multipart message the first text part is shown. Decoding stops once
// the body holds at least `enough` characters. `cutShort` says the message
// ends where its capture stopped: an escape or a character cut in two there
// is left out.
CapturedMail ParseCapturedMail(QByteArrayView raw, qsizetype enough = std::numeric_limits<qsizetype>::max(),
                               bool cutShort = false);

// Lists a stored mail, reading no more than HeaderReadLimit bytes of it.
// Throws platform::Error when the file cannot be read.
ListedMail ListCapturedMail(const QString& file);
// Reads the mail's file (no more of its first CaptureLimit bytes than the
// view's text needs) and shapes its text for the view; a file that is gone
// gives an empty text and a notice.
ShownMail ShowCapturedMail(const ListedMail& mail);

// A header value with its RFC 2047 encoded words ("=?UTF-8?B?...?=",
// "=?ISO-8859-1?Q?...?=") decoded; the rest is taken as UTF-8. In an
// address header (From, To, Cc, Reply-To...) words inside a quoted string
// or an angle address stay as they are, as mail programs leave them.
QString DecodeHeaderValue(const QByteArray& value, bool addressHeader = false);

// The text with its invisible controls shown as "<U+XXXX>": C0 and C1
// controls (tab and, with keepLineBreaks, line feed excepted) and the
// bidirectional formatting characters, which could reorder what is shown.
QString VisibleControls(const QString& text, bool keepLineBreaks);

// What ShapeForView left out of a text, and why.
enum class LeftOut {
    Nothing,
    Characters, // it holds more than `limit` characters
    Lines,      // it makes more than `lineCountLimit` lines
};

// A text cut for the view: at most `limit` characters in at most
// `lineCountLimit` lines of at most `lineLimit`; a longer line goes on in the
// next.
QString ShapeForView(const QString& text, qsizetype limit, qsizetype lineLimit, qsizetype lineCountLimit,
                     LeftOut* leftOut = nullptr);

} // namespace contactform::trial
