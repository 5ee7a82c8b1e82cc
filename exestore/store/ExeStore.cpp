// SPDX-License-Identifier: MIT
#include "ExeStore.h"

#include "platform/Paths.h"

#include <QCoreApplication>
#include <QIODevice>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <elf.h>
#include <string.h>
#include <thread>
#include <utility>

#ifndef EXESTORE_SCRAMBLE_KEY
#error "EXESTORE_SCRAMBLE_KEY comes from the build (CMake cache variable)"
#endif

namespace exestore {

namespace {

// Kept apart and in lower case; see the header.
constexpr char kStartPrefix[] = "so!#";
constexpr char kEndPrefix[] = "eo!#";
constexpr char kStartTerminator = '\xB6';

// The prefixes differ only in their first byte, which lets one scan find both
// markers: see findSection.
static_assert(sizeof kStartPrefix == sizeof kEndPrefix);
static_assert(std::string_view(kStartPrefix).substr(1) == std::string_view(kEndPrefix).substr(1));

size_t findBytes(std::string_view haystack, std::string_view needle, size_t from)
{
    if (from > haystack.size())
        return std::string_view::npos;
    // glibc's memmem is far faster on large images than a naive scan.
    const void* hit = ::memmem(haystack.data() + from, haystack.size() - from, needle.data(), needle.size());
    return hit ? static_cast<size_t>(static_cast<const char*>(hit) - haystack.data()) : std::string_view::npos;
}

// As findBytes, but through the image one window at a time, letting the
// image forget each window passed without a hit: a search through a whole
// mapped executable then holds no more than a window of it in memory.
size_t findBytesForgetting(std::string_view image, std::string_view needle, size_t from, const ImageBytes* owner)
{
    if (!owner)
        return findBytes(image, needle, from);
    constexpr size_t kWindow = 128 * 1024;
    while (from <= image.size()) {
        const size_t end = std::min(image.size(), from + kWindow);
        // The window reaches needle.size() - 1 bytes further, so that a hit
        // across its border is found.
        const size_t hit = findBytes(image.substr(0, std::min(image.size(), end + needle.size() - 1)), needle, from);
        if (hit != std::string_view::npos || end == image.size())
            return hit;
        owner->forget(image.substr(from, end - from));
        from = end;
    }
    return std::string_view::npos;
}

// Reads a T stored at `at`, when the image holds it whole.
template <class T> bool readAt(std::string_view image, uint64_t at, T& value)
{
    if (at > image.size() || image.size() - at < sizeof(T))
        return false;
    std::memcpy(&value, image.data() + at, sizeof(T));
    return true;
}

struct SectionPlace {
    size_t start = std::string_view::npos; // first occurrence of the start marker
    size_t end = std::string_view::npos;   // first occurrence of the end marker
    size_t startLength = 0;
    size_t endLength = 0;
};

// First occurrences of both markers, each as if searched from the first byte,
// in one pass: both markers are one distinguishing byte followed by the same
// core ("O!#" and the name), so every occurrence of either one is an
// occurrence of the core, in image order. The scan stops at the first end
// marker, since a later start marker cannot change the outcome.
// `owner`, when given, holds the image and may forget what was searched.
SectionPlace findSection(std::string_view image, std::string_view name, const ImageBytes* owner = nullptr)
{
    // Sections are appended to a program: its own contents hold none.
    const size_t programEnd = std::min(ElfContentsSize(image), image.size());
    const Bytes startMarker = SectionStartMarker(name);
    const Bytes endMarker = SectionEndMarker(name);
    const std::string_view core = std::string_view(endMarker).substr(1);
    const std::string_view startTail = std::string_view(startMarker).substr(1 + core.size());

    SectionPlace place;
    place.startLength = startMarker.size();
    place.endLength = endMarker.size();
    for (size_t p = findBytesForgetting(image, core, programEnd + 1, owner); p != std::string_view::npos;
         p = findBytesForgetting(image, core, p + 1, owner)) {
        const char before = image[p - 1];
        if (before == endMarker[0]) {
            place.end = p - 1;
            break;
        }
        if (before == startMarker[0] && place.start == std::string_view::npos
            && image.substr(p + core.size()).starts_with(startTail))
            place.start = p - 1;
    }
    return place;
}

ImageBytes& ownImageStorage()
{
    static ImageBytes image;
    return image;
}

void loadOwnImageIfEmpty()
{
    if (OwnImage().empty())
        LoadOwnImage();
}

} // namespace

std::string UpperAscii(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return result;
}

Bytes SectionStartMarker(std::string_view name)
{
    Bytes marker = kStartPrefix;
    marker += name;
    marker += kStartTerminator;
    return UpperAscii(marker);
}

Bytes SectionEndMarker(std::string_view name)
{
    Bytes marker = kEndPrefix;
    marker += name;
    return UpperAscii(marker);
}

ImageBytes& ImageBytes::operator=(Bytes bytes)
{
    mapped_ = {};
    owned_ = std::move(bytes);
    return *this;
}

void ImageBytes::map(platform::MappedFile file)
{
    owned_.clear();
    owned_.shrink_to_fit();
    mapped_ = std::move(file);
}

Bytes& ImageBytes::writable()
{
    if (isMapped()) {
        owned_.assign(mapped_.bytes());
        mapped_ = {};
    }
    return owned_;
}

void ImageBytes::forget(std::string_view part) const
{
    if (isMapped())
        mapped_.forget(part);
}

void ImageBytes::clear()
{
    *this = Bytes();
}

ImageBytes& OwnImage()
{
    return ownImageStorage();
}

void LoadOwnImage()
{
    auto& sys = platform::services();
    OwnImage().map(sys.mapFile(sys.executablePath()));
}

TrailerPlace LocateTrailer(std::string_view image)
{
    TrailerPlace place;
    const std::size_t size = image.size();
    if (size < 4)
        return place;
    std::uint32_t raw = 0;
    for (int i = 3; i >= 0; --i)
        raw = (raw << 8) | static_cast<unsigned char>(image[size - 4 + static_cast<std::size_t>(i)]);
    place.length = static_cast<std::int32_t>(raw);
    if (place.length >= 4 && static_cast<std::size_t>(place.length) <= size) {
        place.present = true;
        place.textOffset = size - static_cast<std::size_t>(place.length);
        place.textSize = static_cast<std::size_t>(place.length) - 4;
    }
    return place;
}

std::string_view SectionArea(std::string_view image)
{
    const TrailerPlace trailer = LocateTrailer(image);
    return trailer.present ? image.substr(0, trailer.textOffset) : image;
}

std::size_t ElfContentsSize(std::string_view image)
{
    // A 64-bit little-endian ELF file, as the programs are built here; for
    // anything else the whole image counts as appended to.
    Elf64_Ehdr header;
    if (!readAt(image, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0
        || header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB
        || (header.e_phnum != 0 && header.e_phentsize != sizeof(Elf64_Phdr))
        || (header.e_shnum != 0 && header.e_shentsize != sizeof(Elf64_Shdr)))
        return 0;
    // The headers, the segments and the sections all count; each must lie
    // within the image, or none of it is trusted.
    uint64_t end = sizeof header;
    const auto reaches = [&](uint64_t offset, uint64_t size) {
        if (offset > image.size() || size > image.size() - offset)
            return false;
        end = std::max(end, offset + size);
        return true;
    };
    if (!reaches(header.e_phoff, uint64_t(header.e_phnum) * sizeof(Elf64_Phdr))
        || !reaches(header.e_shoff, uint64_t(header.e_shnum) * sizeof(Elf64_Shdr)))
        return 0;
    for (uint64_t i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        if (!readAt(image, header.e_phoff + i * sizeof segment, segment)
            || !reaches(segment.p_offset, segment.p_filesz))
            return 0;
    }
    for (uint64_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section;
        if (!readAt(image, header.e_shoff + i * sizeof section, section)
            || (section.sh_type != SHT_NOBITS && !reaches(section.sh_offset, section.sh_size)))
            return 0;
    }
    return end;
}

std::size_t ProgramPartSize(std::string_view image)
{
    const std::string_view area = SectionArea(image);
    return std::min(area.size(), findBytes(area, SectionStartMarker(kBannerSection), ElfContentsSize(area)));
}

Bytes ReadImageSection(std::string_view name)
{
    loadOwnImageIfEmpty();
    const std::string_view image = SectionArea(OwnImage());
    const SectionPlace place = findSection(image, name, &OwnImage());
    Bytes data;
    if (place.start != std::string_view::npos && place.end != std::string_view::npos
        && place.end >= place.start + place.startLength)
        data = image.substr(place.start + place.startLength, place.end - place.start - place.startLength);
    // The data are copied out: a program that has read what it needs at start
    // keeps none of its file in memory.
    OwnImage().forget(OwnImage().view());
    return data;
}

void RemoveImageSection(std::string_view name, Bytes& image)
{
    const SectionPlace place = findSection(SectionArea(image), name);
    if (place.start == std::string_view::npos || place.end == std::string_view::npos || place.end <= place.start)
        return;
    image.erase(place.start, place.end + place.endLength - place.start);
}

void AppendImageSection(std::string_view name, std::string_view data, Bytes& image)
{
    if (name.empty())
        return;
    const Bytes startMarker = SectionStartMarker(name);
    const Bytes endMarker = SectionEndMarker(name);
    image.reserve(image.size() + startMarker.size() + data.size() + endMarker.size());
    image += startMarker;
    image += data;
    image += endMarker;
}

void StoreImageSection(std::string_view name, std::string_view data)
{
    if (name.empty())
        return;
    loadOwnImageIfEmpty();
    Bytes& image = OwnImage().writable();
    RemoveImageSection(name, image);
    AppendImageSection(name, data, image);
}

void WriteOwnImageTo(const std::string& fileName)
{
    loadOwnImageIfEmpty();
    WriteBytesToFile(OwnImage(), fileName);
}

void WriteBytesToFile(std::string_view data, const std::string& fileName, platform::WriteMode mode)
{
    if (data.empty())
        return;
    auto& sys = platform::services();
    // A folder that cannot be entered shows when the file cannot be written.
    platform::succeeded([&] { sys.setCurrentDirectory(platform::folderOf(sys.executablePath())); });
    sys.writeFile(fileName, Bytes(data), mode);
}

Bytes ReadWholeFile(const std::string& fileName, std::size_t maxSize)
{
    return platform::services().readFile(fileName, maxSize);
}

void BytesToStream(std::string_view data, QIODevice& stream)
{
    if (!stream.isOpen() && !stream.open(QIODevice::ReadWrite))
        throw platform::Error("Cannot open the memory stream.");
    const auto size = static_cast<qint64>(data.size());
    if (!stream.seek(0) || stream.write(data.data(), size) != size || !stream.seek(0))
        throw platform::Error("Cannot write to the memory stream.");
}

unsigned char ScrambleKey()
{
    return static_cast<unsigned char>(EXESTORE_SCRAMBLE_KEY);
}

Bytes ScrambleBytes(std::string_view data)
{
    Bytes result(data);
    const char key = static_cast<char>(ScrambleKey());
    for (char& c : result)
        c ^= key;
    return result;
}

void WaitPumpingMessages(uint32_t ms)
{
    auto& sys = platform::services();
    const auto deadline = static_cast<int64_t>(static_cast<int32_t>(sys.tickCount() + ms));
    while (static_cast<int64_t>(sys.tickCount()) < deadline) {
        QCoreApplication::processEvents();
        // Yield the processor between polls: the wait's usual purpose is to
        // let another process finish, and spinning would slow it down.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

std::string WindowsDriveRoot()
{
    return platform::services().userDataRoot();
}

platform::Error FolderBusyError(const std::string& folder)
{
    return platform::Error("The program in \"" + folder
                           + "\" is being updated by another start of it right now (a new banner is being "
                             "stored). Try again when that has finished.");
}

void RestartThroughSwap()
{
    if (OwnImage().empty())
        return;
    auto& sys = platform::services();
    const std::string exePath = sys.executablePath();
    const std::string folder = platform::folderOf(exePath);
    const std::string swapCopy = folder + std::string(kSwapCopyName);
    // One chain per folder: the lock passes along the chain to the restarted
    // program, which lets go of it once the swap copy is gone.
    if (!sys.lockFolder(folder, true))
        throw FolderBusyError(folder);
    try {
        // Not flushed to disk: the swap copy only carries the update to the
        // program file, which is written flushed before it takes its place.
        WriteBytesToFile(OwnImage(), swapCopy, platform::WriteMode::SwapCopy);
    } catch (...) {
        sys.releaseFolderLock();
        throw;
    }
    // Only the bare name: the swap copy replaces a file in its own folder and
    // nothing else.
    platform::succeeded([&] { sys.startProgram(swapCopy, "\"" + platform::fileNameOf(exePath) + "\""); });
    sys.requestQuit();
}

} // namespace exestore
