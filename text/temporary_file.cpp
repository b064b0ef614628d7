#include "temporary_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <memory>
#include <random>
#include <string_view>

namespace tavlo::text {
namespace {

// Names tried for a temporary file before the save gives up.
constexpr int kTempNameAttempts = 100;
// Bytes of the target's name that the temporary name repeats; with its dot,
// dash, random letters and ".tmp" it stays inside the 255 bytes of a file name.
constexpr std::size_t kTempStemLimit = 200;
constexpr std::size_t kTempRandomLength = 8;
constexpr std::string_view kTempRandomAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kTempSuffix = ".tmp";

// The first kTempStemLimit bytes of `name`, not ending inside a UTF-8
// character so that file managers can still show the temporary name.
std::string tempStem(const std::string& name)
{
    std::size_t cut = std::min(name.size(), kTempStemLimit);
    while (cut > 0 && cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0U) == 0x80U) {
        --cut;
    }
    return "." + name.substr(0, cut) + "-";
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

std::string candidateName(const std::string& folder, const std::string& stem)
{
    return folder + stem + randomLetters() + std::string(kTempSuffix);
}

bool isTemporaryName(std::string_view entry, std::string_view stem)
{
    if (entry.size() != stem.size() + kTempRandomLength + kTempSuffix.size() || !entry.starts_with(stem) ||
        !entry.ends_with(kTempSuffix)) {
        return false;
    }
    const std::string_view letters = entry.substr(stem.size(), kTempRandomLength);
    return letters.find_first_not_of(kTempRandomAlphabet) == std::string_view::npos;
}

// Errors that say the file system, or the kernel, has no unnamed files, as
// open(2) lists them for O_TMPFILE.
bool meansNoUnnamedFiles(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

int openFile(const SaveSystemCalls& calls, const char* path, int flags, mode_t mode)
{
    return calls.open ? calls.open(path, flags, mode) : ::open(path, flags, mode);
}

// A running save holds its temporary file locked; the kernel drops the lock
// when the process ends, however it ends. False only when another process
// holds the lock: a file system without locks leaves the file unlocked,
// and then no save ever takes it for stale.
bool lockForThisSave(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK; }

bool lockStale(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }

void removeIfStale(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) {
        // A temporary file has the old file's bits, which may not let its
        // owner read it; any descriptor takes the lock.
        fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    }
    if (fd < 0) {
        return;
    }
    struct stat opened {};
    struct stat named {};
    const uid_t user = ::geteuid();
    // Locked, it can no longer be taken by a running save; it is removed only
    // if the name still leads to the file that was locked.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && (opened.st_uid == user || user == 0) &&
        lockStale(fd) && ::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino) {
        ::unlink(path.c_str());
    }
    ::close(fd);
}

}  // namespace

// The name goes first, while the lock still shows the file is in use.
TemporaryFile::~TemporaryFile()
{
    if (!path_.empty()) {
        ::unlink(path_.c_str());
    }
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (lockHolder_ >= 0) {
        ::close(lockHolder_);
    }
}

int TemporaryFile::create(const std::string& prefix, const std::string& name, mode_t mode, bool allowUnnamed,
                          const SaveSystemCalls& calls)
{
    folder_ = prefix;
    stem_ = tempStem(name);
    if (allowUnnamed) {
        const std::string folder = prefix.empty() ? "." : prefix;
        fd_ = openFile(calls, folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd_ >= 0) {
            unnamed_ = true;
            // Locked before it has a name, so that no other save ever sees
            // it unlocked; nobody else can hold a lock on it yet.
            lockForThisSave(fd_);
            return 0;
        }
        if (!meansNoUnnamedFiles(errno)) {
            return errno;
        }
    }
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
        std::string candidate = candidateName(folder_, stem_);
        fd_ = openFile(calls, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd_ < 0) {
            if (errno != EEXIST) {
                return errno;
            }
            continue;
        }
        path_ = std::move(candidate);
        // Another save may be removing it as stale in the moment between its
        // creation and the lock; then it is no longer linked and another
        // name is tried.
        struct stat info {};
        if (lockForThisSave(fd_) && ::fstat(fd_, &info) == 0 && info.st_nlink > 0) {
            return 0;
        }
        ::close(fd_);
        fd_ = -1;
        path_.clear();
    }
    return EEXIST;
}

int TemporaryFile::giveName()
{
    if (!unnamed_ || !path_.empty()) {
        return 0;
    }
    // Linking a descriptor by its own name needs a privilege on most
    // kernels; its entry under /proc does not.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
        std::string candidate = candidateName(folder_, stem_);
        int linked = ::linkat(fd_, "", AT_FDCWD, candidate.c_str(), AT_EMPTY_PATH);
        if (linked != 0 && errno != EEXIST) {
            linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW);
        }
        if (linked == 0) {
            path_ = std::move(candidate);
            return 0;
        }
        if (errno != EEXIST) {
            return errno;
        }
    }
    return EEXIST;
}

int TemporaryFile::close()
{
    // The duplicate shares the open file, and so its lock, which goes only
    // with the last descriptor of it.
    lockHolder_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
}

void removeStaleTemporaries(const std::string& prefix, const std::string& name)
{
    const std::string stem = tempStem(name);
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(prefix.empty() ? "." : prefix.c_str()), &::closedir);
    if (!folder) {
        return;
    }
    while (const dirent* entry = ::readdir(folder.get())) {
        if (isTemporaryName(entry->d_name, stem)) {
            removeIfStale(prefix + entry->d_name);
        }
    }
}

}  // namespace tavlo::text
