// tavlo-trace: runs a program file without a window, pressing the step button
// again and again and printing every call the step makes to its view.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "machine.h"
#include "printable.h"
#include "program_file.h"
#include "trace_view.h"
#include "utf8_arguments.h"

namespace {

// The exit status tells a script how the run went. With --keep-going a failed step does not end
// the run, so kStepFailed is not returned and the run ends by a halt, the step limit or an
// exception.
enum ExitCode : int {
    kEnded = 0,
    kStepFailed = 1,
    kUsageOrFile = 2,
    kStepLimit = 3,
    kInputExhausted = 4,
    kOutputFailed = 5,
};

constexpr const char* kUsage = "usage: tavlo-trace [--keep-going] [--max-steps N] [--show-listing] FILE";

using StepCount = unsigned long long;
constexpr StepCount kMostSteps = std::numeric_limits<StepCount>::max();

struct Options {
    bool keepGoing = false;
    bool showListing = false;
    StepCount maxSteps = 1000000;
    std::string file;
};

// Returns the exit code so that a caller can report and leave in one statement.
int fail(const std::string& message)
{
    std::fprintf(stderr, "tavlo-trace: %s\n", message.c_str());
    return kUsageOrFile;
}

enum class Count { Ok, NotANumber, TooLarge };

// Writes to out only on Ok, so a refused number leaves the earlier value as it was.
Count parseCount(std::string_view text, StepCount& out)
{
    // After this test each character is a digit, so the subtraction below gives 0 to 9; signs and
    // spaces are refused here.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return Count::NotANumber;
    }
    StepCount value = 0;
    for (const char c : text) {
        const auto digit = static_cast<StepCount>(c - '0');
        // Tested before multiplying, as unsigned arithmetic would wrap without notice. For a
        // 64-bit count the largest value is 18446744073709551615: after 1844674407370955161 a
        // final 5 is accepted, while for a 6 the bound drops to 1844674407370955160 and the number
        // is too large.
        if (value > (kMostSteps - digit) / 10) {
            return Count::TooLarge;
        }
        value = value * 10 + digit;
    }
    out = value;
    return Count::Ok;
}

// Returns an empty string on success, else the message to print.
std::string parseOptions(int argc, char** argv, Options& options)
{
    // Set by "--", after which a file whose name starts with a dash can be given.
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg == "--keep-going") {
            options.keepGoing = true;
        } else if (!optionsEnded && arg == "--show-listing") {
            options.showListing = true;
        } else if (!optionsEnded && (arg == "--max-steps" || arg.starts_with("--max-steps="))) {
            std::string_view value;
            if (arg == "--max-steps") {
                if (i + 1 >= argc) {
                    return "--max-steps needs a number";
                }
                // The next argument is taken whatever it looks like, so "--max-steps --keep-going"
                // complains that '--keep-going' is not a number. Advancing i keeps the loop from
                // reading it again as FILE.
                value = argv[++i];
            } else {
                value = arg.substr(std::string_view("--max-steps=").size());
            }
            // A repeated option overrides the one before. 0 is accepted: the run then executes no
            // step and ends with kStepLimit.
            const Count count = parseCount(value, options.maxSteps);
            if (count == Count::NotANumber) {
                return "--max-steps needs a whole number of steps, not '" + tavlo::text::printable(value) + "'";
            }
            if (count == Count::TooLarge) {
                // Printed as it is, because a value found too large consists of digits alone.
                return "--max-steps " + std::string(value) + " is too large: at most " + std::to_string(kMostSteps) +
                       " steps can be counted";
            }
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            // A lone "-" does not come here: the length test lets it through as a file name.
            return "unknown option '" + tavlo::text::printable(arg) + "'; " + kUsage;
        } else if (!options.file.empty()) {
            return "only one FILE may be given; " + std::string(kUsage);
        } else {
            options.file = arg;
        }
    }
    // An empty argument ends here too, since an empty name is what marks FILE as not given.
    if (options.file.empty()) {
        return "no FILE given; " + std::string(kUsage);
    }
    return {};
}

int outputFailed(int error)
{
    std::fprintf(stderr, "tavlo-trace: cannot write standard output: %s\n", std::strerror(error));
    return kOutputFailed;
}

// Every run ends here: buffered lines are written out, and a trace that
// could not be written whole is a failure of its own, whatever the run did.
int finish(int code)
{
    // The flush comes first so that ferror covers the last bytes as well; ferror also catches a
    // write that failed earlier, which a successful flush would not show.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        return outputFailed(errno);
    }
    return code;
}

int trace(const Options& options, const std::string& programText)
{
    auto state = std::make_unique<tavlo::MachineState>();
    tavlo::resetMachine(*state, programText);
    // The view is large (its buffer), so it does not live on the stack.
    auto view = std::make_unique<tavlo::trace::TraceView>(stdout, stdin, options.showListing);
    // A lambda, so that each way out of the loop can return its code and still pass through the
    // flush below.
    const int code = [&] {
        for (StepCount step = 0; step < options.maxSteps; ++step) {
            const tavlo::StepResult result = tavlo::executeStep(*state, *view);
            if (result == tavlo::StepResult::Halted) {
                return kEnded;
            }
            if (result == tavlo::StepResult::Failed) {
                // The line is printed with --keep-going too; the next step then starts from the
                // state the failed one left, and failed steps count towards the limit.
                view->showFailure();
                if (!options.keepGoing) {
                    return kStepFailed;
                }
            }
        }
        return kStepLimit;
    }();
    // Moves the view's own buffer into stdout, whose buffer finish() then writes out.
    // InputExhausted skips this call without losing lines, because requestInput flushes before it
    // reads.
    view->flush();
    return code;
}

}  // namespace

int run(int argc, char** argv)
{
    Options options;
    if (const std::string problem = parseOptions(argc, argv, options); !problem.empty()) {
        return fail(problem);
    }
    const tavlo::text::ReadResult source = tavlo::text::readProgramFile(options.file);
    if (source.status != tavlo::text::ReadStatus::Ok) {
        return fail(source.error);
    }
#ifdef SIGPIPE
    // A reader that went away must show as a failed write, not end the tool
    // without a word.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    try {
        return finish(trace(options, source.bytes));
    } catch (const tavlo::trace::InputExhausted& e) {
        // The trace goes out before the message. If that fails, finish has already reported it, so
        // its code is returned and the message about get is left out.
        const int code = finish(kInputExhausted);
        if (code == kInputExhausted) {
            std::fprintf(stderr, "tavlo-trace: get needs a number, but %s\n", e.what());
        }
        return code;
    } catch (const tavlo::trace::OutputFailed& e) {
        // Does not go through finish: the write has already failed, and the exception carries the
        // error number from that moment.
        return outputFailed(e.error());
    }
}

#ifdef _WIN32
int wmain(int argc, wchar_t** wideArgv) { return tavlo::trace::runWithUtf8Arguments(argc, wideArgv, run); }
#else
int main(int argc, char** argv) { return run(argc, argv); }
#endif
