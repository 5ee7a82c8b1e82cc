// SPDX-License-Identifier: MIT
#include "Random.h"

#include <cerrno>
#include <sys/random.h>

namespace platform {

// Fills a string of the asked size from getrandom, looping because one call may deliver fewer
// bytes; a count of 0 makes no call.
Bytes randomBytes(std::size_t count)
{
    Bytes bytes(count, '\0');
    for (std::size_t filled = 0; filled < count;) {
        const ssize_t got = ::getrandom(bytes.data() + filled, count - filled, 0);
        if (got < 0 && errno == EINTR)
            continue;
        // A return of 0 sets no errno, so EIO stands in.
        if (got <= 0)
            throw Error(SysError{.code = got < 0 ? errno : EIO, .operation = op::kMakeRandom, .path = {}});
        filled += static_cast<std::size_t>(got);
    }
    return bytes;
}

} // namespace platform
