// SPDX-License-Identifier: MIT
#include "JpegBytes.h"

#include <QBuffer>

namespace testkit {

// Encodes pictures in memory through Qt and edits the resulting JPEG bytes directly, segment by
// segment, without decoding them.
std::string encodeImage(const QImage& picture, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format, quality);
    return bytes.toStdString();
}

std::string jpegBytes(QSize size, QColor colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    // Width 5 darkens columns 0 and 1; darker(300) divides the brightness by three.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x)
            picture.setPixelColor(x, y, colour.darker(300));
    return encodeImage(picture, "JPG", 95);
}

std::string claimingSize(std::string jpeg, int width, int height)
{
    // Starts after the two-byte start marker, with i on a segment's 0xFF byte. If no C0 or C2
    // marker is met, the bytes come back unchanged.
    for (size_t i = 2; i + 9 < jpeg.size();) {
        const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
        if (marker == 0xC0 || marker == 0xC2) {
            // Height precedes width, high byte first: 300 becomes 0x01, 0x2C.
            jpeg[i + 5] = static_cast<char>(height >> 8);
            jpeg[i + 6] = static_cast<char>(height & 0xFF);
            jpeg[i + 7] = static_cast<char>(width >> 8);
            jpeg[i + 8] = static_cast<char>(width & 0xFF);
            break;
        }
        // The length counts its own two bytes but not the marker's: 16 moves i by 18.
        i += 2 + ((static_cast<unsigned char>(jpeg[i + 2]) << 8) | static_cast<unsigned char>(jpeg[i + 3]));
    }
    return jpeg;
}

std::string withComment(const std::string& jpeg, const std::string& comment)
{
    // Includes the length field itself: "abc" gives 5, stored as 00 05. At most 65533 comment
    // bytes fit.
    const size_t length = comment.size() + 2;
    return jpeg.substr(0, 2) + "\xFF\xFE" + static_cast<char>(length >> 8) + static_cast<char>(length & 0xFF) + comment
        + jpeg.substr(2);
}

} // namespace testkit
