#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <system_error>

namespace tavlo::platform {
namespace {

// Symbolic links a save follows before it gives up, as many as the kernel
// follows in one lookup.
constexpr int kMaxLinkHops = 40;
// A symbolic link whose size the system does not report (those under /proc)
// is first read into this many bytes, doubled until its text fits.
constexpr std::size_t kFirstLinkBufferSize = 256;
// Names tried for the temporary file before the save gives up.
constexpr int kTempNameAttempts = 100;
// Bytes of the target's name that the temporary name repeats; with its dot,
// dash, random letters and ".tmp" it stays inside the 255 bytes of a file name.
constexpr std::size_t kTempStemLimit = 200;
constexpr std::size_t kTempRandomLength = 8;
constexpr std::string_view kTempRandomAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";

constexpr mode_t kPermissionBits = 07777;
constexpr mode_t kAnyWriteBit = 0222;
// A new file asks for read and write for everybody and lets the umask (or a
// default ACL of the folder) take away what the user does not hand out.
constexpr mode_t kNewFileMode = 0666;
// A replacement starts private and receives the old file's bits once it is
// ours, so that its contents are never readable by more people than before.
constexpr mode_t kReplacementStartMode = 0600;

std::string reason(int error)
{
    return std::generic_category().message(error);
}

// The system takes paths as terminated strings; one holding a zero byte
// would silently name another file.
bool holdsZeroByte(const std::string& path)
{
    return path.find('\0') != std::string::npos;
}

// Everything up to and including the last slash, empty for a bare name.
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

class ReadDescriptor {
public:
    explicit ReadDescriptor(int fd) : fd_(fd) {}
    ReadDescriptor(const ReadDescriptor&) = delete;
    ReadDescriptor& operator=(const ReadDescriptor&) = delete;
    // Everything has been read by then; a failing close loses nothing.
    ~ReadDescriptor() { ::close(fd_); }

private:
    int fd_;
};

bool readLinkText(const std::string& link, const struct stat& info, std::string& text, int& error)
{
    std::size_t size =
        info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : kFirstLinkBufferSize;
    for (;;) {
        text.resize(size);
        const ssize_t got = ::readlink(link.c_str(), text.data(), text.size());
        if (got < 0) {
            error = errno;
            return false;
        }
        // A text that fills the buffer may have been cut: only a shorter one
        // is known to be whole.
        if (static_cast<std::size_t>(got) < size) {
            text.resize(static_cast<std::size_t>(got));
            return true;
        }
        size *= 2;
    }
}

// Follows `path` through symbolic links to the file they name, which need
// not exist yet. Anything that is not a link ends the walk: whatever is wrong
// with that path is reported by the step that uses it.
bool resolveLinks(const std::string& path, std::string& target, int& error)
{
    std::string current = path;
    for (int hop = 0;; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            target = std::move(current);
            return true;
        }
        if (hop == kMaxLinkHops) {
            error = ELOOP;
            return false;
        }
        std::string text;
        if (!readLinkText(current, info, text, error)) {
            return false;
        }
        // A relative link is relative to the folder that holds the link.
        current = !text.empty() && text.front() == '/' ? std::move(text) : folderPrefix(current) + text;
    }
}

// The first kTempStemLimit bytes of `name`, not ending inside a UTF-8
// character so that file managers can still show the temporary name.
std::string tempStem(const std::string& name)
{
    std::size_t cut = std::min(name.size(), kTempStemLimit);
    while (cut > 0 && cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0U) == 0x80U) {
        --cut;
    }
    return name.substr(0, cut);
}

std::string randomLetters()
{
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kTempRandomAlphabet.size() - 1);
    std::string part(kTempRandomLength, ' ');
    for (char& c : part) {
        c = kTempRandomAlphabet[pick(generator)];
    }
    return part;
}

// The temporary file of one save. Unless it is kept, it is closed and removed
// when the save ends, whichever way the save ends.
class TemporaryFile {
public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        if (!path_.empty()) {
            ::unlink(path_.c_str());
        }
    }

    // Creates a file of a new name beside the target. It is hidden, and named
    // after the target, so that whoever sees one left by a crash knows what
    // it was.
    bool create(const std::string& prefix, const std::string& name, mode_t mode)
    {
        const std::string stem = prefix + "." + tempStem(name) + "-";
        for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
            std::string candidate = stem + randomLetters() + ".tmp";
            fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd_ >= 0) {
                path_ = std::move(candidate);
                return true;
            }
            if (errno != EEXIST) {
                return false;
            }
        }
        errno = EEXIST;
        return false;
    }

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

    int close()
    {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

    // The file has been renamed onto the target: it is no longer ours to remove.
    void keep() { path_.clear(); }

private:
    int fd_ = -1;
    std::string path_;
};

WriteResult failure(std::string error)
{
    return WriteResult{false, std::move(error)};
}

}  // namespace

ReadResult readProgramFile(const std::string& path)
{
    ReadResult result;
    if (holdsZeroByte(path)) {
        return result;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return result;
    }
    const ReadDescriptor closer(fd);
    // Reading up to one byte past the limit tells an oversized file from a
    // full one without trusting a size that pipes and /proc files lack. A
    // folder opens, and its first read fails like any other read error.
    std::string bytes(kRefusedProgramFileSize, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return result;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    if (got >= kRefusedProgramFileSize) {
        result.status = ReadStatus::TooLarge;
        return result;
    }
    bytes.resize(got);
    // A zero byte ends the text, as it ends the editor's terminated string.
    bytes.resize(std::min(bytes.size(), bytes.find('\0')));
    result.status = ReadStatus::Ok;
    result.bytes = std::move(bytes);
    return result;
}

WriteResult writeProgramFile(const std::string& path, std::string_view bytes)
{
    return writeProgramFile(path, bytes, SaveSystemCalls{});
}

WriteResult writeProgramFile(const std::string& path, std::string_view bytes, const SaveSystemCalls& calls)
{
    if (holdsZeroByte(path)) {
        return failure("the file name holds a zero byte");
    }
    std::string target;
    int linkError = 0;
    if (!resolveLinks(path, target, linkError)) {
        return failure("cannot follow the link " + path + ": " + reason(linkError));
    }
    const std::string prefix = folderPrefix(target);
    const std::string name = target.substr(prefix.size());
    if (name.empty()) {
        return failure(target + " names a folder, not a file");
    }

    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing) {
        // Renaming over a device or a pipe would put a plain file in its place.
        if (!S_ISREG(old.st_mode)) {
            return failure(target + " is not a regular file");
        }
        // The folder's permissions would let the rename through; the file's
        // are what the user set to keep it as it is. A file without any write
        // bit is read-only even for the superuser, as editors treat it.
        if ((old.st_mode & kAnyWriteBit) == 0 || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
            return failure(target + " is read-only");
        }
    } else if (errno != ENOENT) {
        return failure("cannot save " + target + ": " + reason(errno));
    }

    TemporaryFile temp;
    if (!temp.create(prefix, name, replacing ? kReplacementStartMode : kNewFileMode)) {
        return failure("cannot create a temporary file in " + folderForMessages(prefix) + ": " + reason(errno));
    }
    if (replacing) {
        // Only the superuser may give a file away, but a member of the old
        // file's group may keep that group; a user who can do neither owns
        // the new file, as with any editor's save.
        if (::fchown(temp.fd(), old.st_uid, old.st_gid) != 0 &&
            ::fchown(temp.fd(), static_cast<uid_t>(-1), old.st_gid) != 0) {
            // Keeping the owner is a courtesy; the save goes on without it.
        }
        // After the change of owner, which clears set-id bits.
        if (::fchmod(temp.fd(), old.st_mode & kPermissionBits) != 0) {
            return failure("cannot keep the permissions of " + target + ": " + reason(errno));
        }
    }

    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = calls.write ? calls.write(temp.fd(), data, left) : ::write(temp.fd(), data, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return failure("cannot write " + target + ": " + reason(errno));
        }
        // A write that takes nothing would take nothing again.
        if (n == 0) {
            return failure("cannot write " + target + ": " + reason(ENOSPC));
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    int synced = 0;
    do {
        synced = calls.fsync ? calls.fsync(temp.fd()) : ::fsync(temp.fd());
    } while (synced != 0 && errno == EINTR);
    if (synced != 0) {
        return failure("cannot write " + target + ": " + reason(errno));
    }
    // Some file systems report a failed write-back only at close.
    if (temp.close() != 0) {
        return failure("cannot write " + target + ": " + reason(errno));
    }
    if (::rename(temp.path().c_str(), target.c_str()) != 0) {
        return failure("cannot replace " + target + ": " + reason(errno));
    }
    temp.keep();

    // Syncing the folder makes the rename itself survive a crash. The new
    // file is already in place, so a failure here cannot be undone and is
    // not reported: the save as the user sees it has succeeded.
    const int folder = ::open(prefix.empty() ? "." : prefix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return WriteResult{true, {}};
}

}  // namespace tavlo::platform
