// The temporary file of a save that replaces its target by a rename.
#pragma once

#include <sys/types.h>

#include <string>

#include "program_file.h"

namespace tavlo::text {

// The file is created in the target's folder, so that the rename stays on
// one file system. Where the file system offers it, the file has no name
// until it is complete, so a crash before then leaves nothing behind. A
// named one is hidden and named after the target (".NAME-xxxxxxxx.tmp"), so
// that whoever sees one left by a crash knows what it was, and locked for as
// long as its save runs, so that the next save can tell it from a running one.
// Unless it is kept, it is closed and removed when the save ends, whichever
// way the save ends.
class TemporaryFile {
public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    // `prefix` is the target's folder as folderPrefix gives it and `name`
    // the target's name. Tries an unnamed file first when `allowUnnamed`.
    // Returns 0 or the error number.
    int create(const std::string& prefix, const std::string& name, mode_t mode, bool allowUnnamed,
               const SaveSystemCalls& calls);

    // Gives an unnamed file its temporary name, which a named one has from
    // the start. Returns 0 or the error number.
    int giveName();

    int fd() const { return fd_; }
    bool unnamed() const { return unnamed_; }
    const std::string& path() const { return path_; }

    // Closes the file, so that a file system that reports a failed
    // write-back only at close reports it now. The lock stays, held by a
    // second descriptor, until the file is renamed or removed: until then
    // another save's sweep must still see it as in use. Returns 0 or the
    // error number of the close.
    int close();

    // The file has been renamed onto the target: it is no longer ours to remove.
    void keep() { path_.clear(); }

private:
    std::string stem_;
    std::string folder_;
    std::string path_;
    int fd_ = -1;
    int lockHolder_ = -1;
    bool unnamed_ = false;
};

// Removes the temporary files that earlier saves of the target left when
// they were killed: those named after it in its folder that belong to this
// user and that no running save holds locked. Whatever cannot be looked at
// or removed is left alone; this never makes a save fail.
void removeStaleTemporaries(const std::string& prefix, const std::string& name);

}  // namespace tavlo::text
