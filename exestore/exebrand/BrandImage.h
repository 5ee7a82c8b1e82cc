// SPDX-License-Identifier: MIT
#pragma once
// What the branding tool does to a program file, on bytes in memory: read the
// branding as the programs would, and rebrand an image from scratch.

#include "exestore/branding/Branding.h"

#include <optional>
#include <string>
#include <vector>

namespace exestore::exebrand {

// The branding of a program file as the programs read it.
struct ImageBranding {
    BrandingInfo texts;
    bool hasTrailer = false;
    // Data of the first banner section, still scrambled; empty when there is none.
    platform::Bytes bannerSection;
};

// Throws platform::Error, naming the file as `shown`, when the file's end or
// its banner section is damaged: a trailer length that fits neither a
// trailer nor a file without one, or a banner section whose end marker is
// missing or out of place.
ImageBranding InspectImage(const platform::Bytes& file, const std::string& shown);

struct BrandRequest {
    // The JPEG file to store as the banner; none leaves the result without one.
    std::optional<platform::Bytes> bannerJpeg;
    // How messages name the banner file.
    std::string bannerName;
    // Title, link caption, link address: the leading ones given.
    std::vector<std::string> texts;
};

// The image of the file without its banner sections and trailer, then the
// banner section, then a trailer with the texts. Throws platform::Error for
// a damaged file (as InspectImage), a banner that is not a JPEG picture, or
// texts that would not read back as given.
platform::Bytes BrandImage(const platform::Bytes& file, const BrandRequest& request, const std::string& shown);

} // namespace exestore::exebrand
