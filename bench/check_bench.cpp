// tavlo-check on a class: a thousand program files, each checked against
// ten cases of about 10^5 steps, on one worker and on one per core; the
// scaling is the ratio of the programs checked per second. The most results
// waiting at once shows that memory does not grow with the class.
//
// The bare reference runs the same worker counts over the same number of
// equal pieces of work, each a plain loop on registers with nothing shared
// between the threads: what this machine allows. The checker's scaling is
// quoted as a ratio to the reference's scaling in the same run, so that a
// machine whose all-core clock is below its one-core clock is not counted
// against the checker.
#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "check_pipeline.h"
#include "check_run.h"
#include "exercise.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPrograms = 1000;
constexpr int kCases = 10;

// Reads a count, then adds 5 that many times: 7 steps a round.
const std::string kProgram =
    "get u\r\nstru 0013\r\nloda 0011\r\nadd 0012\r\nstra 0011\r\nlodu 0013\r\ndec u\r\nstru 0013\r\njgt 0002\r\n"
    "put a\r\nhalt\r\n0\r\n5\r\n0";

struct Class {
    fs::path folder;
    std::vector<std::string> programs;
    tavlo::check::Exercise exercise;

    Class()
    {
        folder = fs::temp_directory_path() / ("tavlo-check-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        for (int i = 0; i < kPrograms; ++i) {
            const fs::path path = folder / ("program-" + std::to_string(i) + ".txt");
            std::ofstream(path, std::ios::binary) << kProgram;
            programs.push_back(path.string());
        }
        std::string text;
        for (int c = 0; c < kCases; ++c) {
            // 2 + 7 * 14285 + 2 = 99999 steps.
            const int count = 14285 - c;
            text += "case " + std::to_string(c) + "\nget " + std::to_string(count) + "\nput " +
                    std::to_string(5 * count) + "\n";
        }
        exercise = *tavlo::check::parseExercise(text).exercise;
    }
    ~Class()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

const Class& theClass()
{
    static const Class made;
    return made;
}

// Arguments: the programs checked, and the workers (0: one per core).
void checkClass(benchmark::State& bench)
{
    const Class& c = theClass();
    const auto programs = static_cast<std::size_t>(bench.range(0));
    const unsigned jobs = bench.range(1) != 0 ? static_cast<unsigned>(bench.range(1)) : std::thread::hardware_concurrency();
    const std::vector<std::string> some(c.programs.begin(), c.programs.begin() + static_cast<std::ptrdiff_t>(programs));
    std::size_t passed = 0;
    std::size_t mostWaiting = 0;
    for (auto _ : bench) {
        passed = 0;
        const tavlo::check::PipelineFigures figures =
            tavlo::check::checkPrograms(some, c.exercise, jobs, [&](const tavlo::check::ProgramResult& result) {
                for (const tavlo::check::CaseResult& r : result.cases) {
                    passed += r.verdict == tavlo::check::Verdict::Passed ? 1 : 0;
                }
            });
        mostWaiting = figures.mostWaiting;
    }
    if (passed != programs * kCases) {
        bench.SkipWithError("a case did not pass");
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    bench.counters["workers"] = jobs;
    bench.counters["programs_per_s"] =
        benchmark::Counter(static_cast<double>(programs) * static_cast<double>(bench.iterations()),
                           benchmark::Counter::kIsRate);
    bench.counters["most_waiting"] = static_cast<double>(mostWaiting);
    bench.counters["max_rss_kib"] = static_cast<double>(usage.ru_maxrss);
}
// A piece of the reference takes about as long as checking one program on
// one worker. It comes in two kinds, both on data of the worker's own: a
// chain of dependent multiply-adds that the compiler can neither vectorise
// nor fold away, which waits on each result and leaves most of a core idle;
// and a walk through the lines of a copy of the program's text, finding
// each line feed as the fetch of a step does, which keeps a core as busy as
// the checker's steps do.
enum class Kind : std::int64_t { Chain, Lines };
constexpr std::uint64_t kChainRounds = 50'000'000;
constexpr std::uint64_t kLineWalks = 1'000'000;

std::uint64_t referencePiece(Kind kind, std::uint64_t seed)
{
    std::uint64_t x = seed;
    if (kind == Kind::Chain) {
        for (std::uint64_t i = 0; i < kChainRounds; ++i) {
            x = x * 6364136223846793005ULL + 1442695040888963407ULL;
            x ^= x >> 29;
        }
        return x;
    }
    const std::string text = kProgram;
    for (std::uint64_t i = 0; i < kLineWalks; ++i) {
        std::size_t begin = 0;
        while (begin < text.size()) {
            std::size_t end = text.find('\n', begin);
            if (end == std::string::npos) {
                end = text.size();
            }
            x += static_cast<unsigned char>(text[begin]) ^ (end - begin) ^ (x >> 7);
            begin = end + 1;
        }
        benchmark::DoNotOptimize(text.data());
    }
    return x;
}

// The checker's own runs, one program's cases a piece, each worker with a
// machine of its own and the text already read, but without the pipeline,
// the files or the results: what is left of the checker's scaling when
// everything shared is taken away.
void stepsWithoutPipeline(benchmark::State& bench)
{
    const Class& c = theClass();
    const auto pieces = static_cast<std::size_t>(bench.range(0));
    const unsigned jobs = bench.range(1) != 0 ? static_cast<unsigned>(bench.range(1)) : std::thread::hardware_concurrency();
    for (auto _ : bench) {
        std::vector<std::size_t> passed(jobs);
        std::vector<std::thread> workers;
        for (unsigned w = 0; w < jobs; ++w) {
            workers.emplace_back([w, jobs, pieces, &c, &passed] {
                auto machine = std::make_unique<tavlo::MachineState>();
                std::size_t mine = 0;
                for (std::size_t i = w; i < pieces; i += jobs) {
                    for (const tavlo::check::Case& one : c.exercise.cases) {
                        mine += tavlo::check::runCase(*machine, kProgram, one).verdict ==
                                        tavlo::check::Verdict::Passed
                                    ? 1U
                                    : 0U;
                    }
                }
                passed[w] = mine;
            });
        }
        for (std::thread& worker : workers) {
            worker.join();
        }
        std::size_t all = 0;
        for (const std::size_t mine : passed) {
            all += mine;
        }
        if (all != pieces * kCases) {
            bench.SkipWithError("a case did not pass");
        }
    }
    bench.counters["workers"] = jobs;
    bench.counters["programs_per_s"] =
        benchmark::Counter(static_cast<double>(pieces) * static_cast<double>(bench.iterations()),
                           benchmark::Counter::kIsRate);
}

// Workers pinned one to each CPU (worker w to CPU w), all at once, each
// timing its own ten pieces: the slowest, the fastest and the mean worker's
// pieces a second. On a machine whose CPUs run a kind of work at different
// speeds, or at different speeds from one run to the next, these show it
// where a wall time cannot; a CPU that other programs share slows its
// worker too. Arguments: the workers (0: one per core), and what a piece
// is: -1 one program's cases in the checker, or a kind of the reference.
constexpr std::int64_t kCheckerPiece = -1;

void pinnedWorkers(benchmark::State& bench)
{
    const Class& c = theClass();
    const unsigned jobs = bench.range(0) != 0 ? static_cast<unsigned>(bench.range(0)) : std::thread::hardware_concurrency();
    const std::int64_t piece = bench.range(1);
    constexpr int kPiecesEach = 10;
    std::vector<double> rates(jobs);
    std::atomic<bool> pinned{true};
    std::uint64_t total = 0;
    for (auto _ : bench) {
        std::vector<std::uint64_t> sums(jobs);
        std::vector<std::thread> workers;
        for (unsigned w = 0; w < jobs; ++w) {
            workers.emplace_back([w, piece, &c, &rates, &sums, &pinned] {
                cpu_set_t cpus;
                CPU_ZERO(&cpus);
                CPU_SET(w, &cpus);
                if (pthread_setaffinity_np(pthread_self(), sizeof cpus, &cpus) != 0) {
                    pinned = false;
                }
                auto machine = std::make_unique<tavlo::MachineState>();
                std::uint64_t sum = 0;
                const auto start = std::chrono::steady_clock::now();
                for (int i = 0; i < kPiecesEach; ++i) {
                    if (piece == kCheckerPiece) {
                        for (const tavlo::check::Case& one : c.exercise.cases) {
                            sum += tavlo::check::runCase(*machine, kProgram, one).steps;
                        }
                    } else {
                        sum += referencePiece(static_cast<Kind>(piece), static_cast<std::uint64_t>(i) + 1);
                    }
                }
                const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
                rates[w] = kPiecesEach / took.count();
                sums[w] = sum;
            });
        }
        for (std::thread& worker : workers) {
            worker.join();
        }
        total += std::accumulate(sums.begin(), sums.end(), std::uint64_t{0});
    }
    benchmark::DoNotOptimize(total);
    if (!pinned) {
        bench.SkipWithError("a worker could not be pinned to its CPU");
        return;
    }
    bench.counters["workers"] = jobs;
    bench.counters["slowest_per_s"] = *std::min_element(rates.begin(), rates.end());
    bench.counters["fastest_per_s"] = *std::max_element(rates.begin(), rates.end());
    bench.counters["mean_per_s"] = std::accumulate(rates.begin(), rates.end(), 0.0) / jobs;
}

// Arguments as checkClass's: the pieces (one per program) and the workers;
// then the kind. Worker w takes pieces w, w + jobs, ..., so the last round
// leaves workers idle exactly as the checker's last programs do; each
// worker keeps its sum on its own stack and gives it back only when done.
void bareReference(benchmark::State& bench)
{
    const auto pieces = static_cast<std::size_t>(bench.range(0));
    const unsigned jobs = bench.range(1) != 0 ? static_cast<unsigned>(bench.range(1)) : std::thread::hardware_concurrency();
    const auto kind = static_cast<Kind>(bench.range(2));
    std::uint64_t total = 0;
    for (auto _ : bench) {
        std::vector<std::uint64_t> sums(jobs);
        std::vector<std::thread> workers;
        for (unsigned w = 0; w < jobs; ++w) {
            workers.emplace_back([w, jobs, pieces, kind, &sums] {
                std::uint64_t sum = 0;
                for (std::size_t i = w; i < pieces; i += jobs) {
                    sum += referencePiece(kind, i + 1);
                }
                sums[w] = sum;
            });
        }
        for (std::thread& worker : workers) {
            worker.join();
        }
        for (const std::uint64_t sum : sums) {
            total += sum;
        }
    }
    benchmark::DoNotOptimize(total);
    bench.counters["workers"] = jobs;
    bench.counters["programs_per_s"] =
        benchmark::Counter(static_cast<double>(pieces) * static_cast<double>(bench.iterations()),
                           benchmark::Counter::kIsRate);
}

// One worker checks a tenth of the class; the rates compare. Seven workers
// show the scaling where a busy machine still has that many cores free.
BENCHMARK(checkClass)
    ->Args({kPrograms / 10, 1})
    ->Args({kPrograms / 10, 7})
    ->Args({kPrograms / 10, 0})
    ->Args({kPrograms, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(stepsWithoutPipeline)
    ->Args({kPrograms / 10, 1})
    ->Args({kPrograms / 10, 7})
    ->Args({kPrograms / 10, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(pinnedWorkers)
    ->ArgsProduct({{1, 7, 0}, {kCheckerPiece, static_cast<std::int64_t>(Kind::Lines)}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(bareReference)
    ->ArgsProduct({{kPrograms / 10}, {1, 7, 0}, {static_cast<std::int64_t>(Kind::Chain), static_cast<std::int64_t>(Kind::Lines)}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
