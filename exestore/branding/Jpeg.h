// SPDX-License-Identifier: MIT
#pragma once
// JPEG pictures held in memory, decoded with libjpeg. A broken picture is an
// error for the caller, never the end of the process.

#include "platform/Services.h"

#include <QImage>
#include <QSize>

#include <optional>

namespace exestore {

// Larger pictures are refused rather than decoded: a banner or header strip
// is a few hundred pixels, and a small file can claim a huge picture whose
// decoding would take seconds and hundreds of megabytes. 24 megapixels still
// takes a camera's photo.
inline constexpr long long MaxJpegPixels = 24'000'000;

// How much of the picture a caller needs.
enum class JpegFit {
    Whole,  // every pixel
    Cover,  // scaled down in the decoder (by 1/8 to 8/8) as far as it still covers the area
    Centre, // only the part that an area of that size shows when the picture is centred in it
};

// The decoded picture; throws platform::Error ("JPEG error: ...") when the
// bytes are not a JPEG picture that can be decoded, or the picture has more
// than MaxJpegPixels pixels.
QImage decodeJpeg(const platform::Bytes& data, JpegFit fit = JpegFit::Whole, QSize area = {});

// The picture's size from its header, without decoding it; nothing when the
// bytes do not begin with a readable JPEG header.
std::optional<QSize> jpegSize(const platform::Bytes& data);

// "The picture is 8192 x 8192 pixels, more than the 24 megapixels allowed."
std::string tooManyPixelsMessage(QSize size);

// True when the bytes begin like a JPEG file (SOI marker followed by a marker).
bool looksLikeJpeg(const platform::Bytes& data);

} // namespace exestore
