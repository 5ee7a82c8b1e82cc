// SPDX-License-Identifier: MIT
#pragma once
// Random bytes from the kernel (getrandom), for secrets.

#include "platform/Services.h"

#include <cstddef>

namespace platform {

// `count` bytes from the kernel's random source, waiting, at start-up,
// until it is ready. Throws Error carrying a SysError (op::kMakeRandom) when
// the kernel refuses.
Bytes randomBytes(std::size_t count);

} // namespace platform
