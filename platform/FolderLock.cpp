// SPDX-License-Identifier: MIT
#include "PosixServices.h"

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Holds an exclusive flock on a folder through lockFd_, which is negative while there is none.
// With forChain the descriptor stays open across exec and its number goes into the environment. In
// the next program, adoptChainLock takes that number over, once it proves to be an open folder, as
// soon as the lock is queried or released.
bool PosixServices::lockFolder(const std::string& folder, bool forChain)
{
    releaseFolderLock();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | (forChain ? 0 : O_CLOEXEC));
    if (fd < 0)
        return false;
    // LOCK_NB makes a folder locked elsewhere fail at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    lockFd_ = fd;
    if (forChain)
        ::setenv(kChainLockVariable, std::to_string(fd).c_str(), 1);
    return true;
}

bool PosixServices::holdsFolderLock()
{
    if (lockFd_ < 0)
        adoptChainLock();
    return lockFd_ >= 0;
}

void PosixServices::releaseFolderLock()
{
    if (lockFd_ < 0)
        adoptChainLock();
    if (lockFd_ >= 0)
        ::close(lockFd_);
    lockFd_ = -1;
    ::unsetenv(kChainLockVariable);
}

void PosixServices::adoptChainLock()
{
    const char* value = std::getenv(kChainLockVariable);
    if (!value || !*value)
        return;
    char* end = nullptr;
    const long fd = std::strtol(value, &end, 10);
    struct stat st {};
    if (*end != '\0' || fd < 0 || fd > INT_MAX || ::fstat(static_cast<int>(fd), &st) != 0 || !S_ISDIR(st.st_mode)) {
        ::unsetenv(kChainLockVariable);
        return;
    }
    lockFd_ = static_cast<int>(fd);
}

} // namespace platform
