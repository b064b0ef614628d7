// Reading and saving program files through the Win32 calls, with wide names.
#include "program_file.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tavlo::text {
namespace {

namespace fs = std::filesystem;

// Windows builds of std::filesystem may turn path.string() into the active code page, so the UTF-8
// form is taken and copied byte for byte into the narrow string that the calls under test accept.
std::string utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Goes past the code under test. Binary mode keeps line ends as given, and the unnamed stream
// closes at the end of the statement, so the file is complete before the next call touches it.
void writeRaw(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A file that cannot be opened gives an empty string, so comparing with a text that is not empty
// also shows that the file is there.
std::string readRaw(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class WindowsProgramFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time out of each other's folders;
        // the removal clears what an earlier process with the same id left.
        folder_ = fs::temp_directory_path() / ("tavlo-file-test-" + std::to_string(::GetCurrentProcessId()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override
    {
        // One test leaves a read-only file, which a plain delete on Windows refuses, so attributes
        // are reset before the folder goes.
        for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
            ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        fs::remove_all(folder_);
    }
    // Only the saved files themselves: no temporary file stays behind.
    std::size_t entries() const
    {
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_)) {
            ++count;
        }
        return count;
    }
    fs::path folder_;
};

TEST_F(WindowsProgramFile, NamesOutsideAsciiAndEveryByteRoundTrip)
{
    std::string bytes;
    // Starts at 1 because reading stops at a zero byte, which another test covers. The tail adds
    // mixed line ends and 0x1a, which text mode on Windows would take as the end of the file.
    for (int i = 1; i < 256; ++i) {
        bytes += static_cast<char>(i);
    }
    bytes += "\r\n\n\r\x1a end";
    const fs::path path = folder_ / u8"\u30d7\u30ed\u30b0\u30e9\u30e0 \u00e9t\u00e9.txt";
    const WriteResult saved = writeProgramFile(utf8(path), bytes);
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(readRaw(path), bytes);
    const ReadResult read = readProgramFile(utf8(path));
    ASSERT_EQ(read.status, ReadStatus::Ok) << read.error;
    EXPECT_EQ(read.bytes, bytes);

    // This save replaces a file instead of creating one. The four new bytes follow a far longer
    // text, so a remainder of the old one would show.
    const WriteResult again = writeProgramFile(utf8(path), "halt");
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(readRaw(path), "halt");
    EXPECT_EQ(entries(), 1U);
}

TEST_F(WindowsProgramFile, ReadsUpToTheLimitAndStopsAtAZeroByte)
{
    const fs::path fits = folder_ / "fits.txt";
    // The limit itself is already refused: one byte less is read whole, and exactly the limit
    // gives TooLarge with no bytes.
    writeRaw(fits, std::string(kRefusedProgramFileSize - 1, 'h'));
    EXPECT_EQ(readProgramFile(utf8(fits)).bytes.size(), kRefusedProgramFileSize - 1);

    const fs::path big = folder_ / "big.txt";
    writeRaw(big, std::string(kRefusedProgramFileSize, 'h'));
    const ReadResult refused = readProgramFile(utf8(big));
    EXPECT_EQ(refused.status, ReadStatus::TooLarge);
    EXPECT_TRUE(refused.bytes.empty());
    EXPECT_TRUE(contains(refused.error, "too large"));

    const fs::path zero = folder_ / "zero.txt";
    // The length 9 is given because a string built from the literal alone would end at its zero
    // byte.
    writeRaw(zero, std::string("halt\0rest", 9));
    EXPECT_EQ(readProgramFile(utf8(zero)).bytes, "halt");
}

TEST_F(WindowsProgramFile, WhatIsNoFileOnADiskIsNotOpened)
{
    struct Case {
        std::string path;
        std::string says;
    };
    // Every row must give CannotOpen. The byte 0xff occurs nowhere in UTF-8, and a name with a
    // zero byte inside would be cut to "a" by a call that takes zero-terminated names.
    const Case cases[] = {
        {utf8(folder_ / "missing.txt"), "No such file or directory"},
        {utf8(folder_), "is not a regular file"},
        {"NUL", "is not a regular file"},
        // A console without a console to open is refused as well.
        {"CON", "CON"},
        {utf8(folder_) + "\\bad\xff.txt", "not UTF-8"},
        {std::string("a\0b", 3), "zero byte"},
    };
    for (const Case& c : cases) {
        const ReadResult read = readProgramFile(c.path);
        EXPECT_EQ(read.status, ReadStatus::CannotOpen) << c.path;
        EXPECT_TRUE(contains(read.error, c.says)) << read.error;
        EXPECT_EQ(read.error.find('\n'), std::string::npos);
    }
}

TEST_F(WindowsProgramFile, RefusedSavesLeaveEverythingAsItWas)
{
    const fs::path readOnly = folder_ / "read-only.txt";
    writeRaw(readOnly, "old");
    ASSERT_TRUE(::SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    const WriteResult refused = writeProgramFile(utf8(readOnly), "new");
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(contains(refused.error, "read-only")) << refused.error;
    EXPECT_EQ(readRaw(readOnly), "old");

    // The three targets below can never take a file: the folder itself, the folder with a trailing
    // separator, and a name in a folder that does not exist, where creating the temporary file is
    // what fails.
    const WriteResult onFolder = writeProgramFile(utf8(folder_), "new");
    EXPECT_FALSE(onFolder.ok);
    const WriteResult trailing = writeProgramFile(utf8(folder_) + "\\", "new");
    EXPECT_TRUE(contains(trailing.error, "names a folder")) << trailing.error;
    const WriteResult nowhere = writeProgramFile(utf8(folder_ / "no-such-folder" / "p.txt"), "new");
    EXPECT_TRUE(contains(nowhere.error, "cannot create a temporary file")) << nowhere.error;
    // The one entry is the read-only file, so no refused save left a temporary file or made the
    // missing folder.
    EXPECT_EQ(entries(), 1U);
}

TEST_F(WindowsProgramFile, FailingWritesAndFlushesKeepTheOldFile)
{
    const fs::path path = folder_ / "p.txt";
    const std::string old = "loda 0001\r\nhalt\r\n";
    // An old file a killed save set aside may hold the only copy of a text;
    // a failed save removes nothing.
    const fs::path setAside = folder_ / ".p.txt-abcd1234.old";
    writeRaw(setAside, "older");
    for (const bool failFlush : {false, true}) {
        // The old text is written afresh for each round, and only one system call is replaced in
        // it; the others keep their defaults.
        writeRaw(path, old);
        SaveSystemCalls calls;
        if (failFlush) {
            calls.flush = [](void*) {
                ::SetLastError(ERROR_WRITE_FAULT);
                return false;
            };
        } else {
            // Half the bytes go through before the disk is full.
            calls.write = [](void* file, const void* data, std::uint32_t size, std::uint32_t* written) {
                // A short write returns true with a smaller count, so success alone does not mean
                // that all bytes went out. If the rest is offered again each time, the 11 bytes go
                // as 5, 3, 1 and 1, and the last single byte meets the full disk.
                DWORD n = 0;
                if (size > 1 && ::WriteFile(file, data, size / 2, &n, nullptr) != 0) {
                    *written = n;
                    return true;
                }
                ::SetLastError(ERROR_DISK_FULL);
                return false;
            };
        }
        const WriteResult result = writeProgramFile(utf8(path), "new content", calls);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(contains(result.error, "cannot write")) << result.error;
        EXPECT_EQ(readRaw(path), old);
        EXPECT_EQ(readRaw(setAside), "older");
        // The target and the file set aside, with no temporary file from the failed save.
        EXPECT_EQ(entries(), 2U);
    }
}

// Another save of the same file that ends while this one's temporary file
// waits for its rename, closed, removes what killed saves left: it must see
// that this one is no leftover, or this save fails with its text lost.
TEST_F(WindowsProgramFile, ATemporaryWaitingForItsRenameIsNoLeftoverOfAnotherSave)
{
    const fs::path path = folder_ / "p.txt";
    writeRaw(path, "old");
    WriteResult other;
    SaveSystemCalls calls;
    calls.move = [&](const wchar_t* from, const wchar_t* to, std::uint32_t flags) {
        // Runs a whole second save inside the first one's rename step. It is given no replaced
        // calls, so it does not come back into this lambda.
        other = writeProgramFile(utf8(path), "other\r\n");
        return ::MoveFileExW(from, to, flags) != 0;
    };
    const WriteResult mine = writeProgramFile(utf8(path), "mine\r\n", calls);
    ASSERT_TRUE(other.ok) << other.error;
    ASSERT_TRUE(mine.ok) << mine.error;
    // The outer rename happens after the inner save has finished, so the outer text is the one
    // that stays.
    EXPECT_EQ(readRaw(path), "mine\r\n");
    EXPECT_EQ(entries(), 1U);
}

TEST_F(WindowsProgramFile, ReplacedFileKeepsItsAttributesAndStaleTemporariesGo)
{
    const fs::path path = folder_ / "p.txt";
    writeRaw(path, "old");
    ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    // What killed saves leave, a new file and an old one set aside; a name
    // that only looks alike stays.
    writeRaw(folder_ / ".p.txt-abcd1234.tmp", "stale");
    // Both leftovers carry eight characters between the name and the ending, while "other" below
    // has five and must survive.
    writeRaw(folder_ / ".p.txt-0000zzzz.old", "older");
    writeRaw(folder_ / ".p.txt-other.tmp", "not ours");
    const WriteResult saved = writeProgramFile(utf8(path), "new");
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(readRaw(path), "new");
    EXPECT_NE(::GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0U);
    EXPECT_FALSE(fs::exists(folder_ / ".p.txt-abcd1234.tmp"));
    EXPECT_FALSE(fs::exists(folder_ / ".p.txt-0000zzzz.old"));
    EXPECT_TRUE(fs::exists(folder_ / ".p.txt-other.tmp"));
    // The target and the lookalike. Unlike the failing saves above, a successful one does remove
    // the old file set aside.
    EXPECT_EQ(entries(), 2U);
}

}  // namespace
}  // namespace tavlo::text

namespace tavlo::text {
namespace {

TEST_F(WindowsProgramFile, SaveThroughLinkUpdatesTheLinkedFile)
{
    const fs::path file = folder_ / "real.txt";
    const fs::path link = folder_ / "link.txt";
    writeRaw(file, "old");
    const auto isLink = [&link] {
        const DWORD attributes = ::GetFileAttributesW(link.c_str());
        // The invalid value has all bits set, so without the first check a missing link would pass
        // for a reparse point.
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    };
    // Creating links takes a privilege on Windows, and Wine only pretends to.
    if (::CreateSymbolicLinkW(link.c_str(), L"real.txt", 0) == 0 || !isLink()) {
        GTEST_SKIP() << "no symbolic links here";
    }
    // Renaming a temporary file over the link itself would leave the old text in real.txt and turn
    // the link into an ordinary file; the two checks at the end catch either.
    const WriteResult saved = writeProgramFile(utf8(link), "new");
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(readRaw(file), "new");
    EXPECT_TRUE(isLink());
}

}  // namespace
}  // namespace tavlo::text
