// SPDX-License-Identifier: MIT
#pragma once
// Texts cross between Qt (QString) and the layers below it (bytes as typed
// or as the system names files, UTF-8 here) through these two, in every
// program. Header only: code that includes it uses Qt Core already.

#include <QString>

#include <string>
#include <string_view>

namespace platform {

inline QString toQString(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

inline std::string toBytes(const QString& text)
{
    return text.toStdString();
}

} // namespace platform
