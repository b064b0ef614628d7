// Runs the real tavlo-trace binary on small programs and reads what it prints.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// A run that must not wait ends far sooner than this; `timeout` stops one
// that does, so that the test fails instead of hanging.
constexpr int kTimeoutSeconds = 10;
// Lies below `kTimeoutSeconds`, so a run that only ended because `timeout` stopped it fails this
// bound as well.
constexpr auto kNoWaitBound = std::chrono::seconds(5);

// Quotes `text` for the shell, whatever bytes it holds.
std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (const char c : text) {
        // A quote closes the string, is added escaped, and opens it again.
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// True when the only line feed is the last character. The test for empty is needed: size() - 1
// would wrap to the value find returns for "not found", and an empty message would pass.
bool isOneLine(const std::string& message)
{
    return !message.empty() && message.find('\n') == message.size() - 1;
}

// Holds one run's exit code and captured output. -1 stands for a command that did not exit by
// itself.
struct TraceRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Each test writes its programs into a scratch folder and runs the tool through the shell. `run`
// feeds input from a file and `runFed` from a pipe; both end in the same command.
class TraceTool : public ::testing::Test {
protected:
    fs::path write(const std::string& name, const std::string& bytes) { return scratch_.write(name, bytes); }

    // Runs the tool with `args` on `input`; its standard output goes to
    // `out` when given, else to a file that is read back.
    TraceRun run(const std::string& args, const std::string& input = "", const std::string& out = "")
    {
        // Written even when `input` is empty, so that the tool meets the end of its input at once
        // instead of reading the terminal of whoever runs the tests.
        const fs::path in = write("stdin.txt", input);
        return runFed("", args + " < " + in.string(), out);
    }

    // Runs `feed` + the tool + `args`: a feed ending in a pipe gives the
    // tool its input as it streams.
    TraceRun runFed(const std::string& feed, const std::string& args, const std::string& out = "")
    {
        // Emptied first because a run whose output goes to `out` does not touch this file, and
        // `result.out` would otherwise show an earlier run.
        write("out.txt", "");
        // `feed` stands before `timeout`, so a pipe at its end leads into the tool, and the
        // shell's status is that of the last command, not of the feed. Paths are not quoted here,
        // so they must hold nothing special to the shell.
        const std::string command = feed + "timeout " + std::to_string(kTimeoutSeconds) + " " +
                                    std::string(TAVLO_TRACE_BINARY) + " " + args + " > " +
                                    (out.empty() ? (dir_ / "out.txt").string() : out) + " 2> " +
                                    (dir_ / "err.txt").string();
        const int status = std::system(command.c_str());
        TraceRun result;
        // `timeout` exits with 124 when it has to stop the tool, a code no test expects.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = tavlo::test::readBytes(dir_ / "out.txt");
        result.err = tavlo::test::readBytes(dir_ / "err.txt");
        return result;
    }

    tavlo::test::ScratchFolder scratch_{"tavlo-trace-test"};
    // Refers into `scratch_`, so it must be declared after it.
    const fs::path& dir_ = scratch_.path();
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
    // Reading stops at the first character that is no digit, so 12ab counts as 12.
    EXPECT_NE(r.out.find("input 12\n"), std::string::npos);
    EXPECT_NE(r.out.find("input -5\n"), std::string::npos);
    // The last line has no line end and is still taken as an answer.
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
    // 0 is a normal end, 1 a failed step, 3 the step limit and 4 input that ended before a get was
    // answered. "inc a" fails although its step works: the values show 1, then there is no next
    // line to run. With --keep-going a failed step is passed over, so "inc 5" does not keep the
    // program from its halt.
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
        // Stops the test here when the output is too short; the subtraction below would wrap, and
        // substr would throw.
        ASSERT_GE(r.out.size(), c.outEnd.size());
        EXPECT_EQ(r.out.substr(r.out.size() - c.outEnd.size()), c.outEnd);
        if (c.exitCode == 4) {
            EXPECT_NE(r.err.find("get"), std::string::npos);
        }
        // The failing program may take 2 steps, so a third "failed" in a row would mean that
        // failures are not counted against the limit.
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
    // The length is given because the text would otherwise end at its zero byte in the test
    // already: 4 + 1 + 7 = 12.
    const TraceRun zero = run(write("zero.txt", std::string("halt\0ignored", 12)).string());
    EXPECT_EQ(zero.exitCode, 0);
    // Bytes that are no text still open. The run then fails at its first line, which is code 1,
    // not the 2 of a file that is refused.
    const TraceRun binary = run(write("bin.txt", std::string("\x81\x40\xff\r\r\n\x80", 7)).string());
    EXPECT_EQ(binary.exitCode, 1);
    EXPECT_EQ(binary.out, "failed\n");
}

TEST_F(TraceTool, BadFilesAndOptionsAreNamedOnOneLine)
{
    // One byte more than the largest file that opens. The option cases use it too: their messages
    // name the option, not the size, so arguments are judged before the file is.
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
        // Searching backwards from position 0 can only match at the start, so this checks the
        // prefix.
        EXPECT_EQ(r.err.rfind("tavlo-trace: ", 0), 0u);
        EXPECT_TRUE(isOneLine(r.err)) << r.err;
    }
}

TEST_F(TraceTool, FilesThatAreNoFilesAreRefusedWithoutWaiting)
{
    // No one opens this pipe for writing, so a plain open for reading would wait. /dev/zero, in
    // turn, would never come to an end.
    const fs::path fifo = dir_ / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& file : {fifo.string(), std::string("/dev/zero"), std::string("/dev/null")}) {
        SCOPED_TRACE(file);
        const auto start = std::chrono::steady_clock::now();
        const TraceRun r = run(file);
        EXPECT_LT(std::chrono::steady_clock::now() - start, kNoWaitBound);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "tavlo-trace: " + file + " is not a regular file\n");
    }
}

TEST_F(TraceTool, OutputThatCannotBeWrittenIsAFailureOfItsOwn)
{
    // A short trace fails only at the final flush; a long one at a write in
    // the middle, where the run stops.
    const fs::path shortRun = write("short.txt", "halt");
    const fs::path longRun = write("long.txt", "jmp 0000");
    for (const fs::path& program : {shortRun, longRun}) {
        SCOPED_TRACE(program.filename().string());
        // /dev/full opens normally but refuses each write for lack of space.
        const TraceRun full = run(program.string(), "", "/dev/full");
        EXPECT_EQ(full.exitCode, 5);
        EXPECT_EQ(full.err, "tavlo-trace: cannot write standard output: No space left on device\n");
    }
    // A reader that has gone: the read end of the pipe is closed before the
    // tool starts, so every write meets a broken pipe.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    // The read end had to be closed before the fork: a child that inherited it would count as a
    // reader, and no write would fail. The child starts the tool directly, without shell or
    // `timeout`, and leaves with `_exit` if that fails, so that the test program's own exit code
    // does not run twice.
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(ends[1], STDOUT_FILENO);
        // Truncated because the runs above left their message in the same file.
        const int err = ::open((dir_ / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err, STDERR_FILENO);
        ::execl(TAVLO_TRACE_BINARY, TAVLO_TRACE_BINARY, shortRun.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ends[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // By default a broken pipe kills the writer with SIGPIPE. The tool has to survive that to
    // report the error and exit with 5.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 5);
    EXPECT_EQ(tavlo::test::readBytes(dir_ / "err.txt"), "tavlo-trace: cannot write standard output: Broken pipe\n");
}

TEST_F(TraceTool, AGetAnswerOfAnyLengthCostsNoMemory)
{
    // A line of 256 MiB of digits, then the next answer: only the first 8
    // characters are kept, the rest streams past.
    constexpr long kLineBytes = 256L * 1024 * 1024;
    // In KiB, the unit Linux uses for `ru_maxrss`: 64 MiB, a quarter of the line, so a tool that
    // stored the line would exceed it.
    constexpr long kMaxResidentKiB = 64L * 1024;
    const fs::path program = write("p.txt", "get a\nget r\nhalt");
    // The digits 12345 are followed by zero bytes that tr turns into 9s, so the first eight
    // characters are 12345999. The doubled backslashes leave single ones for tr and printf to
    // interpret.
    const std::string feed = "{ printf 12345; head -c " + std::to_string(kLineBytes) +
                             " /dev/zero | tr '\\0' 9; printf '\\r\\n-5\\n'; } | ";
    const TraceRun r = runFed(feed, program.string());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("input 12345999\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("end\nvalues 12345999 -5 0 0\n"), std::string::npos) << r.out;
    // The largest of the children so far, the tool among them.
    rusage usage{};
    // Covers children that have ended and been waited for. The figure is the peak of the largest
    // one, not a sum.
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, kMaxResidentKiB);
}

TEST_F(TraceTool, ControlCharactersInNamesAreEscaped)
{
    // U+009B, a C1 control, starts an escape sequence as ESC [ does.
    const std::string name = (dir_ / "two\nlines\tand\x1b[1mbold\xc2\x9b" "7m").string();
    // Needs the quotes: a bare line feed would end the shell's command in the middle of the name.
    const TraceRun missing = run(quoted(name));
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(isOneLine(missing.err)) << missing.err;
    // The control character is shown as its two UTF-8 bytes, \xc2\x9b.
    EXPECT_NE(missing.err.find("two\\nlines\\tand\\x1b[1mbold\\xc2\\x9b7m"), std::string::npos) << missing.err;
    const TraceRun option = run(quoted("--bad\noption"));
    EXPECT_TRUE(isOneLine(option.err)) << option.err;
    EXPECT_NE(option.err.find("'--bad\\noption'"), std::string::npos) << option.err;
}

TEST_F(TraceTool, MaxStepsTakesEveryCountTheToolCanCount)
{
    const fs::path halts = write("halt.txt", "halt");
    const fs::path loops = write("loop.txt", "jmp 0000");
    // 18446744073709551615 is 2^64 - 1, the largest 64-bit count; one more would wrap to 0 and
    // must be refused. Leading zeros do not make a number too large: 27 digits can still mean 2.
    // The huge limits go with a program that halts at once, so they cost no time.
    const struct {
        std::string args;
        int exitCode;
        std::string err;
    } cases[] = {
        {"--max-steps 18446744073709551615 " + halts.string(), 0, ""},
        {"--max-steps=9999999999999999999 " + halts.string(), 0, ""},
        {"--max-steps 000000000000000000000000002 " + loops.string(), 3, ""},
        {"--max-steps 18446744073709551616 " + halts.string(), 2,
         "tavlo-trace: --max-steps 18446744073709551616 is too large: at most 18446744073709551615 steps can be "
         "counted\n"},
        {"--max-steps=123456789012345678901234567890 " + halts.string(), 2,
         "tavlo-trace: --max-steps 123456789012345678901234567890 is too large: at most 18446744073709551615 "
         "steps can be counted\n"},
        {"--max-steps 1e3 " + halts.string(), 2, "tavlo-trace: --max-steps needs a whole number of steps, not '1e3'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const TraceRun r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.err, c.err);
    }
}

}  // namespace
