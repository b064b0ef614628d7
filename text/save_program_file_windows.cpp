#include <cstddef>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

#include "file_rules.h"
#include "printable.h"
#include "program_file.h"
#include "utf16.h"
#include "windows_files.h"

namespace tavlo::text {
namespace {

// Names tried for a temporary file before the save gives up.
constexpr int kTempNameAttempts = 100;
// UTF-16 units of the target's name that the temporary name repeats; with
// its dot, dash, random letters and ".tmp" it stays inside the 255 units of
// a name.
constexpr std::size_t kTempStemLimit = 200;
constexpr std::size_t kTempRandomLength = 8;
constexpr std::wstring_view kTempRandomAlphabet = L"abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::wstring_view kTempSuffix = L".tmp";
// The old file while ReplaceFileW puts the new one in its place. It is not
// named like a temporary file: when a save fails at the wrong moment, it
// holds the only copy of the old text, so it is removed only once a later
// save has given the name a newer text.
constexpr std::wstring_view kBackupSuffix = L".old";
constexpr std::wstring_view kFolderSeparators = L"/\\:";
// The attributes a replacement takes over from the file it replaces; a
// read-only file is never replaced.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

WriteResult failure(FileFault fault, std::string error) { return saveFailure(fault, std::move(error)); }

std::string shownName(const std::wstring& name)
{
    return printable(toUtf8(std::u16string(name.begin(), name.end())));
}

// The temporary files are hidden by their leading dot only where that hides
// anything; they are named after the target so that whoever sees one left by
// a crash knows what it was.
std::wstring tempStem(const std::wstring& name)
{
    std::size_t cut = std::min(name.size(), kTempStemLimit);
    // A surrogate pair is never cut in two.
    if (cut > 0 && cut < name.size() && name[cut] >= 0xDC00 && name[cut] < 0xE000) {
        --cut;
    }
    return L"." + name.substr(0, cut) + L"-";
}

std::wstring candidateName(const std::wstring& folder, const std::wstring& stem,
                           std::wstring_view suffix = kTempSuffix)
{
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kTempRandomAlphabet.size() - 1);
    std::wstring letters(kTempRandomLength, L' ');
    for (wchar_t& c : letters) {
        c = kTempRandomAlphabet[pick(generator)];
    }
    return folder + stem + letters + std::wstring(suffix);
}

bool isLeftoverName(std::wstring_view entry, std::wstring_view stem, std::wstring_view suffix)
{
    if (entry.size() != stem.size() + kTempRandomLength + suffix.size() || !entry.starts_with(stem) ||
        !entry.ends_with(suffix)) {
        return false;
    }
    return entry.substr(stem.size(), kTempRandomLength).find_first_not_of(kTempRandomAlphabet) ==
           std::wstring_view::npos;
}

// A running save's temporary file is closed before its rename and its old
// file lies set aside for a moment, so an open handle cannot show that they
// are in use. A named event does, for as long as the save runs: the system
// drops it with the save's last handle, however the save ends, as Linux
// drops a lock. It is named after the file's name alone, whose random
// letters tell it apart; a save in another session does not see it.
std::wstring markName(std::wstring_view fileName) { return L"Local\\tavlo-save-" + std::wstring(fileName); }

class InUseMark {
public:
    InUseMark() = default;
    InUseMark(const InUseMark&) = delete;
    InUseMark& operator=(const InUseMark&) = delete;
    ~InUseMark() { clear(); }
    void set(const std::wstring& path)
    {
        clear();
        const std::size_t separator = path.find_last_of(kFolderSeparators);
        event_ = ::CreateEventW(nullptr, TRUE, FALSE,
                                markName(separator == std::wstring::npos ? path : path.substr(separator + 1)).c_str());
    }
    void clear()
    {
        if (event_ != nullptr) {
            ::CloseHandle(event_);
            event_ = nullptr;
        }
    }

private:
    HANDLE event_ = nullptr;
};

bool markedInUse(std::wstring_view fileName)
{
    const HANDLE event = ::OpenEventW(SYNCHRONIZE, FALSE, markName(fileName).c_str());
    if (event != nullptr) {
        ::CloseHandle(event);
        return true;
    }
    // An event this user may not open is still there.
    return ::GetLastError() == ERROR_ACCESS_DENIED;
}

// Removes what earlier saves of the target left beside it when they were
// killed: their temporary files and the old files ReplaceFileW set aside.
// It runs only once a save has put its own text under the name, so that
// nothing it removes can hold newer text than the target. What a running
// save marks as in use is left to it. Whatever cannot be removed is left
// alone; this never makes a save fail.
void removeLeftovers(const std::wstring& folder, const std::wstring& stem)
{
    for (const std::wstring_view suffix : {kTempSuffix, kBackupSuffix}) {
        WIN32_FIND_DATAW found{};
        const std::wstring pattern = folder + stem + L"*" + std::wstring(suffix);
        const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) {
            continue;
        }
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                isLeftoverName(found.cFileName, stem, suffix) && !markedInUse(found.cFileName)) {
                ::DeleteFileW((folder + found.cFileName).c_str());
            }
        } while (::FindNextFileW(search, &found) != 0);
        ::FindClose(search);
    }
}

// The parts of a file's security descriptor that GetFileSecurityW gives
// for `what`, or nothing when they cannot be read.
std::optional<std::vector<unsigned char>> securityOf(const std::wstring& path, SECURITY_INFORMATION what)
{
    DWORD needed = 0;
    ::GetFileSecurityW(path.c_str(), what, nullptr, 0, &needed);
    if (needed == 0) {
        return std::nullopt;
    }
    std::vector<unsigned char> descriptor(needed);
    if (::GetFileSecurityW(path.c_str(), what, descriptor.data(), needed, &needed) == 0) {
        return std::nullopt;
    }
    return descriptor;
}

bool sameOwner(std::vector<unsigned char>& first, std::vector<unsigned char>& second)
{
    PSID firstOwner = nullptr;
    PSID secondOwner = nullptr;
    BOOL defaulted = FALSE;
    return ::GetSecurityDescriptorOwner(first.data(), &firstOwner, &defaulted) != 0 &&
           ::GetSecurityDescriptorOwner(second.data(), &secondOwner, &defaulted) != 0 && firstOwner != nullptr &&
           secondOwner != nullptr && ::EqualSid(firstOwner, secondOwner) != 0;
}

// Gives the replacement `temp` the old file's access control list, so that
// a rename can put it in the old file's place as the same file to everyone
// who may use it. False when that cannot be done, or when the old file has
// another owner, which only ReplaceFileW keeps.
bool carrySecurityOver(const std::wstring& old, const std::wstring& temp)
{
    constexpr SECURITY_INFORMATION kOwnerAndAccess = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    std::optional<std::vector<unsigned char>> oldSecurity = securityOf(old, kOwnerAndAccess);
    std::optional<std::vector<unsigned char>> tempSecurity = securityOf(temp, OWNER_SECURITY_INFORMATION);
    return oldSecurity && tempSecurity && sameOwner(*oldSecurity, *tempSecurity) &&
           ::SetFileSecurityW(temp.c_str(), DACL_SECURITY_INFORMATION, oldSecurity->data()) != 0;
}

// The temporary file is deleted when the save ends, whichever way it ends,
// unless it has become the target. It is marked as in use until then; the
// name goes first, while the mark still shows it.
class TemporaryName {
public:
    TemporaryName() = default;
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;
    ~TemporaryName()
    {
        if (!path_.empty()) {
            ::DeleteFileW(path_.c_str());
        }
    }
    void set(std::wstring path)
    {
        path_ = std::move(path);
        mark_.set(path_);
    }
    const std::wstring& path() const { return path_; }
    void keep() { path_.clear(); }

private:
    std::wstring path_;
    InUseMark mark_;
};

DWORD writeAll(HANDLE file, std::string_view bytes, const SaveSystemCalls& calls)
{
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const auto chunk = static_cast<std::uint32_t>(std::min<std::size_t>(left, MAXDWORD));
        std::uint32_t written = 0;
        bool ok = false;
        if (calls.write) {
            ok = calls.write(file, data, chunk, &written);
        } else {
            DWORD n = 0;
            ok = ::WriteFile(file, data, chunk, &n, nullptr) != 0;
            written = n;
        }
        if (!ok) {
            return ::GetLastError();
        }
        // A write that takes nothing would take nothing again.
        if (written == 0) {
            return ERROR_DISK_FULL;
        }
        data += written;
        left -= written;
    }
    return ERROR_SUCCESS;
}

DWORD flushFile(HANDLE file, const SaveSystemCalls& calls)
{
    const bool ok = calls.flush ? calls.flush(file) : ::FlushFileBuffers(file) != 0;
    return ok ? ERROR_SUCCESS : ::GetLastError();
}

bool moveFile(const std::wstring& from, const std::wstring& to, DWORD flags, const SaveSystemCalls& calls)
{
    return calls.move ? calls.move(from.c_str(), to.c_str(), flags) : ::MoveFileExW(from.c_str(), to.c_str(), flags) != 0;
}

// Why an existing target cannot be replaced, or nothing when it can.
std::optional<WriteResult> refusalOfTarget(const std::wstring& path, DWORD attributes, const std::string& shown)
{
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return failure(FileFault::NotAFile, shown + " is not a regular file");
    }
    // The folder may well let a replacement through; the attribute is what
    // the user set to keep the file as it is.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return failure(FileFault::ReadOnly, shown + " is read-only");
    }
    // Opening for writing changes nothing, and tells whether the file's ACL
    // lets this user write it and whether it is a file on a disk at all.
    FileHandle probe(::CreateFileW(path.c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!probe.valid()) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_ACCESS_DENIED) {
            return failure(FileFault::ReadOnly, shown + " is read-only");
        }
        return failure(windowsFault(error), "cannot save " + shown + ": " + windowsReason(error));
    }
    if (::GetFileType(probe.get()) != FILE_TYPE_DISK) {
        return failure(FileFault::NotAFile, shown + " is not a regular file");
    }
    return std::nullopt;
}

// Replaces `path` by the full name of the file it leads to through links.
// A link that leads nowhere cannot be followed this way; its error is
// returned.
DWORD resolveLinks(std::wstring& path)
{
    FileHandle file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) {
        return ::GetLastError();
    }
    std::wstring final(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(file.get(), final.data(), static_cast<DWORD>(final.size()),
                                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) {
            return ::GetLastError();
        }
        // A name that does not fit comes back as the size it needs.
        if (length < final.size()) {
            final.resize(length);
            path = std::move(final);
            return ERROR_SUCCESS;
        }
        final.resize(length);
    }
}

}  // namespace

WriteResult writeProgramFile(const std::string& path, std::string_view bytes)
{
    return writeProgramFile(path, bytes, SaveSystemCalls{});
}

WriteResult writeProgramFile(const std::string& path, std::string_view bytes, const SaveSystemCalls& calls)
{
    if (auto refused = zeroByteInName(path)) {
        return failure(FileFault::BadName, std::move(*refused));
    }
    const std::string shown = printable(path);
    const std::optional<std::wstring> wide = widePath(path);
    if (!wide) {
        return failure(FileFault::BadName, "the file name " + shown + " is not UTF-8");
    }
    std::wstring target = *wide;
    if (std::size_t last = target.find_last_of(kFolderSeparators);
        last != std::wstring::npos && last + 1 == target.size()) {
        return failure(FileFault::NotAFile, shown + " names a folder, not a file");
    }
    DWORD attributes = ::GetFileAttributesW(target.c_str());
    // A symbolic link stays as it is: the file it leads to is saved. Every
    // existing file is asked for its final name, since a link need not say
    // that it is one (Wine shows the host's links as plain files).
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        if (const DWORD error = resolveLinks(target); error != ERROR_SUCCESS) {
            return failure(windowsFault(error), "cannot follow the link " + shown + ": " + windowsReason(error));
        }
        attributes = ::GetFileAttributesW(target.c_str());
    }
    const std::size_t separator = target.find_last_of(kFolderSeparators);
    const std::wstring folder = separator == std::wstring::npos ? std::wstring() : target.substr(0, separator + 1);
    const std::wstring name = target.substr(folder.size());
    if (name.empty()) {
        return failure(FileFault::NotAFile, shown + " names a folder, not a file");
    }

    bool replacing = attributes != INVALID_FILE_ATTRIBUTES;
    if (replacing) {
        if (std::optional<WriteResult> refusal = refusalOfTarget(target, attributes, shown)) {
            return std::move(*refusal);
        }
    } else if (const DWORD error = ::GetLastError(); error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
        // A missing folder is reported by the creation of the temporary file,
        // as on Linux.
        return failure(windowsFault(error), "cannot save " + shown + ": " + windowsReason(error));
    }

    const std::wstring stem = tempStem(name);

    // Created without sharing, so that no other save takes it for stale
    // while this one writes it.
    const std::string where = folder.empty() ? "." : shownName(folder.substr(0, folder.size() - 1));
    TemporaryName temp;
    HANDLE created = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < kTempNameAttempts && created == INVALID_HANDLE_VALUE; ++attempt) {
        std::wstring candidate = candidateName(folder, stem);
        created = ::CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
        if (created != INVALID_HANDLE_VALUE) {
            temp.set(std::move(candidate));
        } else if (const DWORD error = ::GetLastError();
                   error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            return failure(windowsFault(error),
                           "cannot create a temporary file in " + where + ": " + windowsReason(error));
        }
    }
    if (created == INVALID_HANDLE_VALUE) {
        return failure(FileFault::Failed,
                       "cannot create a temporary file in " + where + ": " + windowsReason(ERROR_FILE_EXISTS));
    }
    FileHandle file(created);
    if (const DWORD error = writeAll(file.get(), bytes, calls); error != ERROR_SUCCESS) {
        return failure(windowsFault(error), "cannot write " + shown + ": " + windowsReason(error));
    }
    if (const DWORD error = flushFile(file.get(), calls); error != ERROR_SUCCESS) {
        return failure(windowsFault(error), "cannot write " + shown + ": " + windowsReason(error));
    }
    if (!file.close()) {
        const DWORD error = ::GetLastError();
        return failure(windowsFault(error), "cannot write " + shown + ": " + windowsReason(error));
    }

    if (!replacing) {
        // Write-through makes the new name reach the disk before the call
        // returns. Without MOVEFILE_REPLACE_EXISTING, a file that appeared
        // under the name meanwhile is never overwritten unseen.
        if (!moveFile(temp.path(), target, MOVEFILE_WRITE_THROUGH, calls)) {
            const DWORD error = ::GetLastError();
            return failure(windowsFault(error), "cannot replace " + shown + ": " + windowsReason(error));
        }
        temp.keep();
        removeLeftovers(folder, stem);
        return WriteResult{true, {}, FileFault::None};
    }

    // The replacement takes the old file's attributes and access control
    // list first, and then its name in one rename: at every moment the name
    // holds the whole old or the whole new text, whenever the save is killed.
    if (const DWORD kept = attributes & kKeptAttributes; kept != 0) {
        ::SetFileAttributesW(temp.path().c_str(), kept);
    }
    if (carrySecurityOver(target, temp.path())) {
        if (!moveFile(temp.path(), target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, calls)) {
            const DWORD error = ::GetLastError();
            return failure(windowsFault(error), "cannot replace " + shown + ": " + windowsReason(error));
        }
        temp.keep();
        removeLeftovers(folder, stem);
        return WriteResult{true, {}, FileFault::None};
    }

    // A file of another owner, or whose security could not be read or
    // given, is replaced by ReplaceFileW, which keeps all of that itself but
    // moves the old file aside before the new one takes its name. With a
    // backup name, every failure of ReplaceFileW leaves the old content
    // under a name: its own, or the backup's when the new file could not take
    // the name after the old one had left it.
    const std::wstring backup = candidateName(folder, stem, kBackupSuffix);
    InUseMark backupInUse;
    backupInUse.set(backup);
    if (::ReplaceFileW(target.c_str(), temp.path().c_str(), backup.c_str(), 0, nullptr, nullptr) == 0) {
        const DWORD error = ::GetLastError();
        std::string message = "cannot replace " + shown + ": " + windowsReason(error);
        if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 &&
            ::MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) == 0) {
            message += "; the old content is kept in " + shownName(backup) + ": " +
                       windowsReason(::GetLastError());
        }
        return failure(windowsFault(error), std::move(message));
    }
    temp.keep();
    // The save has succeeded by then, whether or not the old file can be
    // deleted.
    ::DeleteFileW(backup.c_str());
    removeLeftovers(folder, stem);
    return WriteResult{true, {}, FileFault::None};
}

}  // namespace tavlo::text
