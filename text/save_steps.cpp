/*
 * Puts a save's content on disk through two independent steps, a write loop and a sync, each using
 * the hook in `calls` when it is set and the system call otherwise.
 */
#include "save_steps.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace tavlo::text {

int writeAll(int fd, std::string_view bytes, const SaveSystemCalls& calls)
{
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = calls.write ? calls.write(fd, data, left) : ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (n == 0) {
            return ENOSPC;
        }
        // If 3 of 10 bytes were taken, the next round offers the remaining 7.
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return 0;
}

int syncFile(int fd, const SaveSystemCalls& calls)
{
    int synced = 0;
    do {
        synced = calls.fsync ? calls.fsync(fd) : ::fsync(fd);
    } while (synced != 0 && errno == EINTR);
    return synced == 0 ? 0 : errno;
}

}  // namespace tavlo::text
