// SPDX-License-Identifier: MIT
#pragma once
// Outside text cut to a length before it is shown, for the windows' boxes and
// the list of caught mails alike. Header-only: it needs QtCore, which the
// platform library itself does not link.

#include <QChar>
#include <QString>

namespace platform {

// The text, or its first characters and "…" within `longest` characters;
// never half of a character made of two UTF-16 units.
inline QString cutText(const QString& text, qsizetype longest)
{
    if (text.size() <= longest)
        return text;
    qsizetype end = longest - 1;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end) + QChar(0x2026);
}

} // namespace platform
