// SPDX-License-Identifier: MIT
#include "Banner.h"

namespace exestore {

// Turns a banner section's data into an image, and a picture into such data. Both directions use
// ScrambleBytes, which therefore has to undo itself.
QImage DecodeBanner(const platform::Bytes& sectionData, platform::JpegFit fit, QSize area)
{
    return platform::decodeJpeg(ScrambleBytes(sectionData), fit, area);
}

platform::Bytes ScrambledBanner(const platform::Bytes& picture, const std::string& name)
{
    // Widened before multiplying, so large sides cannot overflow int. Bytes without a readable
    // JPEG size skip this check.
    if (const auto size = platform::jpegSize(picture);
        size && static_cast<long long>(size->width()) * size->height() > platform::MaxJpegPixels)
        throw platform::Error(name + " cannot be stored as the banner. " + platform::tooManyPixelsMessage(*size));
    Bytes banner = ScrambleBytes(picture);
    if (banner.find(SectionEndMarker(kBannerSection)) != std::string::npos)
        throw platform::Error(name + " cannot be stored: once scrambled, its bytes hold the section's end marker.");
    return banner;
}

} // namespace exestore
