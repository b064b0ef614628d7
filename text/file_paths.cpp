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
        std::string text;
        if (const int error = readLinkText(current, info, text); error != 0) {
            return error;
        }
        // A relative link is relative to the folder that holds the link.
        current = !text.empty() && text.front() == '/' ? std::move(text) : folderPrefix(current) + text;
    }
}

}  // namespace tavlo::text
