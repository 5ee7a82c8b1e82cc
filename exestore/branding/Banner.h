// SPDX-License-Identifier: MIT
#pragma once
// The banner picture: a JPEG file kept scrambled in the section "JPG2" of the
// program file.

#include "exestore/branding/Jpeg.h"
#include "exestore/store/ExeStore.h"
#include "platform/Services.h"

#include <QImage>
#include <QSize>

#include <string>
#include <string_view>

namespace exestore {

// The largest picture stored as a banner; it is read again at every start.
inline constexpr std::size_t kMaxBannerBytes = 16 << 20;

// The areas the programs show their banner in: Pelmora stretches the picture
// to fill its area, Ombrisk centres it at its own size.
inline constexpr QSize kPelmoraBannerArea{393, 57};
inline constexpr QSize kOmbriskBannerArea{536, 57};

// The picture held in a banner section's data: unscrambled, then decoded as
// far as the fit needs. Throws platform::Error ("JPEG error: ...") when the
// bytes are no picture or one of too many pixels.
QImage DecodeBanner(const platform::Bytes& sectionData, exestore::JpegFit fit = exestore::JpegFit::Whole,
                    QSize area = {});

// The section data for a picture: its bytes scrambled. Throws
// platform::Error, naming the picture as `name` (already quoted), when the
// bytes cannot be kept as a banner: once scrambled they hold the section's
// end marker, where every reader would cut the banner off, or they are a
// JPEG picture of more pixels than any program decodes.
platform::Bytes ScrambledBanner(const platform::Bytes& picture, const std::string& name);

} // namespace exestore
