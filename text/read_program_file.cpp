/*
 * Screens the name, then leaves all reading to the POSIX reader.
 */
#include "file_rules.h"
#include "program_file.h"
#include "read_local_file.h"

namespace tavlo::text {

ReadResult readProgramFile(const std::string& path)
{
    // POSIX calls end a path at its first zero byte, so another file could be opened.
    if (const auto refused = zeroByteInName(path)) {
        return readRefusal(ReadStatus::CannotOpen, FileFault::BadName, *refused);
    }
    return readLocalProgramFile(path);
}

}  // namespace tavlo::text
