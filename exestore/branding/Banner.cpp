#include "Banner.h"

#include "exestore/store/ExeStore.h"
#include "platform/Jpeg.h"

namespace exestore {

QImage DecodeBanner(const platform::Bytes& sectionData)
{
    return platform::decodeJpeg(ScrambleBytes(sectionData));
}

} // namespace exestore
