#pragma once
// Crafted JPEG files for tests of what a hostile picture can do.

#include "platform/Services.h"

namespace platform::testing {

// The picture with its frame header claiming another size; the data stay as
// they are, so a small file claims a huge picture.
inline Bytes claimingSize(Bytes jpeg, int width, int height)
{
    for (size_t i = 2; i + 9 < jpeg.size();) {
        const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
        if (marker == 0xC0 || marker == 0xC2) {
            jpeg[i + 5] = static_cast<char>(height >> 8);
            jpeg[i + 6] = static_cast<char>(height & 0xFF);
            jpeg[i + 7] = static_cast<char>(width >> 8);
            jpeg[i + 8] = static_cast<char>(width & 0xFF);
            break;
        }
        i += 2 + ((static_cast<unsigned char>(jpeg[i + 2]) << 8) | static_cast<unsigned char>(jpeg[i + 3]));
    }
    return jpeg;
}

// The picture with a comment segment right after its start marker.
inline Bytes withComment(const Bytes& jpeg, const Bytes& comment)
{
    const size_t length = comment.size() + 2;
    return jpeg.substr(0, 2) + "\xFF\xFE" + static_cast<char>(length >> 8) + static_cast<char>(length & 0xFF) + comment
        + jpeg.substr(2);
}

} // namespace platform::testing
