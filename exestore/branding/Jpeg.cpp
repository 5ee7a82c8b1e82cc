// SPDX-License-Identifier: MIT
#include "Jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include <jpeglib.h>

namespace exestore {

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
void onMessage(j_common_ptr, int)
{
}

struct Request {
    JpegFit fit;
    int areaWidth, areaHeight;
    bool headerOnly;
};

struct Result {
    QImage* image;
    JDIMENSION width, height; // as the header gives them
    bool tooManyPixels;
};

// Everything in here must be free of C++ objects with destructors: a libjpeg
// error leaves it by longjmp.
bool decodeInto(const platform::Bytes& data, const Request& request, Result* out, ErrorManager* err,
                jpeg_decompress_struct* cinfo)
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
    jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned long>(data.size()));
    jpeg_read_header(cinfo, TRUE);
    out->width = cinfo->image_width;
    out->height = cinfo->image_height;
    if (request.headerOnly) {
        jpeg_destroy_decompress(cinfo);
        return true;
    }
    if (static_cast<long long>(cinfo->image_width) * cinfo->image_height > MaxJpegPixels) {
        out->tooManyPixels = true;
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_RGB;

    // The decoder scales by n/8 in its inverse DCT, far cheaper than decoding
    // every pixel and scaling afterwards.
    if (request.fit == JpegFit::Cover) {
        cinfo->scale_denom = 8;
        for (unsigned n = 1; n <= 8; ++n) {
            cinfo->scale_num = n;
            jpeg_calc_output_dimensions(cinfo);
            if (static_cast<int>(cinfo->output_width) >= request.areaWidth
                && static_cast<int>(cinfo->output_height) >= request.areaHeight)
                break;
        }
    }
    jpeg_start_decompress(cinfo);

    // Centred in a smaller area, only the middle shows: decode those columns
    // (widened by the decoder to whole blocks) and skip the rows around them.
    JDIMENSION width = cinfo->output_width, height = cinfo->output_height;
    JDIMENSION left = 0, top = 0, skip = 0;
    if (request.fit == JpegFit::Centre && request.areaWidth > 0 && request.areaHeight > 0) {
        width = std::min(width, static_cast<JDIMENSION>(request.areaWidth));
        height = std::min(height, static_cast<JDIMENSION>(request.areaHeight));
        left = (cinfo->output_width - width) / 2;
        top = (cinfo->output_height - height) / 2;
        if (width < cinfo->output_width) {
            JDIMENSION offset = left, cropWidth = width;
            jpeg_crop_scanline(cinfo, &offset, &cropWidth);
            skip = left - offset;
        }
        if (top > 0 && jpeg_skip_scanlines(cinfo, top) != top) {
            std::snprintf(err->message, sizeof err->message, "the picture ends early");
            jpeg_destroy_decompress(cinfo);
            return false;
        }
    }

    *out->image = QImage(static_cast<int>(width), static_cast<int>(height),
                         cmyk ? QImage::Format_RGB32 : QImage::Format_RGB888);
    if (out->image->isNull()) {
        std::snprintf(err->message, sizeof err->message, "not enough memory for the picture");
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    // Rows go through a buffer of libjpeg's own pool, freed with the decoder.
    const int components = cmyk ? 4 : 3;
    JSAMPARRAY rows = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                  cinfo->output_width * static_cast<JDIMENSION>(components), 1);
    for (JDIMENSION y = 0; y < height; ++y) {
        JSAMPROW row = rows[0];
        jpeg_read_scanlines(cinfo, &row, 1);
        row += static_cast<size_t>(skip) * static_cast<size_t>(components);
        uchar* line = out->image->scanLine(static_cast<int>(y));
        if (!cmyk) {
            std::memcpy(line, row, static_cast<size_t>(width) * 3);
            continue;
        }
        auto* dest = reinterpret_cast<QRgb*>(line);
        for (JDIMENSION x = 0; x < width; ++x) {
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
    // Rows left unread (below a centred part) need not be decoded at all.
    if (cinfo->output_scanline < cinfo->output_height)
        jpeg_abort_decompress(cinfo);
    else
        jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    return true;
}

} // namespace

bool looksLikeJpeg(const platform::Bytes& data)
{
    return data.size() >= 4 && static_cast<unsigned char>(data[0]) == 0xFF
        && static_cast<unsigned char>(data[1]) == 0xD8 && static_cast<unsigned char>(data[2]) == 0xFF;
}

std::string tooManyPixelsMessage(QSize size)
{
    return "The picture is " + std::to_string(size.width()) + " x " + std::to_string(size.height())
        + " pixels, more than the " + std::to_string(MaxJpegPixels / 1'000'000) + " megapixels allowed.";
}

QImage decodeJpeg(const platform::Bytes& data, JpegFit fit, QSize area)
{
    if (data.empty())
        throw platform::Error("JPEG error: the picture is empty.");
    QImage image;
    ErrorManager err{};
    jpeg_decompress_struct cinfo{};
    Result result{&image, 0, 0, false};
    if (!decodeInto(data, Request{fit, area.width(), area.height(), false}, &result, &err, &cinfo)) {
        std::string message = result.tooManyPixels
            ? tooManyPixelsMessage(QSize(static_cast<int>(result.width), static_cast<int>(result.height)))
            : std::string(err.message);
        if (!message.empty() && message.back() != '.')
            message += '.';
        throw platform::Error("JPEG error: " + message);
    }
    return image;
}

std::optional<QSize> jpegSize(const platform::Bytes& data)
{
    if (data.empty())
        return std::nullopt;
    ErrorManager err{};
    jpeg_decompress_struct cinfo{};
    Result result{nullptr, 0, 0, false};
    if (!decodeInto(data, Request{JpegFit::Whole, 0, 0, true}, &result, &err, &cinfo))
        return std::nullopt;
    return QSize(static_cast<int>(result.width), static_cast<int>(result.height));
}

} // namespace exestore
