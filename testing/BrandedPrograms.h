#pragma once
// Branded copies of the built programs for the window and process tests: the
// trailers a distributor's tool (or a careless one) leaves, what each should
// show, banner pictures, and the real exebrand tool.

#include "exestore/branding/Banner.h"
#include "exestore/branding/Branding.h"
#include "exestore/store/ExeStore.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QProcess>
#include <QSize>
#include <QStringList>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace exestore::testing {

using exestore::MakeTrailer;
using platform::Bytes;

inline Bytes readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void writeBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A JPEG file of one colour with a darker left half, so that a test can tell
// a stretched picture from a centred one.
inline Bytes jpegBytes(QSize size, QColor colour = Qt::red)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x)
            picture.setPixelColor(x, y, colour.darker(300));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", 95);
    return bytes.toStdString();
}

// A trailer written by hand: the text, then its length.
inline Bytes rawTrailer(const std::string& text)
{
    return text + TrailerLengthBytes(static_cast<std::int32_t>(text.size() + 4));
}

// What a program shows for the end of its file.
struct TrailerCase {
    const char* name;
    Bytes tail; // appended to the built program
    BrandingInfo shown;
};

inline std::vector<TrailerCase> trailerCases()
{
    using namespace std::string_literals;
    return {
        {"three quoted fields keep their blanks",
         MakeTrailer({"Acme  Web Tools", "Visit Acme", "https://acme.example/"}),
         {"Acme  Web Tools", "Visit Acme", "https://acme.example/"}},
        {"one field: the title only", MakeTrailer({"Solo Title"}), {"Solo Title", {}, {}}},
        {"two fields: no address", MakeTrailer({"Duo", "Our site"}), {"Duo", "Our site", {}}},
        {"four fields: the fourth is ignored",
         rawTrailer("\"Quad\"|\"Go\"|\"http://quad.example/\"|\"extra\"\r\n"),
         {"Quad", "Go", "http://quad.example/"}},
        {"an unquoted title splits at its blank", rawTrailer("Acme Tools\r\n"), {"Acme", "Tools", {}}},
        {"a title holding [*] shows it as written", MakeTrailer({"Tools [*] Shop"}), {"Tools [*] Shop", {}, {}}},
        {"no trailer", "", {}},
        {"length 4: an empty trailer", TrailerLengthBytes(4), {}},
        {"last four bytes zero", "\"Lost\"|\"Gone\"\r\n"s + Bytes(4, '\0'), {}},
    };
}

// The banner section as the programs store it.
inline Bytes bannerSection(const Bytes& data)
{
    Bytes section;
    AppendImageSection(kBannerSection, ScrambleBytes(data), section);
    return section;
}

struct ToolResult {
    int exitCode = -1;
    std::string out, err;
};

// The distributor's branding tool, as a process.
inline ToolResult exebrand(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(EXEBRAND_PATH), arguments);
    ToolResult r;
    if (!process.waitForFinished(60000))
        return r;
    r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    r.out = process.readAllStandardOutput().toStdString();
    r.err = process.readAllStandardError().toStdString();
    return r;
}

} // namespace exestore::testing
