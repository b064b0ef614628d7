// Program files as the application's Open and Save and the trace tool use them.
//
// A program file is the editor's text exactly as the program holds it: bytes
// in code page 932, with whatever line breaks they contain, under any name.
// Nothing here converts, shows or decides anything; each call reports what
// happened and its caller chooses what the user sees.
//
// Paths are UTF-8, as QString::toStdString gives them. On Linux they reach
// the system as those bytes, which is what QFile::encodeName does; on
// Windows as their UTF-16 form, through the wide-character calls. Every
// message below is one line: paths in it are passed through printable().
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "program_text.h"

namespace tavlo::text {

// Files of this many bytes or more are refused by Open: the editor holds at
// most one byte less.
inline constexpr std::size_t kRefusedProgramFileSize = static_cast<std::size_t>(kEditorTextLimit) + 1;

// What kind of cause stopped a read or a save: what the user is told, in
// the user's language, by the caller. The message beside it gives the
// details in English.
enum class FileFault {
    None,
    // The file, or a folder on its path, does not exist.
    NotFound,
    // The user may not read or write it, or follow a link to it.
    NoPermission,
    // A file the user set read-only, or a file system mounted read-only.
    ReadOnly,
    // A folder, a pipe, a socket or a device.
    NotAFile,
    // Another program holds it without sharing it, or has it locked.
    InUse,
    DiskFull,
    TooLarge,
    // A name the system cannot take: a zero byte in it, not UTF-8 on
    // Windows, too long, or a name Windows does not allow.
    BadName,
    // Any other cause: a failing disk, a lack of memory, an error the system
    // gives no common name.
    Failed,
};

enum class ReadStatus {
    Ok,
    // Missing, not readable, not a regular file (a folder, a pipe, a socket,
    // a device), or a read that failed part-way: a partial file is never
    // handed back as if it were the whole.
    CannotOpen,
    // kRefusedProgramFileSize bytes or more; no byte of it is returned.
    TooLarge,
};

struct ReadResult {
    ReadStatus status = ReadStatus::CannotOpen;
    // The file's bytes up to its first zero byte, which ends the text. Empty
    // unless the status is Ok.
    std::string bytes;
    // A short sentence saying what went wrong and why, unless the status is Ok.
    std::string error;
    FileFault fault = FileFault::None;
};

// Never waits: a pipe without a writer, a socket or a device is refused at
// once rather than opened.
ReadResult readProgramFile(const std::string& path);

struct WriteResult {
    bool ok = false;
    // A short sentence saying which step failed and why, when !ok.
    std::string error;
    FileFault fault = FileFault::None;
};

// Replaces the file at `path` by `bytes`, all of them as they are; cutting
// the text to what a save takes is the caller's business.
//
// On Windows the save always writes a new file beside the old one, flushes
// it to the disk, gives it the old file's attributes and access control list
// and puts it in the old one's place in one rename (MoveFileExW replacing
// the existing file), so that the name holds the whole old or the whole new
// text at every moment. A file of another owner, or whose access list cannot
// be carried over, is replaced by ReplaceFileW, which keeps owner and
// security but moves the old file aside for a moment; if the new one then
// cannot take the name, the old one comes back. A new file is moved to its
// name with write through. A read-only file is refused, and so is anything
// that is not a file on a disk. What killed saves left beside the target is
// removed once a save has succeeded. What follows describes Linux.
//
// The old content is never lost to a failure. Where it can, the save writes
// an unnamed file beside the old one, gives it the old file's owner, group,
// permission bits and extended attributes (ACLs among them), and renames it
// over the old file once every byte is written and synced; a crash or a kill
// then leaves the old file whole. Where a new file could not keep all of
// that (other hard links, a folder the user may not write, an owner or group
// the user cannot give, attributes that do not copy), the save writes into
// the old file itself: it locks the file for the whole write, so that saves
// at the same moment follow each other, reserves the space first without
// changing the size, keeps the old content in memory until the new one is
// synced, and puts it back if any step fails. It fails too, putting the old
// content back, when another save renamed a new file over the name
// meanwhile, since its own text is then not under the name. That route
// keeps everything the file is, but a crash in its middle can leave the
// file torn: the new text's beginning, then the rest of the old one.
//
// A new file gets 0666 less the umask. A path that is a symbolic link
// updates the file the link points to and leaves the link as it is, unless
// the kernel would not follow that link for this user (a link of another
// user in a sticky folder that everybody may write). A file
// that the user cannot write, or that has no write permission for anybody,
// is refused, as editors do, and so is anything that is not a regular file.
// Temporary files left beside the target by an earlier save that was killed
// are removed.
WriteResult writeProgramFile(const std::string& path, std::string_view bytes);

#ifdef _WIN32
// The system calls a save makes, replaceable so that tests can provoke
// failures that a real disk seldom gives. They have the shapes of WriteFile,
// FlushFileBuffers and MoveFileExW, the handle given as a pointer: false
// means failure, with the reason in GetLastError. `move` puts the finished
// temporary file under the target's name. An empty member means the real
// call.
struct SaveSystemCalls {
    std::function<bool(void* file, const void* data, std::uint32_t size, std::uint32_t* written)> write;
    std::function<bool(void* file)> flush;
    std::function<bool(const wchar_t* from, const wchar_t* to, std::uint32_t flags)> move;
};
#else
// The system calls a save makes, replaceable so that tests can provoke
// failures that a real disk seldom gives. They have the shapes and the errno
// conventions of the calls they are named after; an empty member means the
// real call. `write` and `fsync` are the writes and the sync of the new
// content on either route; `fallocate` is the reservation of the in-place
// route (returning an error number, as posix_fallocate does, where
// fallocate(2) sets errno); `open` creates the temporary files of the
// rename route and `rename` puts the finished one in the target's place.
struct SaveSystemCalls {
    std::function<ssize_t(int fd, const void* data, std::size_t size)> write;
    std::function<int(int fd)> fsync;
    std::function<int(int fd, int mode, off_t offset, off_t length)> fallocate;
    std::function<int(const char* path, int flags, mode_t mode)> open;
    std::function<int(const char* from, const char* to)> rename;
};
#endif

WriteResult writeProgramFile(const std::string& path, std::string_view bytes, const SaveSystemCalls& calls);

}  // namespace tavlo::text
