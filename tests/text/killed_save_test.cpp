// Saves killed at random moments, and the temporary files they leave.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "child_process.h"
#include "file_fixture.h"
#include "program_file.h"

namespace tavlo::text {
namespace {

using namespace fixture;

// Kills of each route: a few hundred in all.
constexpr int kKillsPerRoute = 150;
// A kill comes this long after the saving child starts, at most, which
// spans a handful of saves (each synced to disk).
constexpr int kLongestDelayMicroseconds = 4000;
constexpr auto kChildBound = std::chrono::seconds(10);

class KilledSave : public TempFolder {};

TEST_F(KilledSave, LeavesTheOldOrTheNewFileWholeAndAtMostOneTemporary)
{
    const std::string target = path("p.txt");
    // Of different sizes, so that a torn mixture of the two shows.
    const std::string first = patternBytes(9998);
    const std::string second = std::string(6000, 'z') + "\r\n";
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> delay(0, kLongestDelayMicroseconds);
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary files" : "named temporary files");
        const SaveSystemCalls calls = unnamed ? SaveSystemCalls{} : withoutUnnamedFiles();
        writeRaw(target, first);
        int temporariesSeen = 0;
        for (int kill = 0; kill < kKillsPerRoute; ++kill) {
            const pid_t saver = startChild([&] {
                for (int n = 0;; ++n) {
                    writeProgramFile(target, n % 2 == 0 ? second : first, calls);
                }
                return 0;
            });
            ASSERT_GT(saver, 0);
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
            ASSERT_EQ(::kill(saver, SIGKILL), 0);
            awaitChild(saver, kChildBound);

            const std::string now = readRaw(target);
            ASSERT_TRUE(now == first || now == second) << "kill " << kill << " left " << now.size() << " bytes";
            std::set<std::string> others = entriesBelow(dir_);
            others.erase("p.txt");
            ASSERT_LE(others.size(), 1U) << "kill " << kill << " left " << ::testing::PrintToString(others);
            temporariesSeen += static_cast<int>(others.size());
        }
        // Informative only: how often a kill caught a temporary file with a name.
        RecordProperty(unnamed ? "temporaries_left_unnamed" : "temporaries_left_named", temporariesSeen);
        // The next save, killed or not, clears up.
        ASSERT_TRUE(writeProgramFile(target, "halt\n", calls).ok);
        EXPECT_EQ(entriesBelow(dir_), std::set<std::string>{"p.txt"});
    }
}

// The in-place route reserves the space before it writes. A save killed
// right after the reservation, before its first write, must find the old
// text exactly, not followed by the zero bytes a reservation that grows the
// file leaves.
TEST_F(KilledSave, InPlaceSaveKilledAfterTheReservationLeavesTheOldTextUnpadded)
{
    const std::string target = path("p.txt");
    const std::string old = patternBytes(1200);
    writeRaw(target, old);
    ASSERT_EQ(::link(target.c_str(), path("other.txt").c_str()), 0);
    const ChildOutcome outcome = runInChild(
        [&] {
            SaveSystemCalls calls;
            // The kill, at the first write.
            calls.write = [](int, const void*, std::size_t) -> ssize_t { ::_exit(0); };
            writeProgramFile(target, patternBytes(9998), calls);
            return 1;
        },
        kChildBound);
    ASSERT_TRUE(outcome.finished);
    ASSERT_EQ(outcome.exitCode, 0) << "the save never wrote";
    const std::string now = readRaw(target);
    EXPECT_EQ(now.size(), old.size());
    EXPECT_EQ(now.find('\0'), std::string::npos);
    EXPECT_TRUE(now == old) << "the old text is not whole";
}

TEST_F(KilledSave, OnlyTheTargetsOwnStaleTemporariesAreRemoved)
{
    const std::string target = path("p.txt");
    writeRaw(target, "old\n");
    // Left by killed saves of p.txt: removed.
    writeRaw(path(".p.txt-abcd1234.tmp"), "half a save");
    writeRaw(path(".p.txt-0000zzzz.tmp"), "");
    // Not this program's, or another file's: kept.
    const std::set<std::string> kept{
        "p.txt",
        ".p.txt-abcd123.tmp",
        ".p.txt-abcd12345.tmp",
        ".p.txt-ABCD1234.tmp",
        ".p.txt-abcd1234.tmp~",
        "p.txt-abcd1234.tmp",
        ".q.txt-abcd1234.tmp",
        ".p.txt-abcd1234.bak",
        ".p.txt-live0000.tmp",
        ".p.txt-fold0000.tmp",
    };
    for (const std::string& name : kept) {
        if (name != "p.txt" && name != ".p.txt-fold0000.tmp") {
            writeRaw(path(name), "someone's\n");
        }
    }
    // One that looks stale but is a folder, and one that a running save
    // holds locked.
    ASSERT_EQ(::mkdir(path(".p.txt-fold0000.tmp").c_str(), 0700), 0);
    const int live = ::open(path(".p.txt-live0000.tmp").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);

    const WriteResult w = writeProgramFile(target, "new\n");
    ::close(live);
    ASSERT_TRUE(w.ok) << w.error;
    EXPECT_EQ(entriesBelow(dir_), kept);
    EXPECT_EQ(readRaw(target), "new\n");
}

}  // namespace
}  // namespace tavlo::text
