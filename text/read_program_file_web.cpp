// Reading a program file in a browser: a chosen file through the browser,
// any other path from the page's in-memory file system, with the same rules
// and messages as on every other system.
#include "file_rules.h"
#include "printable.h"
#include "program_file.h"
#include "read_local_file.h"
#include "web_files.h"

namespace tavlo::text {

ReadResult readProgramFile(const std::string& path)
{
    if (const auto refused = zeroByteInName(path)) {
        return readRefusal(ReadStatus::CannotOpen, FileFault::BadName, *refused);
    }
    if (!web::isChosenFile(path)) {
        return readLocalProgramFile(path);
    }
    // One byte past the limit tells an oversized file from a full one.
    web::ChosenRead read = web::readChosenFile(path, kRefusedProgramFileSize);
    if (!read.ok) {
        return readRefusal(ReadStatus::CannotOpen, FileFault::Failed,
                           "cannot read " + printable(path) + ": " + read.error);
    }
    const std::size_t got = read.bytes.size();
    return readResultOf(path, std::move(read.bytes), got);
}

}  // namespace tavlo::text
