// SPDX-License-Identifier: MIT
#include "Banner.h"

namespace exestore {

// Turns a picture into the scrambled bytes of a banner section and back. Both ways call the same
// ScrambleBytes, so applying it twice must give the first bytes again.
QImage DecodeBanner(const platform::Bytes& sectionData, exestore::JpegFit fit, QSize area)
{
    return exestore::decodeJpeg(ScrambleBytes(sectionData), fit, area);
}

platform::Bytes ScrambledBanner(const platform::Bytes& picture, const std::string& name)
{
    // Widened before multiplying, so large sides cannot overflow an int; bytes without a readable
    // JPEG size pass this check.
    if (const auto size = exestore::jpegSize(picture);
        size && static_cast<long long>(size->width()) * size->height() > exestore::MaxJpegPixels)
        throw platform::Error(name + " cannot be stored as the banner. " + exestore::tooManyPixelsMessage(*size));
    Bytes banner = ScrambleBytes(picture);
    if (banner.find(SectionEndMarker(kBannerSection)) != std::string::npos)
        throw platform::Error(name + " cannot be stored: once scrambled, its bytes hold the section's end marker.");
    return banner;
}

} // namespace exestore
