// What the Windows build's file code shares: wide names, handles that close
// themselves, and the reasons its messages give.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "program_file.h"

namespace tavlo::text {

// The name the wide-character calls take for the UTF-8 `path`, or nothing
// when `path` is not UTF-8.
std::optional<std::wstring> widePath(const std::string& path);

// A handle from CreateFileW, closed when it goes.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { close(); }

    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    // True when there was nothing to close or it closed cleanly.
    bool close();

private:
    HANDLE handle_;
};

// The reason for the system error `error` in the words the Linux build uses
// where the cause is the same ("No such file or directory"), so that a
// message reads alike on both; Windows' own causes get words of their own.
std::string windowsReason(DWORD error);

// The kind of cause the system error `error` names.
FileFault windowsFault(DWORD error);

}  // namespace tavlo::text
