// SPDX-License-Identifier: MIT
#pragma once
// JPEG files made for tests: plain pictures, and crafted ones for what a
// hostile picture can do.

#include <QColor>
#include <QImage>
#include <QSize>

#include <string>

namespace testkit {

// The picture as a file of that format ("JPG", "PNG"); quality -1 is Qt's default.
std::string encodeImage(const QImage& picture, const char* format = "JPG", int quality = -1);

// A JPEG file of one colour with a darker left half, so that a test can tell
// a stretched picture from a centred one.
std::string jpegBytes(QSize size, QColor colour = Qt::red);

// The picture with its frame header claiming another size; the data stay as
// they are, so a small file claims a huge picture.
std::string claimingSize(std::string jpeg, int width, int height);

// The picture with a comment segment right after its start marker.
std::string withComment(const std::string& jpeg, const std::string& comment);

} // namespace testkit
