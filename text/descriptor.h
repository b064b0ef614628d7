// An open file descriptor that closes itself, and the system's text for an
// error number: what the POSIX file code of the text layer shares.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "program_file.h"

namespace tavlo::text {

inline std::string reason(int error) { return std::generic_category().message(error); }

// The kind of cause the error number `error` names.
inline FileFault faultOf(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return FileFault::NotFound;
    case EACCES:
    case EPERM:
        return FileFault::NoPermission;
    case EROFS:
        return FileFault::ReadOnly;
    // Opening a socket gives ENXIO; a device without its driver ENODEV.
    case EISDIR:
    case ENXIO:
    case ENODEV:
        return FileFault::NotAFile;
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK:
        return FileFault::InUse;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return FileFault::DiskFull;
    case EFBIG:
        return FileFault::TooLarge;
    case ENAMETOOLONG:
    case ELOOP:
        return FileFault::BadName;
    default:
        return FileFault::Failed;
    }
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    // A descriptor closed here has nothing left to report: every write that
    // matters was checked by close() before.
    ~Descriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    // Closes now; returns 0 or the error number.
    int close()
    {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int fd_;
};

}  // namespace tavlo::text
