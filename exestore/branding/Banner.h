#pragma once
// The banner picture: a JPEG file kept scrambled in the section "JPG2" of the
// program file.

#include "platform/Services.h"

#include <QImage>

#include <string_view>

namespace exestore {

// Name of the section that holds the banner.
inline constexpr std::string_view kBannerSection = "JPG2";

// The picture held in a banner section's data: unscrambled, then decoded.
// Throws platform::Error ("JPEG error: ...") when the bytes are no picture.
QImage DecodeBanner(const platform::Bytes& sectionData);

} // namespace exestore
