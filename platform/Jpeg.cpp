#include "Jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>

namespace platform {

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg's default would print and call exit(); jump back to the decoder instead.
[[noreturn]] void onError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings (such as a truncated file padded by the library) are not worth a word.
void onMessage(j_common_ptr, int) {}

// Everything in here must be free of C++ objects with destructors: a libjpeg
// error leaves it by longjmp.
bool decodeInto(const Bytes& data, QImage* out, ErrorManager* err, jpeg_decompress_struct* cinfo)
{
    cinfo->err = jpeg_std_error(&err->pub);
    err->pub.error_exit = onError;
    err->pub.emit_message = onMessage;
    err->message[0] = '\0';
    if (setjmp(err->jump)) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    jpeg_create_decompress(cinfo);
    jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char*>(data.data()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(cinfo, TRUE);
    bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    if (static_cast<long long>(cinfo->image_width) * cinfo->image_height > MaxJpegPixels) {
        std::snprintf(err->message, sizeof err->message, "picture too large (%u x %u)",
                      cinfo->image_width, cinfo->image_height);
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    jpeg_start_decompress(cinfo);
    *out = QImage(static_cast<int>(cinfo->output_width), static_cast<int>(cinfo->output_height),
                  cmyk ? QImage::Format_RGB32 : QImage::Format_RGB888);
    if (out->isNull()) {
        std::snprintf(err->message, sizeof err->message, "not enough memory for the picture");
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    // CMYK rows go through a buffer of libjpeg's own pool, freed with the decoder.
    JSAMPARRAY cmykRow = cmyk ? (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                           cinfo->output_width * 4, 1)
                              : nullptr;
    while (cinfo->output_scanline < cinfo->output_height) {
        int y = static_cast<int>(cinfo->output_scanline);
        JSAMPROW row = cmyk ? cmykRow[0] : out->scanLine(y);
        jpeg_read_scanlines(cinfo, &row, 1);
        if (cmyk) {
            auto* dest = reinterpret_cast<QRgb*>(out->scanLine(y));
            for (JDIMENSION x = 0; x < cinfo->output_width; ++x) {
                int c = row[4 * x], m = row[4 * x + 1], yl = row[4 * x + 2], k = row[4 * x + 3];
                // Adobe writes CMYK inverted, which is what nearly every CMYK JPEG is.
                if (!cinfo->saw_Adobe_marker) {
                    c = 255 - c;
                    m = 255 - m;
                    yl = 255 - yl;
                    k = 255 - k;
                }
                dest[x] = qRgb(c * k / 255, m * k / 255, yl * k / 255);
            }
        }
    }
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    return true;
}

} // namespace

bool looksLikeJpeg(const Bytes& data)
{
    return data.size() >= 4 && static_cast<unsigned char>(data[0]) == 0xFF &&
           static_cast<unsigned char>(data[1]) == 0xD8 && static_cast<unsigned char>(data[2]) == 0xFF;
}

QImage decodeJpeg(const Bytes& data)
{
    if (data.empty())
        throw Error("JPEG error: the picture is empty.");
    QImage image;
    ErrorManager err{};
    jpeg_decompress_struct cinfo{};
    if (!decodeInto(data, &image, &err, &cinfo))
        throw Error(std::string("JPEG error: ") + err.message + ".");
    return image;
}

} // namespace platform
