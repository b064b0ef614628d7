// Runs the real tavlo-trace binary on small programs and reads what it prints.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct TraceRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class TraceTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tavlo-trace-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path write(const std::string& name, const std::string& bytes)
    {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    static std::string slurp(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }

    TraceRun run(const std::string& args, const std::string& input = "")
    {
        const fs::path in = write("stdin.txt", input);
        const std::string command = std::string(TAVLO_TRACE_BINARY) + " " + args + " < " + in.string() + " > " +
                                    (dir_ / "out.txt").string() + " 2> " + (dir_ / "err.txt").string();
        const int status = std::system(command.c_str());
        TraceRun result;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = slurp(dir_ / "out.txt");
        result.err = slurp(dir_ / "err.txt");
        return result;
    }

    fs::path dir_;
};

TEST_F(TraceTool, PrintsEveryViewCallInOrder)
{
    const fs::path program = write("p.txt", "loda 0004\r\nstra 0004\r\nput a\r\nhalt\r\n5");
    const TraceRun r = run(program.string());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out,
              "select 0\ncurrent 0\nvalues 5 0 0 0\n"
              "select 1\ncurrent 1\nlisting 5\nselect 1\nvalues 5 0 0 0\n"
              "select 2\ncurrent 2\noutput 5\nvalues 5 0 0 0\n"
              "select 3\ncurrent 3\nend\nvalues 5 0 0 0\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(TraceTool, ShowListingPrintsTheItemsAsTheyAre)
{
    const fs::path program = write("p.txt", "stra 0002\r\nhalt\nold\r\n");
    const TraceRun r = run("--show-listing " + program.string());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out,
              "select 0\ncurrent 0\nlisting 4\n  0000 stra 0002\n  0001 halt\n  0002 0\n  0003 \nselect 0\n"
              "values 0 0 0 0\nselect 1\ncurrent 1\nend\nvalues 0 0 0 0\n");
}

TEST_F(TraceTool, InputLinesAreReadLikeTheInputDialog)
{
    const fs::path program = write("p.txt", "get a\nget r\nget u\nput a\nput r\nput u\nhalt");
    // An empty line is passed over; CR LF and LF both end a line; the box
    // keeps eight characters, so the ninth digit is never seen.
    const TraceRun r = run(program.string(), "\n\r\n12ab\r\n-5\n123456789");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("input 12\n"), std::string::npos);
    EXPECT_NE(r.out.find("input -5\n"), std::string::npos);
    EXPECT_NE(r.out.find("input 12345678\n"), std::string::npos);
    EXPECT_NE(r.out.find("end\nvalues 12 -5 12345678 0\n"), std::string::npos);
}

TEST_F(TraceTool, ExitCodesTellHowTheRunStopped)
{
    struct Case {
        std::string program;
        std::string options;
        std::string input;
        int exitCode;
        std::string outEnd;  // how standard output ends
    };
    const Case cases[] = {
        {"halt", "", "", 0, "end\nvalues 0 0 0 0\n"},
        {"inc a", "", "", 1, "values 1 0 0 1\nfailed\n"},
        {"", "", "", 1, "failed\n"},
        {"5\nhalt", "", "", 1, "failed\n"},
        {"jmp 0000", "--max-steps 3", "", 3, "select 0\ncurrent 0\nvalues 0 0 0 0\n"},
        {"jmp 0000", "--max-steps=0", "", 3, ""},
        {"get a\nhalt", "", "", 4, "select 0\ncurrent 0\n"},
        {"get a\nhalt", "", "\n\n", 4, "select 0\ncurrent 0\n"},
        {"inc 5\ninc a\nhalt", "--keep-going", "", 0, "end\nvalues 1 0 0 1\n"},
        {"jmp 0009", "--keep-going --max-steps 2", "", 3, "values 0 0 0 0\nfailed\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("program '" + c.program + "' " + c.options);
        const fs::path program = write("p.txt", c.program);
        const TraceRun r = run(c.options + " " + program.string(), c.input);
        EXPECT_EQ(r.exitCode, c.exitCode);
        ASSERT_GE(r.out.size(), c.outEnd.size());
        EXPECT_EQ(r.out.substr(r.out.size() - c.outEnd.size()), c.outEnd);
        if (c.exitCode == 4) {
            EXPECT_NE(r.err.find("get"), std::string::npos);
        }
        if (c.exitCode == 3) {
            EXPECT_EQ(r.out.find("failed\nfailed\nfailed"), std::string::npos);
        }
    }
}

TEST_F(TraceTool, ReadsFilesAsOpenDoes)
{
    // 9998 bytes still open; a zero byte ends the text.
    const TraceRun justFits = run(write("fits.txt", "halt" + std::string(9994, 'x')).string());
    EXPECT_EQ(justFits.exitCode, 0) << justFits.err;
    const TraceRun zero = run(write("zero.txt", std::string("halt\0ignored", 12)).string());
    EXPECT_EQ(zero.exitCode, 0);
    const TraceRun binary = run(write("bin.txt", std::string("\x81\x40\xff\r\r\n\x80", 7)).string());
    EXPECT_EQ(binary.exitCode, 1);
    EXPECT_EQ(binary.out, "failed\n");
}

TEST_F(TraceTool, BadFilesAndOptionsAreNamedOnOneLine)
{
    const fs::path big = write("big.txt", std::string(9999, 'h'));
    const struct {
        std::string args;
        std::string mentions;
    } cases[] = {
        {big.string(), "too large"},
        {(dir_ / "missing.txt").string(), "missing.txt"},
        {dir_.string(), "is not a regular file"},
        {"", "no FILE"},
        {"--frobnicate " + big.string(), "--frobnicate"},
        {"--max-steps", "--max-steps"},
        {"--max-steps ten " + big.string(), "ten"},
        {"--max-steps -1 " + big.string(), "-1"},
        {big.string() + " " + big.string(), "only one FILE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const TraceRun r = run(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        EXPECT_EQ(r.err.rfind("tavlo-trace: ", 0), 0u);
    }
}

}  // namespace
