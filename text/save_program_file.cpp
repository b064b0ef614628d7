#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "file_identity.h"
#include "file_paths.h"
#include "in_place_save.h"
#include "descriptor.h"
#include "file_rules.h"
#include "printable.h"
#include "program_file.h"
#include "save_steps.h"
#include "temporary_file.h"

namespace tavlo::text {
namespace {

constexpr mode_t kAnyWriteBit = 0222;
// A new file asks for read and write for everybody and lets the umask (or a
// default ACL of the folder) take away what the user does not hand out.
constexpr mode_t kNewFileMode = 0666;
// A replacement starts private and receives the old file's bits once it is
// ours, so that its contents are never readable by more people than before.
constexpr mode_t kReplacementStartMode = 0600;

WriteResult failure(FileFault fault, std::string error) { return saveFailure(fault, std::move(error)); }

// Where a save goes once the rename route has been tried.
enum class Route {
    Done,
    // The replacement could not be the same file: write into the old one.
    InPlace,
    // The unnamed temporary file could not be given a name: start again
    // with a named one.
    Named,
};

struct Attempt {
    Route route = Route::Done;
    WriteResult result;
};

struct Target {
    std::string path;
    std::string prefix;
    std::string name;
    // The old file's status, when there is one.
    bool replacing = false;
    struct stat old {};
};

// Creating a file in the folder is what these forbid; writing into the old
// file may still be allowed.
bool folderRefusesNewFiles(int error) { return error == EACCES || error == EPERM; }

Attempt replaceByRename(const Target& target, std::string_view bytes, bool allowUnnamed,
                        const SaveSystemCalls& calls)
{
    const std::string shown = printable(target.path);
    TemporaryFile temp;
    const mode_t mode = target.replacing ? kReplacementStartMode : kNewFileMode;
    if (const int error = temp.create(target.prefix, target.name, mode, allowUnnamed, calls); error != 0) {
        if (target.replacing && folderRefusesNewFiles(error)) {
            return {Route::InPlace, {}};
        }
        return {Route::Done, failure(faultOf(error), "cannot create a temporary file in " +
                                                         printable(folderForMessages(target.prefix)) + ": " +
                                                         reason(error))};
    }
    if (target.replacing && !takeOverIdentity(temp.fd(), target.path, target.old)) {
        return {Route::InPlace, {}};
    }
    if (const int error = writeAll(temp.fd(), bytes, calls); error != 0) {
        return {Route::Done, failure(faultOf(error), "cannot write " + shown + ": " + reason(error))};
    }
    if (const int error = syncFile(temp.fd(), calls); error != 0) {
        return {Route::Done, failure(faultOf(error), "cannot write " + shown + ": " + reason(error))};
    }
    // Only now does the temporary file appear in the folder, for as long as
    // the rename takes.
    if (const int error = temp.giveName(); error != 0) {
        return {Route::Named, {}};
    }
    // Some file systems report a failed write-back only at close.
    if (const int error = temp.close(); error != 0) {
        return {Route::Done, failure(faultOf(error), "cannot write " + shown + ": " + reason(error))};
    }
    const int renamed = calls.rename ? calls.rename(temp.path().c_str(), target.path.c_str())
                                     : ::rename(temp.path().c_str(), target.path.c_str());
    if (renamed != 0) {
        const int error = errno;
        return {Route::Done, failure(faultOf(error), "cannot replace " + shown + ": " + reason(error))};
    }
    temp.keep();

    // Syncing the folder makes the rename itself survive a crash. The new
    // file is already in place, so a failure here cannot be undone and is
    // not reported: the save as the user sees it has succeeded.
    const int folder =
        ::open(target.prefix.empty() ? "." : target.prefix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {Route::Done, WriteResult{true, {}, FileFault::None}};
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
    Target target;
    if (const int error = resolveLinks(path, target.path); error != 0) {
        return failure(faultOf(error), "cannot follow the link " + printable(path) + ": " + reason(error));
    }
    target.prefix = folderPrefix(target.path);
    target.name = target.path.substr(target.prefix.size());
    const std::string shown = printable(target.path);
    if (target.name.empty()) {
        return failure(FileFault::NotAFile, shown + " names a folder, not a file");
    }

    target.replacing = ::stat(target.path.c_str(), &target.old) == 0;
    if (target.replacing) {
        // Replacing a device or a pipe would put a plain file in its place,
        // and writing into one may wait for ever.
        if (!S_ISREG(target.old.st_mode)) {
            return failure(FileFault::NotAFile, shown + " is not a regular file");
        }
        // The folder's permissions would let a rename through; the file's
        // are what the user set to keep it as it is. A file without any write
        // bit is read-only even for the superuser, as editors treat it.
        if ((target.old.st_mode & kAnyWriteBit) == 0 ||
            ::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) {
            return failure(FileFault::ReadOnly, shown + " is read-only");
        }
    } else if (errno != ENOENT) {
        const int error = errno;
        return failure(faultOf(error), "cannot save " + shown + ": " + reason(error));
    }

    removeStaleTemporaries(target.prefix, target.name);
    // A new name for a file with other hard links would leave them behind
    // with the old text.
    if (target.replacing && target.old.st_nlink > 1) {
        return writeInPlace(target.path, target.old, bytes, calls);
    }
    Attempt attempt = replaceByRename(target, bytes, true, calls);
    if (attempt.route == Route::Named) {
        attempt = replaceByRename(target, bytes, false, calls);
    }
    if (attempt.route == Route::InPlace) {
        return writeInPlace(target.path, target.old, bytes, calls);
    }
    return attempt.result;
}

}  // namespace tavlo::text
