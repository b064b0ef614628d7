// Program files on a real file system, each test in a folder of its own.
//
// Failures a real disk seldom gives go through the save's system-call seam;
// the rest are provoked for real where the test's user can: permissions when
// not root, a read-only or full tmpfs and the immutable attribute when root.
#include "program_file.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "child_process.h"
#include "file_fixture.h"

namespace tavlo::text {
namespace {

using namespace fixture;

// The number of bytes a write of the failure seam takes at most, so that
// every save through it is made of short writes.
constexpr std::size_t kShortWrite = 100;
// Folders nested this deep, of names this long, make a path past 1024 bytes.
constexpr int kLongPathDepth = 11;
constexpr std::size_t kLongFolderName = 100;
constexpr std::size_t kLongestFileName = 255;
// A read of a file that is no file must not wait. One that waits, waits for
// ever, so any bound tells it; this one is far past what a busy machine
// needs for the few opens, and short enough that such a test fails soon.
constexpr auto kReadBound = std::chrono::seconds(30);

class ProgramFileRead : public TempFolder {};
class ProgramFileSave : public TempFolder {};
class ProgramFileSaveFailure : public TempFolder {};

TEST_F(ProgramFileRead, OnlyFilesSmallerThanTheLimitOpen)
{
    struct Case {
        const char* what;
        std::string bytes;
        ReadStatus status;
    };
    std::string oversizedWithZero = patternBytes(9999);
    oversizedWithZero[5] = '\0';
    const Case cases[] = {
        {"empty", "", ReadStatus::Ok},
        {"one byte", "x", ReadStatus::Ok},
        {"the largest that opens", patternBytes(9998), ReadStatus::Ok},
        {"one byte too many", patternBytes(9999), ReadStatus::TooLarge},
        {"two bytes too many", patternBytes(10000), ReadStatus::TooLarge},
        {"far too large", patternBytes(300000), ReadStatus::TooLarge},
        // The limit is on the file: an early zero byte does not make it fit.
        {"too large with a zero byte early", oversizedWithZero, ReadStatus::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = path("p.txt");
        writeRaw(file, c.bytes);
        const ReadResult r = readProgramFile(file);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.bytes, c.status == ReadStatus::Ok ? c.bytes : std::string());
    }
}

TEST_F(ProgramFileRead, ZeroByteEndsTheText)
{
    struct Case {
        std::string bytes;
        std::string text;
    };
    using namespace std::string_literals;
    const Case cases[] = {
        {"ab\0cd"s, "ab"},
        {"\0loda 0001\n"s, ""},
        {"halt\r\n\0\0"s, "halt\r\n"},
        {patternBytes(9997) + "\0"s, patternBytes(9997)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes.substr(0, 20)));
        const std::string file = path("p.txt");
        writeRaw(file, c.bytes);
        const ReadResult r = readProgramFile(file);
        EXPECT_EQ(r.status, ReadStatus::Ok);
        EXPECT_EQ(r.bytes, c.text);
    }
}

TEST_F(ProgramFileRead, WhatCannotBeOpenedIsCannotOpen)
{
    writeRaw(path("file.txt"), "halt\n");
    ASSERT_EQ(::mkdir(path("folder").c_str(), 0700), 0);
    using namespace std::string_literals;
    const std::string cases[] = {
        path("missing.txt"),
        path("folder"),
        path("file.txt/p.txt"),
        "",
        // Cut at its zero byte this would name file.txt, which exists.
        path("file.txt") + "\0.bak"s,
    };
    for (const std::string& p : cases) {
        SCOPED_TRACE(::testing::PrintToString(p));
        const ReadResult r = readProgramFile(p);
        EXPECT_EQ(r.status, ReadStatus::CannotOpen);
        EXPECT_EQ(r.bytes, "");
    }
}

TEST_F(ProgramFileRead, UnreadableFileIsCannotOpen)
{
    if (isRoot()) {
        GTEST_SKIP() << "running as root, which reads files of any permissions";
    }
    const std::string file = path("p.txt");
    writeRaw(file, "halt\n");
    ASSERT_EQ(::chmod(file.c_str(), 0200), 0);
    EXPECT_EQ(readProgramFile(file).status, ReadStatus::CannotOpen);
}

TEST_F(ProgramFileRead, ReadFailingAfterOpenIsCannotOpen)
{
    // This process's memory file opens, and its first read, at the unmapped
    // address 0, fails with EIO.
    const std::string memory = "/proc/self/mem";
    if (::access(memory.c_str(), R_OK) != 0) {
        GTEST_SKIP() << memory << " is not readable here, so no read can be made to fail after opening";
    }
    const ReadResult r = readProgramFile(memory);
    EXPECT_EQ(r.status, ReadStatus::CannotOpen);
    EXPECT_EQ(r.bytes, "");
}

TEST_F(ProgramFileRead, PipesSocketsAndDevicesAreRefusedWithoutWaiting)
{
    // A pipe nobody writes, one whose writer never writes, a socket and two
    // devices: opening or reading any of them as before would wait for ever
    // or hand over bytes that are no file.
    const std::string lonelyPipe = path("no-writer");
    const std::string silentPipe = path("silent-writer");
    ASSERT_EQ(::mkfifo(lonelyPipe.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(silentPipe.c_str(), 0600), 0);
    // Opened for reading and writing, the pipe has a writer at once.
    const int writer = ::open(silentPipe.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const std::string socketPath = path("socket");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const std::vector<std::string> paths{lonelyPipe, silentPipe, socketPath, "/dev/zero", "/dev/null"};

    const ChildOutcome outcome = runInChild(
        [&] {
            int refused = 0;
            for (const std::string& p : paths) {
                // Each for what it is, the socket too, which cannot be opened
                // at all ("No such device or address").
                const ReadResult r = readProgramFile(p);
                refused += r.status == ReadStatus::CannotOpen && r.bytes.empty() && r.fault == FileFault::NotAFile &&
                                   r.error == p + " is not a regular file"
                               ? 1
                               : 0;
            }
            return refused;
        },
        kReadBound);
    ::close(writer);
    ::close(listener);
    ASSERT_TRUE(outcome.finished) << "a read still waited after " << kReadBound.count() << " s";
    EXPECT_EQ(outcome.exitCode, static_cast<int>(paths.size())) << "not every one was refused as no regular file";
}

TEST_F(ProgramFileRead, FailuresSayWhatAndWhy)
{
    ASSERT_EQ(::mkdir(path("folder").c_str(), 0700), 0);
    writeRaw(path("big.txt"), patternBytes(9999));
    const struct {
        std::string path;
        ReadStatus status;
        std::string error;
    } cases[] = {
        {path("missing\nname"), ReadStatus::CannotOpen,
         "cannot open " + dir_ + "/missing\\nname: " + std::generic_category().message(ENOENT)},
        {path("zero") + std::string(1, '\0') + "byte", ReadStatus::CannotOpen,
         "the file name " + dir_ + "/zero\\x00byte holds a zero byte"},
        {path("folder"), ReadStatus::CannotOpen, dir_ + "/folder is not a regular file"},
        {path("big.txt"), ReadStatus::TooLarge,
         dir_ + "/big.txt is too large: files of 9999 bytes or more cannot be opened"},
    };
    for (const auto& c : cases) {
        const ReadResult r = readProgramFile(c.path);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.error, c.error);
    }
}

TEST_F(ProgramFileSave, BytesComeBackAsTheyAre)
{
    std::string everyNonZeroByte;
    for (int b = 1; b < 256; ++b) {
        everyNonZeroByte += static_cast<char>(b);
    }
    const std::string cases[] = {
        "loda 0004\nstra 0004\nhalt\n",
        "loda 0004\r\nstra 0004\nput a\rhalt\r\n\n\r\n5",
        // "プログラム" in code page 932, then bytes no character starts with.
        "\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80\r\n\x80\xA0\xFD\xFE\xFF\r\n",
        everyNonZeroByte,
        patternBytes(9998),
        "",
    };
    // Longer than every case, so that a save that does not shorten the file
    // leaves a tail behind.
    const std::string longerOldFile(12000, 'x');
    int n = 0;
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(::testing::PrintToString(bytes.substr(0, 24)));
        const std::string original = path("original-" + std::to_string(n));
        const std::string copy = path("copy-" + std::to_string(n));
        ++n;
        writeRaw(original, bytes);
        const ReadResult r = readProgramFile(original);
        ASSERT_EQ(r.status, ReadStatus::Ok);
        EXPECT_EQ(r.bytes, bytes);

        const WriteResult created = writeProgramFile(copy, r.bytes);
        EXPECT_TRUE(created.ok) << created.error;
        EXPECT_EQ(readRaw(copy), bytes);

        writeRaw(original, longerOldFile);
        const WriteResult replaced = writeProgramFile(original, r.bytes);
        EXPECT_TRUE(replaced.ok) << replaced.error;
        EXPECT_EQ(readRaw(original), bytes);
        EXPECT_EQ(readProgramFile(original).bytes, bytes);
    }
    std::set<std::string> expected;
    for (int i = 0; i < n; ++i) {
        expected.insert("original-" + std::to_string(i));
        expected.insert("copy-" + std::to_string(i));
    }
    EXPECT_EQ(entriesBelow(dir_), expected) << "a temporary file was left behind";
}

TEST_F(ProgramFileSave, BareNameSavesInTheCurrentFolder)
{
    const fs::path before = fs::current_path();
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
    const WriteResult w = writeProgramFile("p.txt", "halt\n");
    const ReadResult r = readProgramFile("p.txt");
    ASSERT_EQ(::chdir(before.c_str()), 0);
    EXPECT_TRUE(w.ok) << w.error;
    EXPECT_EQ(r.bytes, "halt\n");
    EXPECT_EQ(entriesBelow(dir_), std::set<std::string>{"p.txt"});
}

TEST_F(ProgramFileSave, NewFileGetsTheModeTheUmaskLeaves)
{
    struct Case {
        mode_t umask;
        mode_t mode;
    };
    for (const Case c : {Case{022, 0644}, Case{077, 0600}, Case{002, 0664}, Case{027, 0640}}) {
        SCOPED_TRACE(::testing::Message() << "umask 0" << std::oct << c.umask);
        const std::string file = path("new-" + std::to_string(c.umask));
        {
            const UmaskScope mask(c.umask);
            const WriteResult w = writeProgramFile(file, "halt\n");
            ASSERT_TRUE(w.ok) << w.error;
        }
        EXPECT_EQ(modeOf(file), c.mode);
    }
}

TEST_F(ProgramFileSave, ReplacedFileKeepsItsPermissionBits)
{
    // A umask unlike every old mode, so that a save that takes its mode from
    // the umask shows.
    const UmaskScope mask(077);
    for (const mode_t mode : {mode_t{0640}, mode_t{0600}, mode_t{0664}, mode_t{0755}, mode_t{0604}}) {
        SCOPED_TRACE(::testing::Message() << "mode 0" << std::oct << mode);
        const std::string file = path("old-" + std::to_string(mode));
        writeRaw(file, "old\n");
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        const WriteResult w = writeProgramFile(file, "new\n");
        ASSERT_TRUE(w.ok) << w.error;
        EXPECT_EQ(modeOf(file), mode);
        EXPECT_EQ(readRaw(file), "new\n");
    }
}

TEST_F(ProgramFileSave, ReplacedFileKeepsItsOwner)
{
    if (!isRoot()) {
        GTEST_SKIP() << "not root: only the superuser can make a file that belongs to somebody else";
    }
    constexpr uid_t kOtherUser = 4321;
    constexpr gid_t kOtherGroup = 4322;
    const std::string file = path("p.txt");
    writeRaw(file, "old\n");
    ASSERT_EQ(::chown(file.c_str(), kOtherUser, kOtherGroup), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
    const WriteResult w = writeProgramFile(file, "new\n");
    ASSERT_TRUE(w.ok) << w.error;
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kOtherUser);
    EXPECT_EQ(info.st_gid, kOtherGroup);
    EXPECT_EQ(info.st_mode & 07777, 0664U);
}

TEST_F(ProgramFileSave, SaveThroughLinkUpdatesTheLinkedFile)
{
    struct Link {
        std::string name;
        std::string text;
    };
    struct Case {
        const char* what;
        std::vector<Link> links;  // the first is the one saved to
        std::string target;
        bool targetExists;
    };
    const std::string other = path("other");
    ASSERT_EQ(::mkdir(other.c_str(), 0700), 0);
    const Case cases[] = {
        {"relative link in the same folder", {{"rel", "real-rel.txt"}}, "real-rel.txt", true},
        {"absolute link to another folder", {{"abs", other + "/real-abs.txt"}}, "other/real-abs.txt", true},
        {"relative link to another folder", {{"up", "other/real-up.txt"}}, "other/real-up.txt", true},
        {"chain of links", {{"first", "second"}, {"second", "other/real-chain.txt"}}, "other/real-chain.txt", true},
        {"dangling link", {{"dangling", "other/not-yet.txt"}}, "other/not-yet.txt", false},
    };
    std::set<std::string> expected{"other"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = path(c.target);
        expected.insert(c.target);
        if (c.targetExists) {
            writeRaw(target, "old\n");
            ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
        }
        for (const Link& link : c.links) {
            ASSERT_EQ(::symlink(link.text.c_str(), path(link.name).c_str()), 0);
            expected.insert(link.name);
        }
        // The seam sees the temporary file open; where it lives shows that
        // the file is written beside the target, on the target's file system.
        std::string tempFolder;
        SaveSystemCalls calls;
        calls.write = [&](int fd, const void* data, std::size_t size) {
            tempFolder = fs::read_symlink("/proc/self/fd/" + std::to_string(fd)).parent_path().string();
            return ::write(fd, data, size);
        };
        const WriteResult w = writeProgramFile(path(c.links.front().name), "new\r\n", calls);
        ASSERT_TRUE(w.ok) << w.error;

        EXPECT_EQ(readRaw(target), "new\r\n");
        if (c.targetExists) {
            EXPECT_EQ(modeOf(target), 0640U);
        }
        EXPECT_EQ(tempFolder, fs::canonical(fs::path(target).parent_path()).string());
        for (const Link& link : c.links) {
            EXPECT_TRUE(fs::is_symlink(path(link.name))) << link.name;
            EXPECT_EQ(fs::read_symlink(path(link.name)).string(), link.text);
        }
    }
    EXPECT_EQ(entriesBelow(dir_), expected);
}

TEST_F(ProgramFileSave, LongPathsAndLongNamesWork)
{
    std::string folder = dir_;
    for (int depth = 0; depth < kLongPathDepth; ++depth) {
        folder += "/" + std::string(kLongFolderName, static_cast<char>('a' + depth));
    }
    fs::create_directories(folder);
    // A 255-byte name in ASCII, and one in three-byte characters, which the
    // temporary name must not cut inside a character.
    std::string katakana;
    while (katakana.size() + 3 <= kLongestFileName) {
        katakana += "\xE3\x83\x97";
    }
    for (const std::string& name : {std::string(kLongestFileName - 4, 'n') + ".txt", katakana}) {
        const std::string file = folder + "/" + name;
        ASSERT_GT(file.size(), 1024U);
        ASSERT_TRUE(writeProgramFile(file, "first\n").ok);
        const WriteResult w = writeProgramFile(file, patternBytes(9998));
        EXPECT_TRUE(w.ok) << w.error;
        const ReadResult r = readProgramFile(file);
        EXPECT_EQ(r.status, ReadStatus::Ok);
        EXPECT_EQ(r.bytes, patternBytes(9998));
        fs::remove(file);
    }
    EXPECT_TRUE(fs::is_empty(folder)) << "a temporary file was left behind";
}

TEST_F(ProgramFileSaveFailure, UnreachablePlacesFailAndCreateNothing)
{
    writeRaw(path("file.txt"), "halt\n");
    ASSERT_EQ(::mkdir(path("folder").c_str(), 0700), 0);
    ASSERT_EQ(::symlink("loop-b", path("loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", path("loop-b").c_str()), 0);
    const std::set<std::string> before = entriesBelow(dir_);
    // Not even root can create files in /proc.
    const std::string inProc = "/proc/tavlo-files-test.txt";
    const std::string cases[] = {
        path("missing/p.txt"),
        path("file.txt/p.txt"),
        path("folder/"),
        path("loop-a"),
        inProc,
    };
    for (const std::string& p : cases) {
        SCOPED_TRACE(p);
        const WriteResult w = writeProgramFile(p, "halt\n");
        EXPECT_FALSE(w.ok);
        EXPECT_NE(w.error, "");
    }
    EXPECT_EQ(entriesBelow(dir_), before);
    EXPECT_FALSE(fs::exists(inProc));
    EXPECT_EQ(readRaw(path("file.txt")), "halt\n");
}

TEST_F(ProgramFileSaveFailure, FolderThatCannotBeWrittenTakesNoNewFile)
{
    // A file already in such a folder is written in place, unless the whole
    // file system is read-only; the cases of a save that keeps the file
    // show the first.
    std::string folder;
    bool readOnlySystem = false;
    if (!isRoot()) {
        folder = path("locked");
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        writeRaw(folder + "/p.txt", "old\n");
        lockFolder(folder);
    } else if (mountSmallTmpfs("locked")) {
        // Root ignores folder permissions but not a read-only file system.
        folder = path("locked");
        writeRaw(folder + "/p.txt", "old\n");
        ASSERT_EQ(::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
        readOnlySystem = true;
    } else {
        GTEST_SKIP() << "running as root, which writes into read-only folders, and mounting a read-only "
                        "tmpfs failed: "
                     << std::generic_category().message(errno);
    }
    const std::string file = folder + "/p.txt";
    const FileState before = stateOf(file);
    std::vector<std::string> refused{folder + "/new.txt"};
    if (readOnlySystem) {
        refused.push_back(file);
    }
    for (const std::string& p : refused) {
        SCOPED_TRACE(p);
        const WriteResult w = writeProgramFile(p, "new\n");
        EXPECT_FALSE(w.ok);
        EXPECT_NE(w.error, "");
    }
    expectUnchanged(file, before);
    EXPECT_EQ(entriesBelow(folder), std::set<std::string>{"p.txt"});
}

TEST_F(ProgramFileSaveFailure, ReadOnlyFileIsRefused)
{
    // A file without write bits is refused even by root, who could write it.
    for (const mode_t mode : {mode_t{0444}, mode_t{0400}, mode_t{0555}, mode_t{0}}) {
        SCOPED_TRACE(::testing::Message() << "mode 0" << std::oct << mode);
        const std::string file = path("p-" + std::to_string(mode));
        writeRaw(file, "old\n");
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        const FileState before = stateOf(file);
        const WriteResult w = writeProgramFile(file, "new\n");
        EXPECT_FALSE(w.ok);
        EXPECT_TRUE(contains(w.error, "read-only")) << w.error;
        expectUnchanged(file, before);
    }
    EXPECT_EQ(entriesBelow(dir_).size(), 4U) << "a temporary file was left behind";
}

TEST_F(ProgramFileSaveFailure, FileTheUserCannotWriteIsRefused)
{
    // Write bits for others do not make a file writable for its owner.
    const std::string file = path("p.txt");
    writeRaw(file, "old\n");
    if (isRoot()) {
        // The immutable attribute binds root as permission bits do not.
        if (!makeImmutable(file)) {
            GTEST_SKIP() << "running as root, and this file system does not take the immutable attribute";
        }
    } else {
        ASSERT_EQ(::chmod(file.c_str(), 0466), 0);
    }
    const FileState before = stateOf(file);
    const WriteResult w = writeProgramFile(file, "new\n");
    EXPECT_FALSE(w.ok);
    EXPECT_TRUE(contains(w.error, "read-only")) << w.error;
    expectUnchanged(file, before);
    EXPECT_EQ(entriesBelow(dir_), std::set<std::string>{"p.txt"});
}

TEST_F(ProgramFileSaveFailure, OnlyRegularFilesAreReplaced)
{
    ASSERT_EQ(::mkdir(path("folder").c_str(), 0700), 0);
    writeRaw(path("folder/inside.txt"), "kept\n");
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    for (const char* name : {"folder", "pipe"}) {
        SCOPED_TRACE(name);
        const WriteResult w = writeProgramFile(path(name), "new\n");
        EXPECT_FALSE(w.ok);
        EXPECT_NE(w.error, "");
    }
    EXPECT_TRUE(fs::is_directory(path("folder")));
    EXPECT_EQ(readRaw(path("folder/inside.txt")), "kept\n");
    EXPECT_TRUE(fs::is_fifo(path("pipe")));
    EXPECT_EQ(entriesBelow(dir_), (std::set<std::string>{"folder", "folder/inside.txt", "pipe"}));
}

TEST_F(ProgramFileSaveFailure, FullDiskKeepsTheOldFile)
{
    if (!mountSmallTmpfs("small")) {
        GTEST_SKIP() << "a small tmpfs cannot be mounted here ("
                     << (isRoot() ? std::generic_category().message(errno) : std::string("not root"))
                     << "); the injected ENOSPC test covers a full disk";
    }
    const std::string folder = path("small");
    const std::string file = folder + "/p.txt";
    const std::string filler = folder + "/filler";
    writeRaw(file, patternBytes(3000));
    fillDisk(filler);
    const FileState before = stateOf(file);
    const WriteResult w = writeProgramFile(file, patternBytes(9998));
    EXPECT_FALSE(w.ok);
    EXPECT_TRUE(contains(w.error, std::generic_category().message(ENOSPC))) << w.error;
    expectUnchanged(file, before);
    EXPECT_EQ(entriesBelow(folder), (std::set<std::string>{"filler", "p.txt"}));

    // With room again, the same save goes through.
    fs::remove(filler);
    const WriteResult again = writeProgramFile(file, patternBytes(9998));
    EXPECT_TRUE(again.ok) << again.error;
    EXPECT_EQ(readRaw(file), patternBytes(9998));
}

struct InjectedFault {
    const char* what;
    int failingWrite;  // 1 for the first write; 0 when every write succeeds
    int writeError;    // the failing write's errno; 0 makes it take nothing
    int fsyncError;    // 0 when fsync succeeds
};

// Calls that write at most kShortWrite bytes at a time and fail as `fault`
// says. `writes` counts the writes made.
SaveSystemCalls faultyCalls(const InjectedFault& fault, int& writes)
{
    SaveSystemCalls calls;
    calls.write = [&fault, &writes](int fd, const void* data, std::size_t size) -> ssize_t {
        if (++writes == fault.failingWrite) {
            errno = fault.writeError;
            return fault.writeError != 0 ? -1 : 0;
        }
        return ::write(fd, data, std::min(size, kShortWrite));
    };
    calls.fsync = [&fault](int fd) {
        if (fault.fsyncError != 0) {
            errno = fault.fsyncError;
            return -1;
        }
        return ::fsync(fd);
    };
    return calls;
}

TEST_F(ProgramFileSaveFailure, InjectedFailuresKeepTheOldFile)
{
    const InjectedFault faults[] = {
        {"ENOSPC on the second write", 2, ENOSPC, 0},
        {"EIO on the first write", 1, EIO, 0},
        {"EDQUOT on the last write", 10, EDQUOT, 0},
        {"a write that takes nothing", 3, 0, 0},
        {"fsync failing with EIO", 0, 0, EIO},
    };
    const std::string file = path("p.txt");
    writeRaw(file, "old\r\n");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    const FileState before = stateOf(file);
    const std::string newFile = path("new.txt");
    for (const InjectedFault& fault : faults) {
        SCOPED_TRACE(fault.what);
        for (const std::string& target : {file, newFile}) {
            SCOPED_TRACE(target);
            int writes = 0;
            const WriteResult w = writeProgramFile(target, patternBytes(1000), faultyCalls(fault, writes));
            EXPECT_FALSE(w.ok);
            EXPECT_TRUE(contains(w.error, target)) << w.error;
            const int shown = fault.fsyncError != 0 ? fault.fsyncError : fault.writeError;
            if (shown != 0) {
                EXPECT_TRUE(contains(w.error, std::generic_category().message(shown))) << w.error;
            }
            if (fault.failingWrite > 0) {
                EXPECT_EQ(writes, fault.failingWrite) << "the save went on after a failed write";
            }
        }
        expectUnchanged(file, before);
        EXPECT_EQ(entriesBelow(dir_), std::set<std::string>{"p.txt"});
    }
}

TEST_F(ProgramFileSave, InterruptedAndShortWritesStillSaveEverything)
{
    const std::string file = path("p.txt");
    writeRaw(file, "old\n");
    int writes = 0;
    int syncs = 0;
    SaveSystemCalls calls;
    // Every other write is interrupted before it takes anything, and the
    // others take at most seven bytes; the first fsync is interrupted too.
    calls.write = [&writes](int fd, const void* data, std::size_t size) -> ssize_t {
        if (++writes % 2 == 1) {
            errno = EINTR;
            return -1;
        }
        return ::write(fd, data, std::min<std::size_t>(size, 7));
    };
    calls.fsync = [&syncs](int fd) {
        if (++syncs == 1) {
            errno = EINTR;
            return -1;
        }
        return ::fsync(fd);
    };
    const std::string bytes = patternBytes(9998);
    const WriteResult w = writeProgramFile(file, bytes, calls);
    ASSERT_TRUE(w.ok) << w.error;
    EXPECT_EQ(readRaw(file), bytes);
    EXPECT_EQ(syncs, 2);
    EXPECT_EQ(entriesBelow(dir_), std::set<std::string>{"p.txt"});
}

}  // namespace
}  // namespace tavlo::text
