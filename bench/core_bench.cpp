// The cost of one step: on a small loop, and on the worst case the text's
// capacity allows, where every fetch walks about 5000 line breaks.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "machine.h"
#include "program_text.h"

namespace {

class NullView : public tavlo::RunView {
public:
    bool ended = false;
    void selectListingLine(tavlo::LineNumber) override {}
    void showCurrentLine(tavlo::LineNumber) override {}
    void rebuildListing(std::string_view text) override { benchmark::DoNotOptimize(text.data()); }
    void addOutput(std::string_view number) override { benchmark::DoNotOptimize(number.data()); }
    std::int32_t requestInput() override { return 1; }
    void showMachineValues(std::int32_t a, std::int32_t, std::int32_t, std::int32_t) override
    {
        benchmark::DoNotOptimize(a);
    }
    void showNormalEnd() override { ended = true; }
};

// The counted loop ends after 23 steps and has changed its own text by then,
// so each iteration is a whole run from a reset; the per-step figure divides
// by the steps and includes a 23rd of a reset (see resetOnly).
void countedLoop(benchmark::State& bench)
{
    const std::string program =
        "loda 0009\r\nadd 0010\r\nstra 0009\r\nlodu 0011\r\ndec u\r\nstru 0011\r\njgt 0000\r\n"
        "put a\r\nhalt\r\n0\r\n5\r\n3";
    auto state = std::make_unique<tavlo::MachineState>();
    NullView view;
    int steps = 0;
    for (auto _ : bench) {
        tavlo::resetMachine(*state, program);
        view.ended = false;
        while (!view.ended) {
            tavlo::executeStep(*state, view);
            ++steps;
        }
    }
    bench.counters["step"] = benchmark::Counter(steps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(countedLoop);

void resetOnly(benchmark::State& bench)
{
    auto state = std::make_unique<tavlo::MachineState>();
    const std::string program(tavlo::kEditorTextLimit, 'x');
    for (auto _ : bench) {
        tavlo::resetMachine(*state, program);
        benchmark::DoNotOptimize(state->text.length());
    }
}
BENCHMARK(resetOnly);

// Line 0 jumps to a loop on the last lines of a 9998-byte text padded with
// one-character lines, so each fetch walks the whole padding.
std::string worstCaseProgram()
{
    // "jmp NNNN\n" + padding + "inc a\n" + "add NNNN\n" + "jmp NNNN\n" + "1"
    constexpr int kFixedBytes = 9 + 6 + 9 + 9 + 1;
    const int paddingLines = (tavlo::kEditorTextLimit - kFixedBytes) / 2;
    const int loopLine = paddingLines + 1;
    std::string program = "jmp " + std::to_string(loopLine) + "\n";
    for (int i = 0; i < paddingLines; ++i) {
        program += "0\n";
    }
    program += "inc a\nadd " + std::to_string(loopLine + 3) + "\njmp " + std::to_string(loopLine) + "\n1";
    return program;
}

void worstCaseFetch(benchmark::State& bench)
{
    const std::string program = worstCaseProgram();
    bench.counters["bytes"] = static_cast<double>(program.size());
    auto state = std::make_unique<tavlo::MachineState>();
    tavlo::resetMachine(*state, program);
    NullView view;
    // The loop never ends: a wraps around and the program counter cycles
    // over the last three instruction lines.
    for (auto _ : bench) {
        benchmark::DoNotOptimize(tavlo::executeStep(*state, view));
    }
}
BENCHMARK(worstCaseFetch);

}  // namespace

BENCHMARK_MAIN();
