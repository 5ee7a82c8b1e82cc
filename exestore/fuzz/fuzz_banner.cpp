// SPDX-License-Identifier: MIT
// The banner check: whatever picture it lets through is stored as a section
// that the programs and exebrand read back exactly, with or without a
// trailer behind it, and that removes cleanly.

#include "FuzzCheck.h"

#include "exestore/branding/Banner.h"
#include "exestore/branding/Branding.h"
#include "exestore/exebrand/BrandImage.h"
#include "exestore/store/ExeStore.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const platform::Bytes picture(reinterpret_cast<const char*>(data), size);
    platform::Bytes banner;
    try {
        banner = exestore::ScrambledBanner(picture, "\"fuzz\"");
    } catch (const platform::Error&) {
        return 0;
    }
    FUZZ_CHECK(banner == exestore::ScrambleBytes(picture));

    const platform::Bytes program = "program image";
    for (const platform::Bytes& trailer : {platform::Bytes(), exestore::MakeTrailer({"Title"})}) {
        platform::Bytes image = program;
        exestore::AppendImageSection(exestore::kBannerSection, banner, image);
        image += trailer;
        exestore::OwnImage() = image;
        FUZZ_CHECK(exestore::ReadImageSection(exestore::kBannerSection) == banner);
        FUZZ_CHECK(exestore::exebrand::InspectImage(image, "fuzz").bannerSection == banner);
        platform::Bytes removed = image;
        exestore::RemoveImageSection(exestore::kBannerSection, removed);
        FUZZ_CHECK(removed == program + trailer);
    }
    exestore::OwnImage().clear();
    return 0;
}
