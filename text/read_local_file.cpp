#include "read_local_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "descriptor.h"
#include "file_rules.h"
#include "printable.h"

namespace tavlo::text {
namespace {

ReadResult notAFile(const std::string& path)
{
    return readRefusal(ReadStatus::CannotOpen, FileFault::NotAFile, printable(path) + " is not a regular file");
}

}  // namespace

ReadResult readLocalProgramFile(const std::string& path)
{
    // Without O_NONBLOCK, opening a named pipe waits for a writer, for ever
    // if none comes. A regular file ignores the flag.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        // A socket, or a device without a driver, cannot be opened at all;
        // what the user needs to know is what every other such file gets.
        struct stat info {};
        if ((error == ENXIO || error == ENODEV) && ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
            return notAFile(path);
        }
        return readRefusal(ReadStatus::CannotOpen, faultOf(error),
                           "cannot open " + printable(path) + ": " + reason(error));
    }
    const Descriptor closer(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        return readRefusal(ReadStatus::CannotOpen, faultOf(error),
                           "cannot read " + printable(path) + ": " + reason(error));
    }
    // Pipes, sockets and devices can wait for ever or never end, and a
    // folder has no bytes to show: only a regular file holds a program.
    if (!S_ISREG(info.st_mode)) {
        return notAFile(path);
    }
    // Reading up to one byte past the limit tells an oversized file from a
    // full one without trusting a size that /proc files do not report.
    std::string bytes(kRefusedProgramFileSize, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            return readRefusal(ReadStatus::CannotOpen, faultOf(error),
                               "cannot read " + printable(path) + ": " + reason(error));
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return readResultOf(path, std::move(bytes), got);
}

}  // namespace tavlo::text
