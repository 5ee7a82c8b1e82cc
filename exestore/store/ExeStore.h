// SPDX-License-Identifier: MIT
#pragma once
// The store of named sections appended to the program's own executable, and
// the small routines that the start-up protocol and the branding share.
//
// A section is a start marker ("SO!#", the name, the byte B6), its data and an
// end marker ("EO!#", the name), the name upper-cased in ASCII letters only.
// Markers are always built at run time from lower-case pieces: a complete
// upper-case marker must never stand in a built executable, because every
// search takes the first occurrence in the image to be an appended section.

#include "platform/Services.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class QIODevice;

namespace exestore {

using platform::Bytes;

// Name of the section that holds the banner picture.
inline constexpr std::string_view kBannerSection = "JPG2";

// The name under which a rewritten image waits, beside the executable, to be
// swapped into place.
inline constexpr std::string_view kSwapCopyName = "temp0a0.exe";

// The bytes of the running executable: the file mapped read-only until a
// section is about to be written, then a copy of them that may be changed.
// Mapping means a start reads only the pages that it looks at.
class ImageBytes {
public:
    std::string_view view() const { return mapped_.bytes().empty() ? std::string_view(owned_) : mapped_.bytes(); }
    operator std::string_view() const { return view(); }
    bool empty() const { return view().empty(); }
    std::size_t size() const { return view().size(); }
    bool isMapped() const { return !mapped_.bytes().empty(); }
    bool operator==(std::string_view other) const { return view() == other; }

    // Holds exactly these bytes, as a copy.
    ImageBytes& operator=(Bytes bytes);
    // Holds the mapped file.
    void map(platform::MappedFile file);
    // The bytes to change; a mapping is copied first.
    Bytes& writable();
    // Lets go of the memory of a part of view() that has been read, where
    // that can be undone: a mapped file's pages are read again when next
    // looked at. Copied bytes are kept.
    void forget(std::string_view part) const;
    void clear();

private:
    platform::MappedFile mapped_;
    Bytes owned_;
};

// The running executable file, process-wide. Empty until loaded; only
// StoreImageSection changes it, and it is written only to other files.
ImageBytes& OwnImage();

// Replaces OwnImage with the whole running executable file, mapped.
void LoadOwnImage();

// Where the branding trailer of an image sits. A trailer is the trailer text
// followed by its length, T + 4, as a little-endian signed 32-bit number; it
// is always the last thing in the file.
struct TrailerPlace {
    // The last four bytes as a signed length; 0 when the image is shorter than four bytes.
    std::int32_t length = 0;
    // True when the length lies between 4 and the image's size.
    bool present = false;
    // The raw trailer text: its offset and size (size length - 4).
    std::size_t textOffset = 0;
    std::size_t textSize = 0;
};
TrailerPlace LocateTrailer(std::string_view image);

// The part of an image where sections lie: all of it but a trailer at its
// end. Section markers inside the trailer text are text, not sections.
std::string_view SectionArea(std::string_view image);
// The size of an executable's own ELF contents (headers, segments, sections):
// sections are looked for only after them, since the program's own code and
// data hold none, and a start then reads nothing of the program itself. 0 for
// an image that is no well-formed 64-bit little-endian ELF file.
std::size_t ElfContentsSize(std::string_view image);
// Where the program itself ends and what was appended to it (sections, then
// the trailer) begins: the first banner section, else the trailer, else the
// end of the image.
std::size_t ProgramPartSize(std::string_view image);

// Data of the first section of that name in OwnImage (loaded when empty);
// empty when there is none, when its end marker is missing, or when the end
// marker first occurs before the data begin. A mapped OwnImage lets go of the
// pages read (see ImageBytes::forget).
Bytes ReadImageSection(std::string_view name);
// Removes the first section of that name from the image (its section area);
// unchanged when the section cannot be told apart (as ReadImageSection).
void RemoveImageSection(std::string_view name, Bytes& image);
// Appends a section at the end of the image; an empty name does nothing.
void AppendImageSection(std::string_view name, std::string_view data, Bytes& image);
// Replaces the first section of that name in OwnImage by one appended at the
// very end; an empty name does nothing.
void StoreImageSection(std::string_view name, std::string_view data);

// Writes OwnImage (loaded when empty) to the file, as an executable image.
void WriteOwnImageTo(const std::string& fileName);
// Creates or replaces the file with the bytes; empty data write nothing at
// all. The current directory becomes the executable's folder first, so a
// relative name lands there. The file is never written in place: a temporary
// file in the same folder is renamed over it, so a failure leaves the old file
// as it was. Throws platform::Error.
void WriteBytesToFile(std::string_view data, const std::string& fileName,
                      platform::WriteMode mode = platform::WriteMode::Executable);
// Whole content of a regular file of at most maxSize bytes; a relative name
// resolves in the current directory. Throws platform::Error.
Bytes ReadWholeFile(const std::string& fileName, std::size_t maxSize = platform::kAnySize);
// Writes the bytes at the start of the stream (opened read-write if it is not
// open) and rewinds it. Throws platform::Error when the stream refuses them.
void BytesToStream(std::string_view data, QIODevice& stream);

// The byte every scrambled byte is combined with; a build setting
// (EXESTORE_SCRAMBLE_KEY), shared by the programs and the branding tool.
unsigned char ScrambleKey();
// Each byte exclusive-or the scramble key; applying it twice gives the input.
Bytes ScrambleBytes(std::string_view data);

// Waits the given milliseconds by the 32-bit tick counter, letting the event
// loop dispatch pending events meanwhile. A deadline past 2^31 as a signed
// number, or wrapped past 2^32, ends the wait at once.
void WaitPumpingMessages(uint32_t ms);

// Root of the per-user writable tree that stands in for the Windows drive: a
// program whose file stays read-only keeps its copy at <root>/<N>/<N>.
std::string WindowsDriveRoot();

// Writes OwnImage beside the executable as the swap copy, starts it with the
// executable's bare file name in double quotes and asks the process to end.
// An empty OwnImage does nothing at all. Write errors are thrown, and so is
// FolderBusyError when another chain holds the folder.
void RestartThroughSwap();

// One chain of restarts at a time per folder: the error when another one
// holds the folder's lock.
platform::Error FolderBusyError(const std::string& folder);

// ASCII-only upper case: a to z become A to Z, every other byte is kept.
std::string UpperAscii(std::string_view text);
// The markers of a section name, built from their lower-case pieces.
Bytes SectionStartMarker(std::string_view name);
Bytes SectionEndMarker(std::string_view name);

} // namespace exestore
