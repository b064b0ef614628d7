// Saves of one file at the same moment: each must end with one whole text,
// and neither may take the other's temporary file for a stale one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "child_process.h"
#include "file_fixture.h"
#include "program_file.h"

namespace tavlo::text {
namespace {

using namespace fixture;

// Rounds of saves released at one instant. Without a lock about one round
// in twelve tore the file, so this many show it every time.
constexpr int kRounds = 300;
constexpr auto kChildBound = std::chrono::seconds(60);

class ConcurrentSave : public TempFolder {};

// A second name makes both saves write into the file itself, the route that
// a class's shared file takes.
TEST_F(ConcurrentSave, InPlaceSavesAtOneInstantLeaveOneWholeText)
{
    const std::string target = path("p.txt");
    writeRaw(target, "old\n");
    ASSERT_EQ(::link(target.c_str(), path("other.txt").c_str()), 0);
    // Of different sizes, so that any mixture of the two shows.
    const std::string texts[] = {patternBytes(9998), std::string(1000, 'z') + "\r\n"};
    int torn = 0;
    for (int round = 0; round < kRounds; ++round) {
        int gate[2];
        ASSERT_EQ(::pipe(gate), 0);
        std::vector<pid_t> savers;
        for (const std::string& text : texts) {
            savers.push_back(startChild([&] {
                ::close(gate[1]);
                char nothing = 0;
                // Every saver waits here until the gate closes, then all go at once.
                if (::read(gate[0], &nothing, 1) != 0) {
                    return 2;
                }
                const WriteResult w = writeProgramFile(target, text);
                if (!w.ok) {
                    std::fprintf(stderr, "save failed: %s\n", w.error.c_str());
                }
                return w.ok ? 0 : 1;
            }));
        }
        ::close(gate[0]);
        ::close(gate[1]);
        for (const pid_t saver : savers) {
            const ChildOutcome outcome = awaitChild(saver, kChildBound);
            ASSERT_TRUE(outcome.finished && outcome.exitCode == 0) << "round " << round;
        }
        const std::string now = readRaw(target);
        if (now != texts[0] && now != texts[1]) {
            ++torn;
        }
    }
    EXPECT_EQ(torn, 0) << "rounds of " << kRounds << " that left neither text whole";
    EXPECT_EQ(readRaw(path("other.txt")), readRaw(target));
}

// A save by the rename route, such as the teacher's of a class file the
// learners write in place, can put a new file under the name while an
// in-place save waits for the lock or writes. The in-place save then wrote
// into a file that no longer has the name: it must say that it failed, and
// put the old text back for the names the file still has, not report the
// text as saved.
TEST_F(ConcurrentSave, AnInPlaceSaveWhoseFileIsReplacedMeanwhileFails)
{
    const std::string target = path("p.txt");
    const std::string other = path("other.txt");
    writeRaw(target, "old\n");
    ASSERT_EQ(::link(target.c_str(), other.c_str()), 0);
    bool replaced = false;
    SaveSystemCalls calls;
    // The other save's rename comes while this one syncs what it wrote.
    calls.fsync = [&](int fd) {
        if (!replaced) {
            replaced = true;
            writeRaw(path("teacher.txt"), "teacher\n");
            EXPECT_EQ(::rename(path("teacher.txt").c_str(), target.c_str()), 0);
        }
        return ::fsync(fd);
    };
    const WriteResult w = writeProgramFile(target, "learner\n", calls);
    ASSERT_TRUE(replaced);
    EXPECT_FALSE(w.ok);
    EXPECT_EQ(w.fault, FileFault::InUse);
    EXPECT_TRUE(contains(w.error, "was replaced by another file during the save")) << w.error;
    EXPECT_EQ(readRaw(target), "teacher\n");
    EXPECT_EQ(readRaw(other), "old\n");
}

// A save that starts while another one's named temporary file waits for
// its rename removes stale temporaries first: it must see that one as in use.
TEST_F(ConcurrentSave, ANamedTemporaryStaysLockedUntilItIsRenamed)
{
    const std::string target = path("p.txt");
    writeRaw(target, "old\n");
    SaveSystemCalls calls = withoutUnnamedFiles();
    std::string otherError;
    calls.rename = [&](const char* from, const char* to) {
        const WriteResult other = writeProgramFile(target, "other\n", withoutUnnamedFiles());
        otherError = other.ok ? "" : other.error;
        return ::rename(from, to);
    };
    const WriteResult w = writeProgramFile(target, "mine\n", calls);
    ASSERT_TRUE(w.ok) << w.error;
    EXPECT_EQ(otherError, "");
    EXPECT_EQ(readRaw(target), "mine\n");
    EXPECT_EQ(entriesBelow(dir_), std::set<std::string>{"p.txt"});
}

}  // namespace
}  // namespace tavlo::text
