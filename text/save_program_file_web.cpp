// Saving a program file in a browser. A chosen file is replaced through the
// browser, which writes the new bytes aside and puts them in the file's place
// only once they are complete, so a failed save never costs the old file. Any
// other path is a file of the page's in-memory file system, which only the
// tests use: there nothing can crash half-way, so the bytes are written in
// place, with the refusals of every other system.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "descriptor.h"
#include "file_rules.h"
#include "printable.h"
#include "program_file.h"
#include "web_files.h"

namespace tavlo::text {
namespace {

constexpr mode_t kAnyWriteBit = 0222;
constexpr mode_t kNewFileMode = 0666;

WriteResult failure(FileFault fault, std::string error) { return saveFailure(fault, std::move(error)); }

struct BrowserFault {
    std::string_view name;
    FileFault fault;
};

// The errors of the browser's file system calls, by the names it gives them.
// Others, such as NoModificationAllowedError, which Chromium gives for a
// lock of another tab and for a file whose folder was removed alike, say no
// cause the user could act on.
constexpr BrowserFault kBrowserFaults[] = {
    {"NotFoundError", FileFault::NotFound},
    {"NotAllowedError", FileFault::NoPermission},
    {"SecurityError", FileFault::NoPermission},
    {"QuotaExceededError", FileFault::DiskFull},
};

FileFault faultOfBrowserError(std::string_view error)
{
    for (const BrowserFault& known : kBrowserFaults) {
        if (error.starts_with(known.name) && error.substr(known.name.size()).starts_with(":")) {
            return known.fault;
        }
    }
    return FileFault::Failed;
}

WriteResult saveInMemory(const std::string& path, std::string_view bytes, const SaveSystemCalls& calls)
{
    const std::string shown = printable(path);
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode)) {
            return failure(FileFault::NotAFile, shown + " is not a regular file");
        }
        // The in-memory file system grants every access; a file that nobody
        // may write is refused here, as it is everywhere else.
        if ((old.st_mode & kAnyWriteBit) == 0) {
            return failure(FileFault::ReadOnly, shown + " is read-only");
        }
    }
    const int fd = calls.open ? calls.open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kNewFileMode)
                              : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kNewFileMode);
    if (fd < 0) {
        const int error = errno;
        return failure(faultOf(error), "cannot create " + shown + ": " + reason(error));
    }
    Descriptor file(fd);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = calls.write ? calls.write(fd, bytes.data() + done, bytes.size() - done)
                                      : ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            return failure(faultOf(error), "cannot write " + shown + ": " + reason(error));
        }
        done += static_cast<std::size_t>(n);
    }
    if (const int error = file.close(); error != 0) {
        return failure(faultOf(error), "cannot close " + shown + ": " + reason(error));
    }
    return WriteResult{true, {}, FileFault::None};
}

}  // namespace

WriteResult writeProgramFile(const std::string& path, std::string_view bytes)
{
    return writeProgramFile(path, bytes, SaveSystemCalls{});
}

WriteResult writeProgramFile(const std::string& path, std::string_view bytes, const SaveSystemCalls& calls)
{
    if (const auto refused = zeroByteInName(path)) {
        return failure(FileFault::BadName, *refused);
    }
    if (!web::isChosenFile(path)) {
        return saveInMemory(path, bytes, calls);
    }
    if (const auto error = web::saveChosenFile(path, bytes)) {
        return failure(faultOfBrowserError(*error), "cannot save " + printable(path) + ": " + *error);
    }
    return WriteResult{true, {}, FileFault::None};
}

}  // namespace tavlo::text
