// SPDX-License-Identifier: MIT
#include "BrandImage.h"

#include "exestore/branding/Banner.h"
#include "exestore/branding/Jpeg.h"
#include "exestore/store/ExeStore.h"
#include "platform/Paths.h"

#include <string_view>

namespace exestore::exebrand {

using platform::Bytes;
using platform::Error;

namespace {

struct SectionSpan {
    std::size_t start, dataBegin, dataEnd, end;
};

// The first banner section, found the way the programs find it: the first
// start marker, and the first end marker of the image after the program's
// own ELF contents, which must follow it. A marker without its partner means the file was cut short or
// overwritten, and nothing sound can be written from it.
std::optional<SectionSpan> firstBanner(std::string_view image, const std::string& shown)
{
    const Bytes startMarker = SectionStartMarker(kBannerSection);
    const Bytes endMarker = SectionEndMarker(kBannerSection);
    const std::size_t programEnd = ElfContentsSize(image);
    const std::size_t start = image.find(startMarker, programEnd);
    const std::size_t end = image.find(endMarker, programEnd);
    if (start == std::string_view::npos && end == std::string_view::npos)
        return std::nullopt;
    if (start == std::string_view::npos)
        throw Error("The banner section of \"" + shown + "\" is damaged: its start marker is missing.");
    const std::size_t from = start + startMarker.size();
    if (end == std::string_view::npos || end < from)
        throw Error("The banner section of \"" + shown
                    + "\" is truncated or damaged: its end marker is missing or out of place.");
    return SectionSpan{start, from, end, end + endMarker.size()};
}

// A file without a trailer ends in four zero bytes (a sealed build) or in a
// section that a program stored behind everything else. Any other length that
// does not fit the file means its end was damaged: the program part could not
// be told from the rest.
void checkEnd(const Bytes& file, const std::string& shown)
{
    const TrailerPlace trailer = LocateTrailer(file);
    if (trailer.present || file.size() < 4 || trailer.length == 0
        || std::string_view(file).ends_with(SectionEndMarker(kBannerSection)))
        return;
    throw Error("The last four bytes of \"" + shown + "\" read as a trailer length of " + std::to_string(trailer.length)
                + ", which does not fit the file's size of " + std::to_string(file.size())
                + " bytes: the trailer is damaged, or this is not a program file.");
}

void checkTexts(const std::vector<std::string>& texts)
{
    if (texts.size() > 3)
        throw Error("There are only three branding texts: title, link caption and link address.");
    if (texts.size() == 3 && !texts[2].empty() && !platform::isWebAddress(texts[2]))
        throw Error("The link address \"" + texts[2]
                    + "\" is not an http:// or https:// address; the programs open no other.");
    for (const std::string& text : texts) {
        if (text.find(SectionStartMarker(kBannerSection)) != std::string::npos
            || text.find(SectionEndMarker(kBannerSection)) != std::string::npos)
            throw Error("The branding text \"" + text + "\" holds a section marker, which would confuse the programs.");
    }
}

Bytes scrambledBanner(const BrandRequest& request)
{
    const Bytes& jpeg = *request.bannerJpeg;
    const std::string name = request.bannerName.empty() ? "The banner" : "\"" + request.bannerName + "\"";
    if (!exestore::looksLikeJpeg(jpeg))
        throw Error(name + " is not a JPEG picture.");
    try {
        // Every block is read even at the smallest scale.
        exestore::decodeJpeg(jpeg, exestore::JpegFit::Cover, QSize(1, 1));
    } catch (const Error& e) {
        throw Error(name + " is not a JPEG picture the programs can show (" + e.what() + ")");
    }
    return ScrambledBanner(jpeg, name);
}

} // namespace

ImageBranding InspectImage(const Bytes& file, const std::string& shown)
{
    checkEnd(file, shown);
    const TrailerPlace trailer = LocateTrailer(file);
    ImageBranding result;
    result.hasTrailer = trailer.present;
    result.texts = BrandingFromText(TrailerTextOf(file));
    // Sections stand in front of the trailer; its texts are no section data.
    std::string_view sections(file.data(), trailer.present ? trailer.textOffset : file.size());
    if (auto span = firstBanner(sections, shown))
        result.bannerSection = Bytes(sections.substr(span->dataBegin, span->dataEnd - span->dataBegin));
    return result;
}

Bytes BrandImage(const Bytes& file, const BrandRequest& request, const std::string& shown)
{
    checkTexts(request.texts);
    const Bytes trailer = MakeTrailer(request.texts);
    const Bytes banner = request.bannerJpeg ? scrambledBanner(request) : Bytes();

    checkEnd(file, shown);
    Bytes image = file;
    if (TrailerPlace old = LocateTrailer(image); old.present)
        image.resize(old.textOffset);

    // A program that stores a banner itself puts it behind its trailer, so
    // taking away a section at the very end can lay bare a stale trailer.
    bool removedAtEnd = false;
    while (auto span = firstBanner(image, shown)) {
        removedAtEnd = removedAtEnd || span->end == image.size();
        const std::size_t before = image.size();
        RemoveImageSection(kBannerSection, image);
        if (image.size() != before - (span->end - span->start))
            throw Error("The banner section of \"" + shown + "\" could not be removed.");
    }
    if (TrailerPlace stale = LocateTrailer(image); removedAtEnd && stale.present)
        image.resize(stale.textOffset);

    if (!banner.empty())
        AppendImageSection(kBannerSection, banner, image);
    image += trailer;
    return image;
}

} // namespace exestore::exebrand
