#include "file_identity.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string_view>
#include <vector>

namespace tavlo::text {
namespace {

constexpr mode_t kPermissionBits = 07777;

// Asks `query` (a listxattr or getxattr call given a buffer) for its whole
// answer, growing the buffer while the answer grows under it. False on any
// error but a file system without attributes, which answers empty.
template <typename Query>
bool askWhole(Query query, std::string& answer)
{
    for (;;) {
        const ssize_t size = query(nullptr, 0);
        if (size < 0) {
            answer.clear();
            return errno == ENOTSUP;
        }
        answer.resize(static_cast<std::size_t>(size));
        const ssize_t got = query(answer.data(), answer.size());
        if (got >= 0) {
            answer.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) {
            return false;
        }
    }
}

// A list of attribute names is a run of terminated strings.
std::vector<std::string> splitNames(const std::string& list)
{
    std::vector<std::string> names;
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t end = std::min(list.find('\0', start), list.size());
        if (end > start) {
            names.emplace_back(list, start, end - start);
        }
        start = end + 1;
    }
    return names;
}

bool listNames(const std::string& path, std::vector<std::string>& names)
{
    std::string list;
    const bool ok = askWhole(
        [&](char* buffer, std::size_t size) { return ::llistxattr(path.c_str(), buffer, size); }, list);
    names = splitNames(list);
    return ok;
}

bool listNames(int fd, std::vector<std::string>& names)
{
    std::string list;
    const bool ok = askWhole([&](char* buffer, std::size_t size) { return ::flistxattr(fd, buffer, size); }, list);
    names = splitNames(list);
    return ok;
}

bool readValue(const std::string& path, const std::string& name, std::string& value)
{
    return askWhole(
        [&](char* buffer, std::size_t size) { return ::lgetxattr(path.c_str(), name.c_str(), buffer, size); },
        value);
}

// A value the new file already has, such as the security label the system
// gave it, is not set again: setting it may need a privilege the user lacks.
bool copyAttribute(int fd, const std::string& oldPath, const std::string& name)
{
    std::string value;
    if (!readValue(oldPath, name, value)) {
        return false;
    }
    std::string present(value.size() + 1, '\0');
    const ssize_t got = ::fgetxattr(fd, name.c_str(), present.data(), present.size());
    if (got >= 0 && std::string_view(present.data(), static_cast<std::size_t>(got)) == value) {
        return true;
    }
    return ::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) == 0;
}

bool copyAttributes(int fd, const std::string& oldPath)
{
    std::vector<std::string> oldNames;
    std::vector<std::string> newNames;
    if (!listNames(oldPath, oldNames) || !listNames(fd, newNames)) {
        return false;
    }
    // What the new file was born with but the old one lacks, such as an ACL
    // inherited from the folder's default ACL, would change the file.
    for (const std::string& name : newNames) {
        if (std::find(oldNames.begin(), oldNames.end(), name) == oldNames.end() &&
            ::fremovexattr(fd, name.c_str()) != 0) {
            return false;
        }
    }
    return std::all_of(oldNames.begin(), oldNames.end(),
                       [&](const std::string& name) { return copyAttribute(fd, oldPath, name); });
}

}  // namespace

bool takeOverIdentity(int fd, const std::string& oldPath, const struct stat& old)
{
    // Only the superuser may give a file away, but a member of the old
    // file's group may keep that group. Whichever fails shows in the check
    // below.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    // After the change of owner, which clears set-id bits; the access ACL,
    // copied next, holds the same bits as the mode it was kept with.
    if (::fchmod(fd, old.st_mode & kPermissionBits) != 0 || !copyAttributes(fd, oldPath)) {
        return false;
    }
    struct stat now {};
    return ::fstat(fd, &now) == 0 && now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
           (now.st_mode & kPermissionBits) == (old.st_mode & kPermissionBits);
}

}  // namespace tavlo::text
