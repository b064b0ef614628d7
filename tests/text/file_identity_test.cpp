// A save keeps what the file is: its folder, its other names, its owner and
// group, its ACLs and extended attributes, as an ordinary user saves it.
//
// As root the saves run in a child that has dropped to a made-up learner
// (and the files and folders belong to made-up users and groups, which
// needs no accounts); otherwise they run as the test's own user, and the
// cases that need a second user are skipped.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <set>
#include <string>

#include "child_process.h"
#include "file_fixture.h"
#include "program_file.h"

namespace tavlo::text {
namespace {

using namespace fixture;

constexpr uid_t kLearner = 4321;
constexpr uid_t kTeacher = 4330;
constexpr gid_t kLearnerGroup = 4321;
constexpr gid_t kClassGroup = 4340;
constexpr auto kSaveBound = std::chrono::seconds(30);

// The kernel's form of a POSIX ACL attribute: a version, then entries of a
// tag, permission bits and an id, little-endian, sorted by tag and id.
constexpr std::uint32_t kAclVersion = 2;
constexpr std::uint32_t kNoId = 0xFFFFFFFFU;
enum AclTag : std::uint16_t {
    kOwner = 0x01,
    kUser = 0x02,
    kOwningGroup = 0x04,
    kGroup = 0x08,
    kMask = 0x10,
    kOthers = 0x20,
};
constexpr const char* kAccessAcl = "system.posix_acl_access";
constexpr const char* kDefaultAcl = "system.posix_acl_default";

struct AclEntry {
    AclTag tag;
    std::uint16_t permissions;
    std::uint32_t id = kNoId;
};

void appendLittleEndian(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFFU);
    }
}

std::string aclValue(std::initializer_list<AclEntry> entries)
{
    std::string value;
    appendLittleEndian(value, kAclVersion, 4);
    for (const AclEntry& e : entries) {
        appendLittleEndian(value, e.tag, 2);
        appendLittleEndian(value, e.permissions, 2);
        appendLittleEndian(value, e.id, 4);
    }
    return value;
}

// The learner and the owner may read and write; so may the teacher, by a
// named entry.
const std::string kTeacherMayWrite = aclValue(
    {{kOwner, 6}, {kUser, 6, kTeacher}, {kOwningGroup, 4}, {kMask, 6}, {kOthers, 0}});
const std::string kLearnerMayWrite = aclValue(
    {{kOwner, 6}, {kUser, 6, kLearner}, {kOwningGroup, 4}, {kMask, 6}, {kOthers, 4}});

// Every extended attribute of `path` with its value.
std::set<std::pair<std::string, std::string>> attributesOf(const std::string& path)
{
    std::set<std::pair<std::string, std::string>> all;
    std::string names(4096, '\0');
    const ssize_t size = ::llistxattr(path.c_str(), names.data(), names.size());
    EXPECT_GE(size, 0) << path;
    for (std::size_t start = 0; size > 0 && start < static_cast<std::size_t>(size);) {
        const std::string name(names.c_str() + start);
        std::string value(4096, '\0');
        const ssize_t got = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
        value.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        all.emplace(name, value);
        start += name.size() + 1;
    }
    return all;
}

struct Status {
    ino_t inode;
    nlink_t links;
    uid_t owner;
    gid_t group;
    mode_t mode;
};

Status statusOf(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return {info.st_ino, info.st_nlink, info.st_uid, info.st_gid, info.st_mode & 07777};
}

class SaveKeepsTheFile : public TempFolder {
protected:
    void SetUp() override
    {
        TempFolder::SetUp();
        // The learner must reach the test's folder.
        ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    }

    // Makes `folder` with `mode`, belonging to `owner` and `group` when the
    // test may give it away.
    void makeFolder(const std::string& folder, mode_t mode, uid_t owner = kLearner, gid_t group = kLearnerGroup)
    {
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        giveAway(folder, owner, group);
        ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
    }

    void makeFile(const std::string& file, const std::string& bytes, mode_t mode, uid_t owner = kLearner,
                  gid_t group = kLearnerGroup)
    {
        writeRaw(file, bytes);
        giveAway(file, owner, group);
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    }

    static void giveAway(const std::string& path, uid_t owner, gid_t group)
    {
        if (isRoot()) {
            ASSERT_EQ(::chown(path.c_str(), owner, group), 0) << path;
        }
    }

    // Sets an attribute, or says why this file system cannot take it.
    static bool setAttribute(const std::string& path, const char* name, const std::string& value,
                             std::string& why)
    {
        if (::setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0) {
            return true;
        }
        why = std::string("this file system does not take ") + name + ": " +
              std::generic_category().message(errno);
        return false;
    }

    // Saves as the learner: in a child that drops to the learner when root,
    // else in this process as its own user.
    static bool saveAsLearner(const std::string& file, const std::string& bytes)
    {
        const auto save = [&] {
            const WriteResult w = writeProgramFile(file, bytes);
            if (!w.ok) {
                std::fprintf(stderr, "save failed: %s\n", w.error.c_str());
            }
            return w.ok ? 0 : 1;
        };
        if (!isRoot()) {
            return save() == 0;
        }
        const Identity learner{kLearner, kLearnerGroup, {kLearnerGroup, kClassGroup}};
        const ChildOutcome outcome = runInChild(save, kSaveBound, &learner);
        EXPECT_NE(outcome.exitCode, kIdentityRefused) << "could not drop to the learner";
        return outcome.finished && outcome.exitCode == 0;
    }
};

TEST_F(SaveKeepsTheFile, WritableFileInAFolderTheUserMayNotWrite)
{
    // A class folder set up by a teacher, holding the learner's file.
    const std::string folder = path("class");
    makeFolder(folder, 0700, kTeacher, kClassGroup);
    const std::string file = folder + "/p.txt";
    makeFile(file, patternBytes(5000), 0644);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    if (!isRoot()) {
        lockFolder(folder);
    }
    const Status before = statusOf(file);

    for (const std::string& bytes : {std::string("halt\r\n"), patternBytes(9998)}) {
        ASSERT_TRUE(saveAsLearner(file, bytes));
        EXPECT_EQ(readRaw(file), bytes);
        const Status after = statusOf(file);
        EXPECT_EQ(after.inode, before.inode);
        EXPECT_EQ(after.owner, before.owner);
        EXPECT_EQ(after.mode, before.mode);
    }
    EXPECT_EQ(entriesBelow(folder), std::set<std::string>{"p.txt"});
}

TEST_F(SaveKeepsTheFile, EveryHardLinkSeesTheNewText)
{
    const std::string folder = path("mine");
    makeFolder(folder, 0755);
    const std::string file = folder + "/p.txt";
    const std::string other = folder + "/other-name.txt";
    makeFile(file, "old text, longer than the new one\n", 0640);
    ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);

    ASSERT_TRUE(saveAsLearner(file, "new\n"));
    EXPECT_EQ(readRaw(file), "new\n");
    EXPECT_EQ(readRaw(other), "new\n");
    EXPECT_EQ(statusOf(file).links, 2U);
    ASSERT_TRUE(saveAsLearner(other, patternBytes(9998)));
    EXPECT_EQ(readRaw(file), patternBytes(9998));
    EXPECT_EQ(statusOf(file).mode, 0640U);
    EXPECT_EQ(entriesBelow(folder), (std::set<std::string>{"other-name.txt", "p.txt"}));
}

TEST_F(SaveKeepsTheFile, AnotherUsersFileKeepsItsOwnerGroupAndAcl)
{
    if (!isRoot()) {
        GTEST_SKIP() << "not root: a file of another user, and a group the user belongs to, cannot be made";
    }
    // The teacher's files in the class's shared folder: the learner may
    // write them as a member of the group, or by an entry of their ACL.
    const std::string folder = path("shared");
    makeFolder(folder, 02775, kTeacher, kClassGroup);
    const std::string byGroup = folder + "/by-group.txt";
    const std::string byAcl = folder + "/by-acl.txt";
    makeFile(byGroup, "old\n", 0664, kTeacher, kClassGroup);
    makeFile(byAcl, "old\n", 0644, kTeacher, kTeacher);
    std::string why;
    const bool aclTaken = setAttribute(byAcl, kAccessAcl, kLearnerMayWrite, why);

    for (const std::string& file : {byGroup, byAcl}) {
        if (file == byAcl && !aclTaken) {
            std::printf("skipping the ACL case: %s\n", why.c_str());
            continue;
        }
        SCOPED_TRACE(file);
        const Status before = statusOf(file);
        const auto attributes = attributesOf(file);
        ASSERT_TRUE(saveAsLearner(file, "new\n"));
        EXPECT_EQ(readRaw(file), "new\n");
        const Status after = statusOf(file);
        EXPECT_EQ(after.owner, kTeacher);
        EXPECT_EQ(after.group, before.group);
        EXPECT_EQ(after.mode, before.mode);
        EXPECT_EQ(attributesOf(file), attributes);
    }
}

TEST_F(SaveKeepsTheFile, AclsAndExtendedAttributesComeAlong)
{
    const std::string folder = path("mine");
    makeFolder(folder, 0755);
    const std::string file = folder + "/p.txt";
    makeFile(file, "old\n", 0640);
    std::string why;
    if (!setAttribute(file, "user.tavlo.note", "checked by the teacher", why) ||
        !setAttribute(file, kAccessAcl, kTeacherMayWrite, why)) {
        GTEST_SKIP() << why;
    }
    // A file made before the folder got a default ACL has none of it; a
    // save must not hand it one.
    const std::string plain = folder + "/plain.txt";
    makeFile(plain, "old\n", 0640);
    if (!setAttribute(folder, kDefaultAcl, kTeacherMayWrite, why)) {
        GTEST_SKIP() << why;
    }

    for (const std::string& target : {file, plain}) {
        SCOPED_TRACE(target);
        const Status before = statusOf(target);
        const auto attributes = attributesOf(target);
        ASSERT_TRUE(saveAsLearner(target, "new\n"));
        EXPECT_EQ(readRaw(target), "new\n");
        EXPECT_EQ(attributesOf(target), attributes);
        const Status after = statusOf(target);
        EXPECT_EQ(after.mode, before.mode);
        EXPECT_EQ(after.owner, before.owner);
        // Everything could be carried over, so the file was replaced whole.
        EXPECT_NE(after.inode, before.inode);
    }
    EXPECT_EQ(entriesBelow(folder), (std::set<std::string>{"p.txt", "plain.txt"}));
}

TEST_F(SaveKeepsTheFile, FullDiskWhileWritingInPlaceKeepsTheOldText)
{
    if (!mountSmallTmpfs("small")) {
        GTEST_SKIP() << "a small tmpfs cannot be mounted here ("
                     << (isRoot() ? std::generic_category().message(errno) : std::string("not root"))
                     << "); the injected failures of the in-place route cover a full disk";
    }
    const std::string folder = path("small");
    giveAway(folder, kLearner, kLearnerGroup);
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    // Two names make the save write in place.
    const std::string file = folder + "/p.txt";
    const std::string other = folder + "/other.txt";
    makeFile(file, patternBytes(3000), 0644);
    ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
    const std::string filler = folder + "/filler";
    fillDisk(filler);
    const FileState before = stateOf(file);
    EXPECT_FALSE(saveAsLearner(file, patternBytes(9998)));
    expectUnchanged(file, before);
    EXPECT_EQ(readRaw(other), before.bytes);
    EXPECT_EQ(entriesBelow(folder), (std::set<std::string>{"filler", "other.txt", "p.txt"}));

    fs::remove(filler);
    ASSERT_TRUE(saveAsLearner(file, patternBytes(9998)));
    EXPECT_EQ(readRaw(other), patternBytes(9998));
}

// A folder that everybody may write and only owners clear, such as /tmp, in
// which another user may plant a link under the name the learner saves to,
// leading to a file of the learner's own. The save follows a link there as
// the kernel would follow it for the learner: only the learner's own link or
// the folder owner's.
TEST_F(SaveKeepsTheFile, LinksInAStickyFolderForEverybodyAreFollowedOnlyAsTheKernelWould)
{
    if (!isRoot()) {
        GTEST_SKIP() << "planting links as other users needs root";
    }
    struct Case {
        const char* what;
        mode_t folderMode;
        uid_t linkOwner;
        bool followed;
    };
    const Case cases[] = {
        {"another user's link in a sticky folder for everybody", 01777, kTeacher, false},
        {"the learner's own link there", 01777, kLearner, true},
        {"the folder owner's link there", 01777, 0, true},
        {"another user's link in a folder without the sticky bit", 0777, kTeacher, true},
        {"another user's link in a sticky folder only its owner writes", 01755, kTeacher, true},
    };
    const std::string home = path("home");
    makeFolder(home, 0755);
    const std::string dotfile = home + "/.profile";
    const std::string saved = "halt\r\n";
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string shared = path("shared-" + std::to_string(n++));
        makeFolder(shared, c.folderMode, 0, 0);
        const std::string link = shared + "/p.txt";
        ASSERT_EQ(::symlink(dotfile.c_str(), link.c_str()), 0);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        makeFile(dotfile, "export PATH\n", 0644);

        EXPECT_EQ(saveAsLearner(link, saved), c.followed);
        EXPECT_EQ(readRaw(dotfile), c.followed ? saved : "export PATH\n");
        EXPECT_TRUE(fs::is_symlink(link));
    }
}

struct InPlaceFault {
    const char* what;
    int fallocateError;  // 0 when the reservation succeeds
    int failingWrite;    // 1 for the first write; 0 when every write succeeds
    int fsyncError;      // 0 when fsync succeeds
};

TEST_F(SaveKeepsTheFile, FailureWhileWritingInPlacePutsTheOldTextBack)
{
    const InPlaceFault faults[] = {
        {"no space to reserve", ENOSPC, 0, 0},
        {"EIO after part of the new text is written", 0, 3, 0},
        {"fsync failing with EIO", 0, 0, EIO},
    };
    const std::string file = path("p.txt");
    const std::string other = path("other.txt");
    const std::string old = patternBytes(2500);
    writeRaw(file, old);
    ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
    const FileState before = stateOf(file);
    for (const InPlaceFault& fault : faults) {
        // Shorter and longer than the old text, so that both a cut and a
        // lengthening must be undone.
        for (const std::size_t size : {std::size_t{1000}, std::size_t{9998}}) {
            SCOPED_TRACE(std::string(fault.what) + ", " + std::to_string(size) + " bytes");
            int writes = 0;
            SaveSystemCalls calls;
            calls.fallocate = [&](int fd, int mode, off_t offset, off_t length) {
                if (fault.fallocateError != 0) {
                    return fault.fallocateError;
                }
                return ::fallocate(fd, mode, offset, length) == 0 ? 0 : errno;
            };
            calls.write = [&](int fd, const void* data, std::size_t n) -> ssize_t {
                if (++writes == fault.failingWrite) {
                    errno = EIO;
                    return -1;
                }
                return ::write(fd, data, std::min<std::size_t>(n, 400));
            };
            calls.fsync = [&](int fd) {
                if (fault.fsyncError != 0) {
                    errno = fault.fsyncError;
                    return -1;
                }
                return ::fsync(fd);
            };
            const WriteResult w = writeProgramFile(file, std::string(size, 'n'), calls);
            EXPECT_FALSE(w.ok);
            const int shown = fault.fallocateError != 0 ? fault.fallocateError : EIO;
            EXPECT_TRUE(contains(w.error, std::generic_category().message(shown))) << w.error;
            expectUnchanged(file, before);
            EXPECT_EQ(readRaw(other), old);
        }
    }
    EXPECT_EQ(entriesBelow(dir_), (std::set<std::string>{"other.txt", "p.txt"}));
}

}  // namespace
}  // namespace tavlo::text
