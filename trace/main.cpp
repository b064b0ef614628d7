// tavlo-trace: runs a program file without a window, pressing the step button
// again and again and printing every call the step makes to its view.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "machine.h"
#include "source_file.h"
#include "trace_view.h"

namespace {

enum ExitCode : int {
    kEnded = 0,
    kStepFailed = 1,
    kUsageOrFile = 2,
    kStepLimit = 3,
    kInputExhausted = 4,
};

constexpr const char* kUsage = "usage: tavlo-trace [--keep-going] [--max-steps N] [--show-listing] FILE";

struct Options {
    bool keepGoing = false;
    bool showListing = false;
    unsigned long long maxSteps = 1000000;
    std::string file;
};

int fail(const std::string& message)
{
    std::fprintf(stderr, "tavlo-trace: %s\n", message.c_str());
    return kUsageOrFile;
}

bool parseCount(std::string_view text, unsigned long long& out)
{
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
    }
    out = std::stoull(std::string(text));
    return true;
}

// Returns an empty string on success, else the message to print.
std::string parseOptions(int argc, char** argv, Options& options)
{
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
                value = argv[++i];
            } else {
                value = arg.substr(std::string_view("--max-steps=").size());
            }
            if (!parseCount(value, options.maxSteps)) {
                return "--max-steps needs a whole number of steps, not '" + std::string(value) + "'";
            }
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            return "unknown option '" + std::string(arg) + "'; " + kUsage;
        } else if (!options.file.empty()) {
            return "only one FILE may be given; " + std::string(kUsage);
        } else {
            options.file = arg;
        }
    }
    if (options.file.empty()) {
        return "no FILE given; " + std::string(kUsage);
    }
    return {};
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (const std::string problem = parseOptions(argc, argv, options); !problem.empty()) {
        return fail(problem);
    }
    const tavlo::trace::SourceFile source = tavlo::trace::readSourceFile(options.file);
    if (!source.ok) {
        return fail(source.error);
    }

    auto state = std::make_unique<tavlo::MachineState>();
    tavlo::resetMachine(*state, source.text);
    std::ios::sync_with_stdio(false);
    tavlo::trace::TraceView view(stdout, std::cin, options.showListing);
    try {
        for (unsigned long long step = 0; step < options.maxSteps; ++step) {
            if (tavlo::executeStep(*state, view) == tavlo::StepResult::Failed) {
                std::fputs("failed\n", stdout);
                if (!options.keepGoing) {
                    return kStepFailed;
                }
            } else if (view.ended()) {
                return kEnded;
            }
        }
    } catch (const tavlo::trace::InputExhausted& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "tavlo-trace: get needs a number, but %s\n", e.what());
        return kInputExhausted;
    }
    return kStepLimit;
}
