#include "file_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace tavlo::text {
namespace {

// Symbolic links a save follows before it gives up, as many as the kernel
// follows in one lookup.
constexpr int kMaxLinkHops = 40;
// A symbolic link whose size the system does not report (those under /proc)
// is first read into this many bytes, doubled until its text fits.
constexpr std::size_t kFirstLinkBufferSize = 256;

int readLinkText(const std::string& link, const struct stat& info, std::string& text)
{
    std::size_t size =
        info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : kFirstLinkBufferSize;
    for (;;) {
        text.resize(size);
        const ssize_t got = ::readlink(link.c_str(), text.data(), text.size());
        if (got < 0) {
            return errno;
        }
        // A text that fills the buffer may have been cut: only a shorter one
        // is known to be whole.
        if (static_cast<std::size_t>(got) < size) {
            text.resize(static_cast<std::size_t>(got));
            return 0;
        }
        size *= 2;
    }
}

// The rule by which the kernel protects links in sticky folders that
// everybody may write (fs.protected_symlinks), such as /tmp or a class's
// shared folder: a link there is followed only by its owner, or when the
// folder's owner owns it. Otherwise anybody could plant a link under the
// name another user is about to save and send that save into a file of the
// saver's own. The save follows links itself, so it applies the rule itself.
int mayFollow(const std::string& link, const struct stat& info)
{
    const std::string prefix = folderPrefix(link);
    struct stat folder {};
    if (::stat(prefix.empty() ? "." : prefix.c_str(), &folder) != 0) {
        return errno;
    }
    const bool openToAll = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    if (openToAll && info.st_uid != ::geteuid() && info.st_uid != folder.st_uid) {
        return EACCES;
    }
    return 0;
}

}  // namespace

std::string folderPrefix(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string folderForMessages(const std::string& prefix)
{
    if (prefix.empty()) {
        return ".";
    }
    return prefix.size() > 1 ? prefix.substr(0, prefix.size() - 1) : prefix;
}

int resolveLinks(const std::string& path, std::string& target)
{
    std::string current = path;
    for (int hop = 0;; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            target = std::move(current);
            return 0;
        }
        if (hop == kMaxLinkHops) {
            return ELOOP;
        }
        if (const int error = mayFollow(current, info); error != 0) {
            return error;
        }
        std::string text;
        if (const int error = readLinkText(current, info, text); error != 0) {
            return error;
        }
        // A relative link is relative to the folder that holds the link.
        current = !text.empty() && text.front() == '/' ? std::move(text) : folderPrefix(current) + text;
    }
}

}  // namespace tavlo::text
