// SPDX-License-Identifier: MIT
// Decodes the header strip's JPEG at build time into the form the window
// shows without decoding anything: its width and height, then its rows of
// 32-bit pixels (0xffRRGGBB, as QImage::Format_RGB32 holds them), all in the
// byte order of the machine it is built for. The window maps them straight
// from the program's resources.
//   ombrisk_header_pixels HeaderPicture.jpg HeaderPicture.rgb32

#include "platform/Jpeg.h"
#include "platform/Services.h"

#include <QImage>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PICTURE.jpg OUTPUT\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream jpeg;
    jpeg << in.rdbuf();
    if (!in || !jpeg) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    QImage picture;
    try {
        picture = platform::decodeJpeg(jpeg.str()).convertToFormat(QImage::Format_RGB32);
    } catch (const platform::Error& e) {
        std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
        return 1;
    }
    const std::uint32_t size[2] = {static_cast<std::uint32_t>(picture.width()),
                                   static_cast<std::uint32_t>(picture.height())};
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(size), sizeof size);
    for (int y = 0; y < picture.height(); ++y)
        out.write(reinterpret_cast<const char*>(picture.constScanLine(y)),
                  static_cast<std::streamsize>(picture.width()) * 4);
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
