#include "file_rules.h"
#include "printable.h"
#include "program_file.h"
#include "windows_files.h"

namespace tavlo::text {
namespace {

// Others may read, write, rename or delete the file while it is read, as
// they may on Linux; the read takes what is there when it runs.
constexpr DWORD kShareEverything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

ReadResult readProgramFile(const std::string& path)
{
    if (const auto refused = zeroByteInName(path)) {
        return readRefusal(ReadStatus::CannotOpen, FileFault::BadName, *refused);
    }
    const std::optional<std::wstring> name = widePath(path);
    if (!name) {
        return readRefusal(ReadStatus::CannotOpen, FileFault::BadName,
                           "the file name " + printable(path) + " is not UTF-8");
    }
    // A folder cannot be opened as a file at all; it is told apart first so
    // that the message says what Linux says.
    const DWORD attributes = ::GetFileAttributesW(name->c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return readRefusal(ReadStatus::CannotOpen, FileFault::NotAFile, printable(path) + " is not a regular file");
    }
    // Opening a pipe or a device does not wait: only reading from one could.
    FileHandle file(::CreateFileW(name->c_str(), GENERIC_READ, kShareEverything, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        const DWORD error = ::GetLastError();
        return readRefusal(ReadStatus::CannotOpen, windowsFault(error),
                           "cannot open " + printable(path) + ": " + windowsReason(error));
    }
    // Pipes, consoles and devices ("CON", "NUL", "COM1") can wait for ever
    // or never end: only a file on a disk holds a program.
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) {
        return readRefusal(ReadStatus::CannotOpen, FileFault::NotAFile, printable(path) + " is not a regular file");
    }
    // Reading up to one byte past the limit tells an oversized file from a
    // full one without trusting a size that may change meanwhile.
    std::string bytes(kRefusedProgramFileSize, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        DWORD n = 0;
        if (::ReadFile(file.get(), bytes.data() + got, static_cast<DWORD>(bytes.size() - got), &n, nullptr) == 0) {
            const DWORD error = ::GetLastError();
            return readRefusal(ReadStatus::CannotOpen, windowsFault(error),
                               "cannot read " + printable(path) + ": " + windowsReason(error));
        }
        if (n == 0) {
            break;
        }
        got += n;
    }
    return readResultOf(path, std::move(bytes), got);
}

}  // namespace tavlo::text
