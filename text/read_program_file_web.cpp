// Reading a program file in a browser: a chosen file through the browser,
// any other path from the page's in-memory file system, with the same rules
// and messages as on every other system.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "descriptor.h"
#include "file_rules.h"
#include "printable.h"
#include "program_file.h"
#include "web_files.h"

namespace tavlo::text {
namespace {

ReadResult readFromMemory(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return readRefusal(ReadStatus::CannotOpen, "cannot open " + printable(path) + ": " + reason(errno));
    }
    const Descriptor closer(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return readRefusal(ReadStatus::CannotOpen, "cannot read " + printable(path) + ": " + reason(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return readRefusal(ReadStatus::CannotOpen, printable(path) + " is not a regular file");
    }
    std::string bytes(kRefusedProgramFileSize, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            return readRefusal(ReadStatus::CannotOpen, "cannot read " + printable(path) + ": " + reason(errno));
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return readResultOf(path, std::move(bytes), got);
}

}  // namespace

ReadResult readProgramFile(const std::string& path)
{
    if (const auto refused = zeroByteInName(path)) {
        return readRefusal(ReadStatus::CannotOpen, *refused);
    }
    if (!web::isChosenFile(path)) {
        return readFromMemory(path);
    }
    // One byte past the limit tells an oversized file from a full one.
    web::ChosenRead read = web::readChosenFile(path, kRefusedProgramFileSize);
    if (!read.ok) {
        return readRefusal(ReadStatus::CannotOpen, "cannot read " + printable(path) + ": " + read.error);
    }
    const std::size_t got = read.bytes.size();
    return readResultOf(path, std::move(read.bytes), got);
}

}  // namespace tavlo::text
