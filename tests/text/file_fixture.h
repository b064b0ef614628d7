// Real files for the tests of program files: each test in a folder of its
// own, with the helpers that write, read and compare what is in it.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "program_file.h"

namespace tavlo::text::fixture {

namespace fs = std::filesystem;

// A mounted tmpfs this small fills up with a few program files.
inline constexpr const char* kSmallTmpfsOptions = "size=64k,mode=0700";

inline bool isRoot()
{
    return ::geteuid() == 0;
}

inline std::string patternBytes(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>('a' + i % 26);
    }
    return bytes;
}

inline void writeRaw(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

inline std::string readRaw(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Refuses unnamed files, as a file system without them does, so that the
// save takes its named temporary files.
inline SaveSystemCalls withoutUnnamedFiles()
{
    SaveSystemCalls calls;
    calls.open = [](const char* path, int flags, mode_t mode) {
        if ((flags & O_TMPFILE) == O_TMPFILE) {
            errno = EOPNOTSUPP;
            return -1;
        }
        return ::open(path, flags, mode);
    };
    return calls;
}

inline mode_t modeOf(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

inline bool contains(const std::string& text, std::string_view part)
{
    return text.find(part) != std::string::npos;
}

// Every name below `folder`, relative to it, links not followed: what a
// failed save must leave exactly as it found it.
inline std::set<std::string> entriesBelow(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.insert(entry.path().lexically_relative(folder).string());
    }
    return names;
}

// What "the old file is exactly as it was" is checked against: the same
// inode, so it was not replaced, with the same bytes and permission bits.
struct FileState {
    ino_t inode = 0;
    mode_t mode = 0;
    std::string bytes;
};

inline FileState stateOf(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return {info.st_ino, info.st_mode & 07777, readRaw(path)};
}

inline void expectUnchanged(const std::string& path, const FileState& before)
{
    const FileState after = stateOf(path);
    EXPECT_EQ(after.inode, before.inode) << path << " was replaced";
    EXPECT_EQ(after.mode, before.mode) << path;
    EXPECT_EQ(after.bytes, before.bytes) << path;
}

class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : old_(::umask(mask)) {}
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;
    ~UmaskScope() { ::umask(old_); }

private:
    mode_t old_;
};

inline bool setImmutable(const std::string& path, bool on)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

class TempFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = ::testing::TempDir() + "tavlo-files-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << pattern;
        dir_ = pattern;
    }

    void TearDown() override
    {
        for (const std::string& file : immutable_) {
            setImmutable(file, false);
        }
        for (auto mount = mounts_.rbegin(); mount != mounts_.rend(); ++mount) {
            ::umount2(mount->c_str(), MNT_DETACH);
        }
        for (const std::string& folder : lockedFolders_) {
            ::chmod(folder.c_str(), 0700);
        }
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Mounts a small tmpfs on a new folder `name`; false when this user or
    // this machine cannot mount.
    bool mountSmallTmpfs(const std::string& name)
    {
        const std::string folder = path(name);
        if (!isRoot() || ::mkdir(folder.c_str(), 0700) != 0 ||
            ::mount("tavlo-test", folder.c_str(), "tmpfs", 0, kSmallTmpfsOptions) != 0) {
            return false;
        }
        mounts_.push_back(folder);
        return true;
    }

    // Fills the file system that holds `filler` to its last byte.
    static void fillDisk(const std::string& filler)
    {
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        while (::write(fd, block.data(), 1) > 0) {
        }
        ::close(fd);
    }

    void lockFolder(const std::string& folder)
    {
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        lockedFolders_.push_back(folder);
    }

    bool makeImmutable(const std::string& file)
    {
        if (!setImmutable(file, true)) {
            return false;
        }
        immutable_.push_back(file);
        return true;
    }

    std::string dir_;
    std::vector<std::string> mounts_;
    std::vector<std::string> lockedFolders_;
    std::vector<std::string> immutable_;
};

}  // namespace tavlo::text::fixture
