// The cost of one step: on a small loop, and on the worst case the text's
// capacity allows, a loop on lines after about 5000 line breaks, which the
// text's index of line starts reaches without walking them; beside it what a
// plain vector count of those line breaks, a walk's best, would cost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "machine.h"
#include "program_text.h"

namespace {

class NullView : public tavlo::RunView {
public:
    void selectListingLine(tavlo::LineNumber) override {}
    void showCurrentLine(tavlo::LineNumber) override {}
    void rebuildListing(std::string_view text) override { benchmark::DoNotOptimize(text.data()); }
    void addOutput(std::string_view number) override { benchmark::DoNotOptimize(number.data()); }
    std::int32_t requestInput() override { return 1; }
    void showMachineValues(std::int32_t a, std::int32_t, std::int32_t, std::int32_t) override
    {
        benchmark::DoNotOptimize(a);
    }
    void showNormalEnd() override {}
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
        for (auto result = tavlo::StepResult::Ok; result != tavlo::StepResult::Halted; ++steps) {
            result = tavlo::executeStep(*state, view);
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
// one-character lines, so a fetch that walked the text would walk the whole
// padding.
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

#if defined(__SSE2__)
// The yardstick for the worst case: every line break of the same text counted
// with SSE2 in byte lanes that are widened every 255 steps, each step
// comparing `Vectors` 16-byte vectors. With one vector a step waits for the
// last; with two, consecutive steps overlap. A fetch that found its line by
// counting line breaks could not be much faster than either.
template <std::size_t Vectors>
std::size_t sse2LineBreaks(std::string_view text)
{
    constexpr std::size_t kStep = 16 * Vectors;
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos + kStep <= text.size()) {
        const std::size_t steps = std::min<std::size_t>(255, (text.size() - pos) / kStep);
        __m128i lanes[Vectors];
        for (__m128i& lane : lanes) {
            lane = zero;
        }
        for (std::size_t step = 0; step < steps; ++step, pos += kStep) {
            for (std::size_t v = 0; v < Vectors; ++v) {
                const auto* bytes = reinterpret_cast<const __m128i*>(text.data() + pos) + v;
                // A match is all ones, minus one: subtracting it adds one.
                lanes[v] = _mm_sub_epi8(lanes[v], _mm_cmpeq_epi8(_mm_loadu_si128(bytes), lineFeed));
            }
        }
        for (const __m128i lane : lanes) {
            const __m128i sums = _mm_sad_epu8(lane, zero);
            count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                     static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
        }
    }
    for (; pos < text.size(); ++pos) {
        count += text[pos] == '\n' ? 1u : 0u;
    }
    return count;
}

template <std::size_t Vectors>
void sse2LineBreakCount(benchmark::State& bench)
{
    const std::string program = worstCaseProgram();
    bench.counters["bytes"] = static_cast<double>(program.size());
    for (auto _ : bench) {
        benchmark::DoNotOptimize(program.data());
        benchmark::DoNotOptimize(sse2LineBreaks<Vectors>(program));
    }
}
BENCHMARK(sse2LineBreakCount<1>);
BENCHMARK(sse2LineBreakCount<2>);
#endif

}  // namespace

BENCHMARK_MAIN();
