// Program files as the shell's Open and Save use them.
//
// A program file is the editor's text exactly as the program holds it: bytes
// in code page 932, with whatever line breaks they contain, under any name.
// Nothing here converts, shows or decides anything; each call reports what
// happened and the shell chooses what the user sees.
//
// Paths are UTF-8, as QString::toStdString gives them, and reach the system
// as those bytes, which is what QFile::encodeName does on Linux.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tavlo::platform {

// Files of this many bytes or more are refused by Open: the editor holds at
// most one byte less.
inline constexpr std::size_t kRefusedProgramFileSize = 9999;

enum class ReadStatus {
    Ok,
    // Missing, not readable, a folder, or a read that failed part-way: a
    // partial file is never handed back as if it were the whole.
    CannotOpen,
    // kRefusedProgramFileSize bytes or more; no byte of it is returned.
    TooLarge,
};

struct ReadResult {
    ReadStatus status = ReadStatus::CannotOpen;
    // The file's bytes up to its first zero byte, which ends the text. Empty
    // unless the status is Ok.
    std::string bytes;
};

ReadResult readProgramFile(const std::string& path);

struct WriteResult {
    bool ok = false;
    // A short sentence saying which step failed and why, when !ok.
    std::string error;
};

// Replaces the file at `path` by `bytes`, all of them as they are; cutting
// the text to what a save takes is the caller's business.
//
// The old file is never destroyed: the bytes go to a temporary file beside
// it, which replaces it only once every byte is written and synced. On any
// failure the old file stays as it was and the temporary file is removed.
// A replaced file keeps its permission bits (and, where the system lets the
// user keep it, its owner); a new file gets 0666 less the umask. A path that
// is a symbolic link updates the file the link points to and leaves the link
// as it is. A file that the user cannot write, or that has no write
// permission for anybody, is refused rather than replaced, as editors do.
// Hard links to the old file keep the old contents.
WriteResult writeProgramFile(const std::string& path, std::string_view bytes);

// The system calls a save makes on its temporary file, replaceable so that
// tests can provoke failures that a real disk seldom gives. They have the
// shapes and the errno conventions of ::write and ::fsync; an empty member
// means the real call.
struct SaveSystemCalls {
    std::function<ssize_t(int fd, const void* data, std::size_t size)> write;
    std::function<int(int fd)> fsync;
};

WriteResult writeProgramFile(const std::string& path, std::string_view bytes, const SaveSystemCalls& calls);

}  // namespace tavlo::platform
