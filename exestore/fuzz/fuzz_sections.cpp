// SPDX-License-Identifier: MIT
// The section operations on any image, and the branding tool's reading and
// rebranding of any file. The first byte picks the section name.

#include "FuzzCheck.h"

#include "exestore/branding/Banner.h"
#include "exestore/exebrand/BrandImage.h"
#include "exestore/store/ExeStore.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

bool holdsMarkerOf(std::string_view bytes, std::string_view name)
{
    return bytes.find(exestore::SectionStartMarker(name)) != std::string_view::npos
        || bytes.find(exestore::SectionEndMarker(name)) != std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static constexpr std::string_view names[] = {"JPG2", "jpg2", "JPG", "", "A", "\xB6"};
    const std::string_view name = names[data[0] % std::size(names)];
    const platform::Bytes image(reinterpret_cast<const char*>(data) + 1, size - 1);

    // Reading works on OwnImage; an empty one would be loaded from this program.
    if (!image.empty()) {
        exestore::OwnImage() = image;
        const platform::Bytes section = exestore::ReadImageSection(name);
        FUZZ_CHECK(section.size() <= image.size());
        FUZZ_CHECK(image.find(section) != std::string::npos);
    }

    platform::Bytes removed = image;
    exestore::RemoveImageSection(name, removed);
    FUZZ_CHECK(removed.size() <= image.size());
    if (!holdsMarkerOf(image, name))
        FUZZ_CHECK(removed == image);

    // A section appended to an image without markers reads back and removes cleanly.
    const std::string_view payload = std::string_view(image).substr(0, image.size() / 2);
    const std::string_view base = std::string_view(image).substr(image.size() / 2);
    if (!name.empty() && !base.empty() && !holdsMarkerOf(base, name)
        && std::string_view(payload).find(exestore::SectionEndMarker(name)) == std::string_view::npos) {
        platform::Bytes appended(base);
        exestore::AppendImageSection(name, payload, appended);
        exestore::OwnImage() = appended;
        if (exestore::SectionEndMarker(name).find(exestore::SectionStartMarker(name)) == std::string::npos)
            FUZZ_CHECK(exestore::ReadImageSection(name) == payload);
        exestore::RemoveImageSection(name, appended);
        FUZZ_CHECK(appended == base);
    }

    // The branding tool: whatever it accepts, it writes a file it reads back cleanly.
    try {
        exestore::exebrand::InspectImage(image, "fuzz");
    } catch (const platform::Error&) {
    }
    try {
        exestore::exebrand::BrandRequest request;
        request.texts = {"T", "C"};
        const platform::Bytes branded = exestore::exebrand::BrandImage(image, request, "fuzz");
        const exestore::exebrand::ImageBranding read = exestore::exebrand::InspectImage(branded, "fuzz");
        FUZZ_CHECK(read.texts.title == "T" && read.texts.linkCaption == "C" && !read.texts.linkAddress);
        FUZZ_CHECK(read.bannerSection.empty());
        FUZZ_CHECK(branded.size() <= image.size() + exestore::MakeTrailer(request.texts).size());
        // Rebranding what the tool wrote gives the same file again.
        FUZZ_CHECK(exestore::exebrand::BrandImage(branded, request, "fuzz") == branded);
    } catch (const platform::Error&) {
    }
    exestore::OwnImage().clear();
    return 0;
}
