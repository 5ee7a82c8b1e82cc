// SPDX-License-Identifier: MIT
// JPEG decoding from memory: any bytes give a picture or an error, never a crash.

#include "exestore/branding/Jpeg.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const platform::Bytes bytes(reinterpret_cast<const char*>(data), size);
    try {
        QImage picture = exestore::decodeJpeg(bytes);
        if (picture.isNull())
            __builtin_trap();
    } catch (const platform::Error&) {
    }
    exestore::looksLikeJpeg(bytes);
    return 0;
}
