// What a replacement file must carry over to be the file it replaces.
#pragma once

#include <sys/stat.h>

#include <string>

namespace tavlo::text {

// Gives the new file `fd` the owner, group and permission bits of the old
// file `oldPath` (whose status is `old`) and exactly its extended
// attributes, which include its ACLs. Returns false when any of it cannot
// be done, or when the result does not match: the new file would then not
// be the file it replaces, and the save must write into the old file instead.
bool takeOverIdentity(int fd, const std::string& oldPath, const struct stat& old);

}  // namespace tavlo::text
