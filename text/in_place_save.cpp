#include "in_place_save.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <new>

#include "descriptor.h"
#include "file_rules.h"
#include "printable.h"
#include "save_steps.h"

namespace tavlo::text {
namespace {

// The old content is held in memory while the new one is written; a file
// larger than this is not replaced in place. Program files are a thousand
// times smaller.
constexpr off_t kLargestKeptCopy = off_t{64} * 1024 * 1024;

int readWhole(int fd, std::string& copy)
{
    std::size_t got = 0;
    while (got < copy.size()) {
        const ssize_t n = ::pread(fd, copy.data() + got, copy.size() - got, static_cast<off_t>(got));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    // A file that shrank meanwhile is kept as it now is.
    copy.resize(got);
    return 0;
}

// Reserves the space the new text needs without changing the file's size,
// so that a save killed after it leaves the old text as it was, never padded
// with zero bytes. A file system without such a reservation gets none: the
// write then finds a full disk, and the old text, which fits in the space it
// had, is put back.
int reserve(int fd, std::size_t size, const SaveSystemCalls& calls)
{
    if (size == 0) {
        return 0;
    }
    const auto length = static_cast<off_t>(size);
    int error = 0;
    do {
        if (calls.fallocate) {
            error = calls.fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length);
        } else {
            error = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length) == 0 ? 0 : errno;
        }
    } while (error == EINTR);
    return error == EOPNOTSUPP || error == ENOSYS ? 0 : error;
}

// Two saves of the file at the same moment would interleave their writes;
// an exclusive lock for the whole write makes one wait for the other, so the
// file ends as one of the two texts. A file system without locks saves
// unlocked, as it did.
int lockWholeFile(int fd)
{
    int locked = 0;
    do {
        locked = ::flock(fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    return locked == 0 || errno == ENOLCK || errno == EOPNOTSUPP ? 0 : errno;
}

int writeFromStart(int fd, std::string_view bytes, const SaveSystemCalls& calls)
{
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        return errno;
    }
    if (const int error = writeAll(fd, bytes, calls); error != 0) {
        return error;
    }
    return ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 ? 0 : errno;
}

// Puts the old content back with the real calls. Returns 0 or the error
// number of the step that failed.
int restore(int fd, const std::string& copy)
{
    const SaveSystemCalls real;
    if (const int error = writeFromStart(fd, copy, real); error != 0) {
        return error;
    }
    return syncFile(fd, real);
}

// Whether `target` still names the file `written`. A save by the rename
// route, such as the owner's of a class file that others write in place,
// can put a new file under the name while this one waits for the lock or
// writes; what was written then went into a file that no longer has the
// name. Asked once the text is synced, so that a rename after that is
// simply the later save.
bool stillNamed(const std::string& target, const struct stat& written)
{
    struct stat named {};
    return ::stat(target.c_str(), &named) == 0 && named.st_dev == written.st_dev && named.st_ino == written.st_ino;
}

}  // namespace

WriteResult writeInPlace(const std::string& target, const struct stat& old, std::string_view bytes,
                         const SaveSystemCalls& calls)
{
    const std::string shown = printable(target);
    // Read access is needed for the copy of the old content; without it the
    // old content could not be put back, so the save is refused.
    Descriptor file(::open(target.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        const int error = errno;
        return saveFailure(faultOf(error), "cannot open " + shown + " to write into it: " + reason(error));
    }
    if (const int error = lockWholeFile(file.get()); error != 0) {
        return saveFailure(faultOf(error), "cannot lock " + shown + " for the save: " + reason(error));
    }
    struct stat now {};
    if (::fstat(file.get(), &now) != 0) {
        const int error = errno;
        return saveFailure(faultOf(error), "cannot save " + shown + ": " + reason(error));
    }
    if (!S_ISREG(now.st_mode) || now.st_dev != old.st_dev || now.st_ino != old.st_ino) {
        return saveFailure(FileFault::InUse, shown + " was replaced by another file during the save");
    }
    if (now.st_size > kLargestKeptCopy) {
        return saveFailure(FileFault::TooLarge, shown + " is too large to be written into with a copy of it kept");
    }
    std::string copy;
    try {
        copy.resize(static_cast<std::size_t>(now.st_size));
    } catch (const std::bad_alloc&) {
        return saveFailure(FileFault::Failed, "cannot keep a copy of " + shown + ": " + reason(ENOMEM));
    }
    if (const int error = readWhole(file.get(), copy); error != 0) {
        return saveFailure(faultOf(error), "cannot keep a copy of " + shown + ": " + reason(error));
    }

    // Reserving first makes a full disk fail before any old byte is
    // overwritten.
    int error = reserve(file.get(), bytes.size(), calls);
    const char* step = "cannot reserve space for ";
    if (error == 0) {
        error = writeFromStart(file.get(), bytes, calls);
        step = "cannot write ";
    }
    if (error == 0) {
        error = syncFile(file.get(), calls);
    }
    const auto putBack = [&](FileFault fault, std::string message) {
        if (const int lost = restore(file.get(), copy); lost != 0) {
            message += "; putting the old content back failed too: " + reason(lost);
        }
        return saveFailure(fault, std::move(message));
    };
    if (error != 0) {
        return putBack(faultOf(error), step + shown + ": " + reason(error));
    }
    // The file's other names, if it has any, get the old text back.
    if (!stillNamed(target, now)) {
        return putBack(FileFault::InUse, shown + " was replaced by another file during the save");
    }
    // The new content is synced by then; a close that fails cannot take it
    // back, but the user is told.
    if (const int closeError = file.close(); closeError != 0) {
        return saveFailure(faultOf(closeError), "cannot close " + shown + ": " + reason(closeError));
    }
    return WriteResult{true, {}, FileFault::None};
}

}  // namespace tavlo::text
