#pragma once
// JPEG pictures held in memory, decoded with libjpeg. A broken picture is an
// error for the caller, never the end of the process.

#include "platform/Services.h"

#include <QImage>

namespace platform {

// Larger pictures are refused rather than decoded (a banner or header strip
// is a few hundred pixels; this keeps a hostile file from exhausting memory).
inline constexpr long long MaxJpegPixels = 64LL * 1024 * 1024;

// The decoded picture; throws platform::Error ("JPEG error: ...") when the
// bytes are not a JPEG picture that can be decoded.
QImage decodeJpeg(const Bytes& data);

// True when the bytes begin like a JPEG file (SOI marker followed by a marker).
bool looksLikeJpeg(const Bytes& data);

} // namespace platform
