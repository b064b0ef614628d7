// The real tavlo-check on a class of programs with every kind of result:
// passing, wrong, failing, endless, oversized, unreadable, and names that
// are Japanese, not UTF-8 or look like a formula.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// A check that does not end stops after this, so that the test fails
// instead of hanging.
constexpr int kTimeoutSeconds = 60;

// Wraps `text` in single quotes for the shell, where every byte but the quote itself stands for
// itself. A quote inside closes the string, adds an escaped one and opens it again, so it's
// becomes 'it'\''s'.
std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (const char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// What one run left behind. An `exitCode` of -1 means the command did not exit by itself, so it
// matches no code the tests expect.
struct CheckRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Each test gets a fresh class folder, an exercise and an out folder. The tool runs inside the
// scratch folder, so the names in its reports are relative, such as class/good.txt.
class CheckTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir_ / "class" / "late");
        const std::string sum = "get a\r\nstra 0007\r\nget a\r\nadd 0007\r\nput a\r\nhalt\r\n\r\n0";
        write("class/good.txt", sum);
        write("class/生徒 さくら.txt", sum);
        write("class/late/good-too.txt", sum);
        // Gives back its first input unchanged, so its first output is already wrong: 3 for 7, and
        // -5 for -3.
        write("class/wrong.txt", "get a\r\nput a\r\nhalt\r\n");
        write("class/endless.txt", "jmp 0000");
        write("class/fails.txt", "div 0001\r\n0");
        write("class/=cmd.txt", "halt");
        write("class/\xFF.txt", "halt");
        // Open refuses a file of 9999 bytes or more.
        write("class/big.txt", std::string(9999, 'x'));
        // A hidden file is no program: the expected report has no row for it.
        write("class/.hidden", "halt");
        // The link's target does not exist, so the name is listed but cannot be opened.
        fs::create_symlink("nowhere", dir_ / "class" / "dangling.txt");
        // Nobody writes to this pipe, so a plain open for reading would block until the timeout.
        ASSERT_EQ(mkfifo((dir_ / "class" / "fifo.txt").c_str(), 0600), 0);
        // Two cases for each program. The limit of 5000 steps is what ends endless.txt.
        write("sum.txt", "# 和\nsteps 5000\ncase 3と4\nget 3 4\nput 7\ncase 負\nget -5 2\nput -3\n");
        // Reports and captured output go here, beside the class folder, so that they cannot
        // disturb the comparison of its contents.
        fs::create_directory(dir_ / "out");
    }

    fs::path write(const std::string& name, const std::string& bytes) { return scratch_.write(name, bytes); }
    std::string read(const std::string& name) const { return tavlo::test::readBytes(dir_ / name); }

    CheckRun run(const std::string& args)
    {
        // `args` goes to the shell unquoted, so spaces split it into arguments. After the cd, a
        // relative path to the binary would be looked up from the scratch folder.
        const std::string command = "cd " + quoted(dir_.string()) + " && timeout " +
                                    std::to_string(kTimeoutSeconds) + " " + TAVLO_CHECK_BINARY + " " + args +
                                    " > out/stdout.txt 2> out/stderr.txt";
        const int status = std::system(command.c_str());
        // When time runs out, `timeout` exits with 124, which no test expects either.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read("out/stdout.txt"), read("out/stderr.txt")};
    }

    // Every name under the class folder with its size and time of change.
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> classFolder() const
    {
        std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> seen;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir_ / "class")) {
            // The overloads that take an error code do not throw, so an entry whose size or time
            // cannot be read does not end the test.
            std::error_code ignored;
            // A link gets a fixed time because asking for the time follows it, and the target of
            // dangling.txt does not exist. Anything but a regular file counts as size 0.
            seen[e.path().string()] = {e.is_regular_file(ignored) ? e.file_size(ignored) : 0,
                                       fs::symlink_status(e.path()).type() == fs::file_type::symlink
                                           ? fs::file_time_type()
                                           : e.last_write_time(ignored)};
        }
        return seen;
    }

    tavlo::test::ScratchFolder scratch_{"tavlo-check-test"};
    // Bound to `scratch_`, which must stay declared above it: members are initialised in the order
    // of their declaration.
    const fs::path& dir_ = scratch_.path();
};

TEST_F(CheckTool, ReportsEveryProgramAndCaseInAFixedOrderAndWritesNothingBesideThem)
{
    const auto before = classFolder();
    const CheckRun all = run("--csv out/class.csv --junit out/class.xml sum.txt class");
    EXPECT_EQ(all.exitCode, 1) << all.err;
    // Programs that cannot be read are results in the report, not errors of the tool, so nothing
    // goes to standard error.
    EXPECT_EQ(all.err, "");
    EXPECT_EQ(classFolder(), before);

    const std::string csv = read("out/class.csv");
    // Names in the order of their bytes, a folder's files among them; each
    // row's first difference, or why the file was not run.
    const std::vector<std::string> rows = {
        "\xEF\xBB\xBFprogram,case,result,steps,detail",
        "class/=cmd.txt,3と4,FAIL,1,\"gave 0 outputs, expected 1 (the next is 7)\"",
        "class/=cmd.txt,負,FAIL,1,\"gave 0 outputs, expected 1 (the next is -3)\"",
        "class/big.txt,3と4,ERROR,,not run: class/big.txt is too large: files of 9999 bytes or more cannot be opened",
        "class/big.txt,負,ERROR,,not run: class/big.txt is too large: files of 9999 bytes or more cannot be opened",
        "class/dangling.txt,3と4,ERROR,,not run: cannot open class/dangling.txt: No such file or directory",
        "class/dangling.txt,負,ERROR,,not run: cannot open class/dangling.txt: No such file or directory",
        "class/endless.txt,3と4,FAIL,5000,\"reached the step limit of 5000, expected a normal end\"",
        "class/endless.txt,負,FAIL,5000,\"reached the step limit of 5000, expected a normal end\"",
        "class/fails.txt,3と4,FAIL,1,\"failed step at line 0, expected a normal end\"",
        "class/fails.txt,負,FAIL,1,\"failed step at line 0, expected a normal end\"",
        "class/fifo.txt,3と4,ERROR,,not run: class/fifo.txt is not a regular file",
        "class/fifo.txt,負,ERROR,,not run: class/fifo.txt is not a regular file",
        "class/good.txt,3と4,pass,6,",
        "class/good.txt,負,pass,6,",
        "class/late/good-too.txt,3と4,pass,6,",
        "class/late/good-too.txt,負,pass,6,",
        "class/wrong.txt,3と4,FAIL,2,\"output 1 is 3, expected 7\"",
        "class/wrong.txt,負,FAIL,2,\"output 1 is -5, expected -3\"",
        "class/生徒 さくら.txt,3と4,pass,6,",
        "class/生徒 さくら.txt,負,pass,6,",
        "class/\\xFF.txt,3と4,FAIL,1,\"gave 0 outputs, expected 1 (the next is 7)\"",
        "class/\\xFF.txt,負,FAIL,1,\"gave 0 outputs, expected 1 (the next is -3)\"",
    };
    // Every row ends in CR LF, the last one too, and the first starts with the UTF-8 byte order
    // mark.
    std::string expected;
    for (const std::string& row : rows) {
        expected += row + "\r\n";
    }
    // In byte order '=' (0x3D) comes before the letters, 生 starts with 0xE7 and so follows them,
    // and 0xFF is last.
    EXPECT_EQ(csv, expected);
    // Columns are padded by width on screen, where a Japanese character takes two cells: this name
    // is 21 wide and the longest, class/late/good-too.txt, 23, so four spaces here match two
    // there.
    EXPECT_NE(all.out.find("class/生徒 さくら.txt    3と4  pass             6\n"), std::string::npos) << all.out;
    // 11 programs with 2 cases each make 22 runs. The 16 that did not pass are 10 FAIL and 6 ERROR
    // rows.
    EXPECT_NE(all.out.find("11 programs, 3 passed every case; 22 runs, 6 passed, 16 not\n"), std::string::npos);
    EXPECT_NE(read("out/class.xml").find("<testsuite name=\"class/生徒 さくら.txt\" tests=\"2\" failures=\"0\""),
              std::string::npos);

    // One worker or many, the same report; and the shards' reports merged
    // are the whole one.
    EXPECT_EQ(run("--quiet --jobs 1 --csv out/one.csv sum.txt class").exitCode, 1);
    EXPECT_EQ(read("out/one.csv"), csv);
    for (const char* shard : {"1/5", "2/5", "3/5", "4/5", "5/5"}) {
        // Takes the digit before the slash as the file's number, which works for shards 1 to 9
        // only.
        const std::string name = std::string("out/shard-") + shard[0];
        // The exit code is left unchecked, since it depends on which programs fall into the shard.
        run(std::string("--quiet --shard ") + shard + " --csv " + name + ".csv --junit " + name + ".xml sum.txt class");
    }
    std::string csvShards;
    std::string junitShards;
    for (char k = '1'; k <= '5'; ++k) {
        csvShards += std::string(" out/shard-") + k + ".csv";
        junitShards += std::string(" out/shard-") + k + ".xml";
    }
    // Merging exits like the run itself: 1, because the merged report holds cases that did not
    // pass.
    EXPECT_EQ(run("--merge out/merged.csv" + csvShards).exitCode, 1);
    EXPECT_EQ(read("out/merged.csv"), csv);
    EXPECT_EQ(run("--merge out/merged.xml" + junitShards).exitCode, 1);
    EXPECT_EQ(read("out/merged.xml"), read("out/class.xml"));
}

TEST_F(CheckTool, ExitCodeSaysWhetherEveryCasePassed)
{
    // A file and a folder can be mixed. class/late adds good-too.txt, so two programs run two
    // cases each.
    const CheckRun passed = run("sum.txt class/good.txt class/late");
    EXPECT_EQ(passed.exitCode, 0) << passed.err;
    EXPECT_NE(passed.out.find("2 programs, 2 passed every case; 4 runs, 4 passed, 0 not\n"), std::string::npos);

    struct Usage {
        std::string args;
        std::string message;
    };
    write("bad.txt", "case a\nput seven\n");
    fs::create_directory(dir_ / "empty");
    // Exit code 2 sets a run that could not be done apart from 1, a run in which some case did not
    // pass. Shards count from 1 to N, so both 0/5 and 6/5 are refused.
    for (const Usage& u : {Usage{"sum.txt", "an EXERCISE and at least one PROGRAM"},
                           Usage{"missing.txt class", "cannot read the exercise missing.txt"},
                           Usage{"bad.txt class", "bad.txt, line 2: put takes whole numbers"},
                           Usage{"--shard 6/5 sum.txt class", "--shard needs K/N"},
                           Usage{"--shard 0/5 sum.txt class", "--shard needs K/N"},
                           Usage{"--jobs 0 sum.txt class", "--jobs needs"},
                           Usage{"sum.txt empty", "no program file in empty"},
                           Usage{"--csv out/nofolder/x.csv sum.txt class", "cannot write out/nofolder/x.csv"},
                           Usage{"--merge out/m.csv out/none.csv", "cannot read the report out/none.csv"}}) {
        const CheckRun r = run(u.args);
        EXPECT_EQ(r.exitCode, 2) << u.args;
        EXPECT_NE(r.err.find("tavlo-check: " + u.message), std::string::npos) << u.args << ": " << r.err;
    }
}

}  // namespace
