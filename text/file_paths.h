// Where a save writes: the folder part of a path and the file a link names.
#pragma once

#include <string>

namespace tavlo::text {

// Everything up to and including the last slash, empty for a bare name.
std::string folderPrefix(const std::string& path);

// The folder of a prefix as a message names it: "." for the current folder.
std::string folderForMessages(const std::string& prefix);

// Follows `path` through symbolic links to the file they name, which need
// not exist yet. Anything that is not a link ends the walk: whatever is wrong
// with that path is reported by the step that uses it. A link is followed
// only where the kernel would follow it for this user: in a sticky folder
// that everybody may write, only a link of the user's own or of the
// folder's owner (EACCES otherwise). Returns 0 or the error number of the
// link that could not be followed.
int resolveLinks(const std::string& path, std::string& target);

}  // namespace tavlo::text
