/*
 * Converts UTF-8 paths to wide strings, closes file handles, and translates system error numbers
 * into a phrase for messages and a FileFault for decisions. Both translations search the same
 * table, so a listed error takes its words and its fault from one row. Neither calls GetLastError
 * itself: the caller passes the number in, and must fetch it before a later system call, such as a
 * close, can replace it.
 */
#include "windows_files.h"

#include <string_view>

#include "utf16.h"

namespace tavlo::text {
namespace {

// The fault can be coarser than the words: ERROR_DIRECTORY reads "Not a directory" but counts as
// NotFound.
struct Reason {
    DWORD error;
    FileFault fault;
    std::string_view words;
};

// The phrases of the C library on Linux for the errors that mean the same,
// then Windows' own. ERROR_INVALID_NAME has no Linux twin: Linux takes any
// byte but the slash and the zero in a name.
constexpr Reason kReasons[] = {
    {ERROR_FILE_NOT_FOUND, FileFault::NotFound, "No such file or directory"},
    {ERROR_PATH_NOT_FOUND, FileFault::NotFound, "No such file or directory"},
    {ERROR_ACCESS_DENIED, FileFault::NoPermission, "Permission denied"},
    {ERROR_DISK_FULL, FileFault::DiskFull, "No space left on device"},
    {ERROR_HANDLE_DISK_FULL, FileFault::DiskFull, "No space left on device"},
    {ERROR_FILENAME_EXCED_RANGE, FileFault::BadName, "File name too long"},
    {ERROR_FILE_EXISTS, FileFault::Failed, "File exists"},
    {ERROR_ALREADY_EXISTS, FileFault::Failed, "File exists"},
    {ERROR_WRITE_PROTECT, FileFault::ReadOnly, "Read-only file system"},
    {ERROR_DIRECTORY, FileFault::NotFound, "Not a directory"},
    {ERROR_NOT_ENOUGH_MEMORY, FileFault::Failed, "Cannot allocate memory"},
    {ERROR_OUTOFMEMORY, FileFault::Failed, "Cannot allocate memory"},
    {ERROR_SHARING_VIOLATION, FileFault::InUse, "the file is in use by another program"},
    {ERROR_LOCK_VIOLATION, FileFault::InUse, "the file is locked by another program"},
    {ERROR_INVALID_NAME, FileFault::BadName, "the name is not valid on Windows"},
    {ERROR_BAD_NETPATH, FileFault::NotFound, "the network path was not found"},
    {ERROR_NOT_READY, FileFault::Failed, "the device is not ready"},
    {ERROR_CRC, FileFault::Failed, "Input/output error"},
    {ERROR_READ_FAULT, FileFault::Failed, "Input/output error"},
    {ERROR_WRITE_FAULT, FileFault::Failed, "Input/output error"},
    {ERROR_UNABLE_TO_MOVE_REPLACEMENT, FileFault::Failed, "the new file could not be given the name"},
    {ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, FileFault::Failed, "the new file could not be given the name"},
    {ERROR_UNABLE_TO_REMOVE_REPLACED, FileFault::Failed, "the old file could not be moved aside"},
};

}  // namespace

std::optional<std::wstring> widePath(const std::string& path)
{
    const std::optional<std::u16string> utf16 = toUtf16(path);
    if (!utf16) {
        return std::nullopt;
    }
    // wchar_t is a UTF-16 unit on Windows.
    return std::wstring(utf16->begin(), utf16->end());
}

bool FileHandle::close()
{
    if (!valid()) {
        return true;
    }
    const bool closed = ::CloseHandle(handle_) != 0;
    // Cleared even when CloseHandle failed, so that the destructor's own call after an explicit
    // close finds nothing to do. A second close therefore returns true, and a failure is reported
    // only once.
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
}

std::string windowsReason(DWORD error)
{
    for (const Reason& reason : kReasons) {
        if (reason.error == error) {
            return std::string(reason.words);
        }
    }
    // An unlisted error keeps its number: ERROR_INVALID_HANDLE, which is 6, gives "Windows error
    // 6".
    return "Windows error " + std::to_string(error);
}

FileFault windowsFault(DWORD error)
{
    for (const Reason& reason : kReasons) {
        if (reason.error == error) {
            return reason.fault;
        }
    }
    // Some listed errors are Failed too, so this result does not tell that the table lacks the
    // error.
    return FileFault::Failed;
}

}  // namespace tavlo::text
