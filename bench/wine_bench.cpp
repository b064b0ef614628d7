// The Windows build's run dialog under Wine: bench/windows/run_dialog_probe
// steps two dialogs on a listing of about 5000 lines, one whose timed step
// stores a new number into a line, one whose timed step increments, the two
// interleaved in one process, and prints each time (click to the end of the
// painting it caused). This benchmark runs it once, in the Wine prefix of
// the Windows build's tests, and reports the times as iterations; the
// ratio is that of the two medians.
//
//   scripts/build-windows && build/bench/wine_bench
//
// TAVLO_WINDOWS_BUILD names another Windows build folder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kRounds = 200;

std::string windowsBuild()
{
    const char* folder = std::getenv("TAVLO_WINDOWS_BUILD");
    return folder != nullptr ? folder : TAVLO_DEFAULT_WINDOWS_BUILD;
}

// Every time the probe printed, by what it timed; empty when it could not
// run, with `error` saying why.
const std::map<std::string, std::vector<double>>& probeTimes(std::string& error)
{
    static std::string failure;
    static const std::map<std::string, std::vector<double>> times = [] {
        std::map<std::string, std::vector<double>> read;
        const std::string build = windowsBuild();
        const std::string command = "WINEPREFIX='" + build + "/wine-prefix' WINEDEBUG=-all " +
                                    "WINEDLLOVERRIDES='mscoree,mshtml=' wine '" + build +
                                    "/bench/windows/run_dialog_probe.exe' " + std::to_string(kRounds) +
                                    " 2>/dev/null";
        FILE* output = popen(command.c_str(), "r");
        if (output == nullptr) {
            failure = "cannot start wine";
            return read;
        }
        char line[128];
        while (std::fgets(line, sizeof line, output) != nullptr) {
            std::istringstream fields(line);
            std::string what;
            double seconds = 0;
            if (fields >> what >> seconds) {
                read[what].push_back(seconds);
            }
        }
        if (pclose(output) != 0 || read["store"].size() != static_cast<std::size_t>(kRounds)) {
            failure = "the probe did not run under Wine; build it with scripts/build-windows (" + build + ")";
            read.clear();
        }
        return read;
    }();
    error = failure;
    return times;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void reportTimes(benchmark::State& state, const char* what)
{
    std::string error;
    const auto& times = probeTimes(error);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::vector<double>& measured = times.at(what);
    std::size_t next = 0;
    for (auto _ : state) {
        state.SetIterationTime(measured[next++ % measured.size()]);
    }
}

void wineStoreStep(benchmark::State& state) { reportTimes(state, "store"); }
BENCHMARK(wineStoreStep)->UseManualTime()->Iterations(kRounds)->Unit(benchmark::kMicrosecond);

void wineOrdinaryStep(benchmark::State& state) { reportTimes(state, "ordinary"); }
BENCHMARK(wineOrdinaryStep)->UseManualTime()->Iterations(kRounds)->Unit(benchmark::kMicrosecond);

void wineStoreOverOrdinary(benchmark::State& state)
{
    std::string error;
    const auto& times = probeTimes(error);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
    }
    state.counters["ratio"] = median(times.at("store")) / median(times.at("ordinary"));
}
BENCHMARK(wineStoreOverOrdinary)->Iterations(1);

}  // namespace
