// SPDX-License-Identifier: MIT
#pragma once
// Texts cross between the controls (QString) and the generators (bytes as
// typed, UTF-8 here) in one place.

#include <QString>

#include <string>
#include <string_view>

namespace contactform {

inline QString toQString(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

inline std::string toBytes(const QString& text)
{
    return text.toStdString();
}

} // namespace contactform
