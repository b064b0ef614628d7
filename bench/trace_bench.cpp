// What tavlo-trace costs per step against a plain C++ loop that computes the
// same counted loop and prints the same bytes, a line per fprintf: the
// trace's printing should add no more than a fifth to that.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "machine.h"
#include "trace_view.h"

namespace {

constexpr int kIterations = 10000;

// Seven instructions a round: a += 5 while u counts down from kIterations.
std::string countedLoop()
{
    return "loda 0009\r\nadd 0010\r\nstra 0009\r\nlodu 0011\r\ndec u\r\nstru 0011\r\njgt 0000\r\n"
           "put a\r\nhalt\r\n0\r\n5\r\n" +
           std::to_string(kIterations);
}

void traceRun(std::FILE* out)
{
    auto state = std::make_unique<tavlo::MachineState>();
    tavlo::resetMachine(*state, countedLoop());
    auto view = std::make_unique<tavlo::trace::TraceView>(out, stdin, false);
    while (tavlo::executeStep(*state, *view) != tavlo::StepResult::Halted) {
    }
    view->flush();
}

// The same run written out by hand, printed as plainly as C++ prints.
void plainRun(std::FILE* out)
{
    int a = 0;
    int u = 0;
    int last = 0;
    int stored = 0;
    int count = kIterations;
    const auto values = [&] { std::fprintf(out, "values %d %d %d %d\n", a, 0, u, last); };
    const auto step = [&](int line) { std::fprintf(out, "select %d\ncurrent %d\n", line, line); };
    do {
        step(0);
        a = stored;
        values();
        step(1);
        a += 5;
        last = a;
        values();
        step(2);
        stored = a;
        std::fprintf(out, "listing 12\nselect 2\n");
        values();
        step(3);
        u = count;
        values();
        step(4);
        --u;
        last = u;
        values();
        step(5);
        count = u;
        std::fprintf(out, "listing 12\nselect 5\n");
        values();
        step(6);
        values();
    } while (last > 0);
    step(7);
    std::fprintf(out, "output %d\n", a);
    values();
    step(8);
    std::fprintf(out, "end\n");
    values();
}

std::string captured(void (*run)(std::FILE*))
{
    std::FILE* file = std::tmpfile();
    run(file);
    std::rewind(file);
    std::string bytes;
    char buffer[1 << 16];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.append(buffer, n);
    }
    std::fclose(file);
    return bytes;
}

template <void (*Run)(std::FILE*)>
void printing(benchmark::State& bench)
{
    static const bool same = captured(&traceRun) == captured(&plainRun);
    if (!same) {
        bench.SkipWithError("the plain loop does not print the trace's bytes");
        return;
    }
    std::FILE* sink = std::fopen("/dev/null", "wb");
    if (sink == nullptr) {
        bench.SkipWithError("cannot open /dev/null");
        return;
    }
    const long steps = 7L * kIterations + 2;
    for (auto _ : bench) {
        Run(sink);
    }
    std::fclose(sink);
    bench.counters["step"] = benchmark::Counter(static_cast<double>(steps) * static_cast<double>(bench.iterations()),
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void plainLoop(benchmark::State& bench) { printing<&plainRun>(bench); }
void tavloTrace(benchmark::State& bench) { printing<&traceRun>(bench); }
BENCHMARK(plainLoop)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(tavloTrace)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
