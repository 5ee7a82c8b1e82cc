// SPDX-License-Identifier: MIT
#pragma once
// Texts between Qt (QString) and the layers below it (bytes as typed or as the
// system names files, UTF-8 here): converted through toQString and toBytes,
// and cut to a length before outside text is shown. Header only: the platform
// library itself does not link Qt, and code that includes this uses Qt Core
// already.

#include <QChar>
#include <QString>

#include <string>
#include <string_view>

namespace sitekit::text {

inline QString toQString(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

inline std::string toBytes(const QString& text)
{
    return text.toStdString();
}

// The text, or its first characters and "…" within `longest` characters;
// never half of a character made of two UTF-16 units. For the windows' boxes
// and the list of caught mails alike.
inline QString cutText(const QString& text, qsizetype longest)
{
    if (text.size() <= longest)
        return text;
    qsizetype end = longest - 1;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end) + QChar(0x2026);
}

} // namespace sitekit::text
