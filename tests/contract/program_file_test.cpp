// What the file commands rely on from the program-file reader and writer on
// every system: the size limit, the zero byte that ends the text, exact
// bytes both ways, and a failed save that leaves the old file as it was.
#include "program_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

namespace tavlo::contract {
namespace {

namespace fs = std::filesystem;
using text::ReadStatus;
using namespace std::string_literals;

// In C++20 u8string() yields char8_t, which does not convert to std::string, so the bytes are
// copied over one by one. The plain string() would use the system's narrow encoding, which need
// not be UTF-8.
std::string utf8(const fs::path& path)
{
    const std::u8string name = path.u8string();
    return {name.begin(), name.end()};
}

// Every byte value but zero, then CR LF, a bare LF and a lone CR.
std::string everyByte()
{
    std::string bytes;
    // Zero is left out because it would end the text on reading. The counter is an int, since an
    // 8-bit one could never reach 256 and stop the loop.
    for (int b = 1; b < 256; ++b) {
        bytes += static_cast<char>(b);
    }
    // 255 byte values and 11 more characters make 266 bytes, well under the size limit.
    return bytes + "\r\nline\nend\r";
}

// Gives each test a new folder of its own, so that no test meets files left by another.
class ProgramFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device random;
        const fs::path base = fs::path(::testing::TempDir());
        // create_directory returns false when the folder already exists, and then another number
        // is drawn; a real failure throws instead of looping.
        do {
            folder_ = base / ("tavlo-contract-" + std::to_string(random()));
        } while (!fs::create_directory(folder_));
    }

    void TearDown() override
    {
        std::error_code ignored;
        // Some systems refuse to delete a file without write permission, so it is given back
        // first. Most tests have no such file, and the error from that is dropped.
        fs::permissions(folder_ / "old.txt", fs::perms::owner_write, fs::perm_options::add, ignored);
        fs::remove_all(folder_, ignored);
    }

    fs::path file(const char* name) const { return folder_ / name; }
    // A path as the reader and the writer take it.
    std::string path(const char* name) const { return utf8(file(name)); }

    // Binary mode keeps CR LF and lone line breaks untranslated. The ASSERT leaves only this
    // helper on failure; the calling test goes on.
    static void writeRaw(const fs::path& at, std::string_view bytes)
    {
        std::ofstream out(at, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << utf8(at);
    }

    // A file that cannot be opened reads as an empty string.
    static std::string readRaw(const fs::path& at)
    {
        std::ifstream in(at, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

private:
    fs::path folder_;
};

TEST_F(ProgramFiles, OpenTakesFilesUnder9999BytesUpToTheirFirstZeroByte)
{
    struct Case {
        const char* what;
        std::string bytes;
        ReadStatus status;
        std::string text;
    };
    const std::string largest(9998, 'a');
    // The s suffix keeps the zero bytes inside the literals. The last case has 3 + 9996 = 9999
    // bytes: the limit counts the whole file, not the two characters before the zero.
    const Case cases[] = {
        {"empty", "", ReadStatus::Ok, ""},
        {"every byte and line break kept", everyByte(), ReadStatus::Ok, everyByte()},
        {"the largest that opens", largest, ReadStatus::Ok, largest},
        {"one byte too many", std::string(9999, 'a'), ReadStatus::TooLarge, ""},
        {"a zero byte ends the text", "ab\0cd\r\n"s, ReadStatus::Ok, "ab"},
        {"too large, whatever its zero bytes", "ab\0"s + std::string(9996, 'c'), ReadStatus::TooLarge, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeRaw(file("p.txt"), c.bytes);
        const text::ReadResult read = text::readProgramFile(path("p.txt"));
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.bytes, c.text);
        // An error text comes with each status but Ok, and never with Ok.
        EXPECT_EQ(read.error.empty(), c.status == ReadStatus::Ok);
    }
}

TEST_F(ProgramFiles, WhatCannotBeOpenedGivesNoBytes)
{
    struct Case {
        const char* what;
        std::string path;
    };
    const Case cases[] = {
        {"a missing file", path("missing.txt")},
        {"a missing folder", path("no-folder/p.txt")},
        {"a folder", path(".")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const text::ReadResult read = text::readProgramFile(c.path);
        EXPECT_EQ(read.status, ReadStatus::CannotOpen);
        EXPECT_EQ(read.bytes, "");
        EXPECT_FALSE(read.error.empty());
    }
}

TEST_F(ProgramFiles, ASaveWritesExactlyTheBytesGivenOverAnyOldContent)
{
    // "short" comes after the 9999 bytes on purpose: a save that did not cut the file would leave
    // a tail of x. That long case also shows that the writer takes a size the reader refuses.
    const std::string cases[] = {everyByte(), "\0zero\0"s, std::string(9999, 'x'), "short"};
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        const text::WriteResult written = text::writeProgramFile(path("p.txt"), bytes);
        EXPECT_TRUE(written.ok) << written.error;
        EXPECT_EQ(readRaw(file("p.txt")), bytes);
    }
}

TEST_F(ProgramFiles, AFailedSaveLeavesTheOldFileAsItWas)
{
    // Nobody may write the old file, so the save is refused, even for an
    // administrator, as editors refuse it.
    writeRaw(file("old.txt"), "old\r\ncontent");
    // The write bit goes for owner, group and others alike, so no class of user keeps it.
    fs::permissions(file("old.txt"), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const text::WriteResult refused = text::writeProgramFile(path("old.txt"), "new");
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.error.empty());
    EXPECT_EQ(readRaw(file("old.txt")), "old\r\ncontent");

    // A save does not create the folders on its path.
    const text::WriteResult nowhere = text::writeProgramFile(path("no-folder/p.txt"), "new");
    EXPECT_FALSE(nowhere.ok);
    EXPECT_FALSE(nowhere.error.empty());
}

}  // namespace
}  // namespace tavlo::contract
