// The Windows build under Wine, in the Wine prefix of its tests; each probe
// runs once, and its times are reported as iterations.
//
// The run dialog: bench/windows/run_dialog_probe steps two dialogs on a
// listing of about 5000 lines, one whose timed step stores a new number into
// a line, one whose timed step increments, the two interleaved in one
// process, and prints each time (click to the end of the painting it
// caused); the ratio is that of the two medians.
//
// Start-up: bench/windows/startup_launcher starts tavlo.exe and
// bench/windows/bare_window.exe (the same window class, menu, multi-line
// EDIT and manifest, and nothing else) by turns, and prints the time to each
// one's first visible window and its working set once it waits for input;
// the ratios are those of tavlo.exe's medians to the bare program's.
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
constexpr int kStarts = 30;

std::string windowsBuild()
{
    const char* folder = std::getenv("TAVLO_WINDOWS_BUILD");
    return folder != nullptr ? folder : TAVLO_DEFAULT_WINDOWS_BUILD;
}

using Table = std::map<std::string, std::vector<std::vector<double>>>;

// Runs `program` of the Windows build under Wine with `arguments` and reads
// its lines: a name and numbers each, by name. Empty when it failed.
Table runUnderWine(const std::string& program, const std::string& arguments)
{
    Table read;
    const std::string build = windowsBuild();
    const std::string command = "WINEPREFIX='" + build + "/wine-prefix' WINEDEBUG=-all " +
                                "WINEDLLOVERRIDES='mscoree,mshtml=' wine '" + build + "/" + program + "' " +
                                arguments + " 2>/dev/null";
    FILE* output = popen(command.c_str(), "r");
    if (output == nullptr) {
        return read;
    }
    char line[256];
    while (std::fgets(line, sizeof line, output) != nullptr) {
        std::istringstream fields(line);
        std::string what;
        std::vector<double> numbers;
        fields >> what;
        for (double number = 0; fields >> number;) {
            numbers.push_back(number);
        }
        read[what].push_back(numbers);
    }
    if (pclose(output) != 0) {
        read.clear();
    }
    return read;
}

std::string notRun(const std::string& program)
{
    return program + " did not run under Wine; build it with scripts/build-windows (" + windowsBuild() + ")";
}

// The numbers at `index` of each line.
std::vector<double> column(const std::vector<std::vector<double>>& lines, std::size_t index)
{
    std::vector<double> values;
    for (const std::vector<double>& numbers : lines) {
        values.push_back(numbers.at(index));
    }
    return values;
}

// Every time the run dialog probe printed, by what it timed; empty when it
// could not run, with `error` saying why.
const std::map<std::string, std::vector<double>>& probeTimes(std::string& error)
{
    static std::string failure;
    static const std::map<std::string, std::vector<double>> times = [] {
        std::map<std::string, std::vector<double>> read;
        const Table table = runUnderWine("bench/windows/run_dialog_probe.exe", std::to_string(kRounds));
        for (const char* what : {"store", "ordinary"}) {
            if (table.count(what) == 0 || table.at(what).size() != static_cast<std::size_t>(kRounds)) {
                failure = notRun("run_dialog_probe");
                return std::map<std::string, std::vector<double>>{};
            }
            read[what] = column(table.at(what), 0);
        }
        return read;
    }();
    error = failure;
    return times;
}

// Each start's seconds and working set, for the bare program ("0") and
// tavlo.exe ("1").
const Table& startTimes(std::string& error)
{
    static std::string failure;
    static const Table starts = [] {
        const std::string build = windowsBuild();
        Table table = runUnderWine("bench/windows/startup_launcher.exe",
                                   std::to_string(kStarts) + " 'Z:" + build + "/bench/windows/bare_window.exe' 'Z:" +
                                       build + "/shell/tavlo.exe'");
        if (table["0"].size() != static_cast<std::size_t>(kStarts) ||
            table["1"].size() != static_cast<std::size_t>(kStarts)) {
            failure = notRun("startup_launcher");
            table.clear();
        }
        return table;
    }();
    error = failure;
    return starts;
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

void reportStarts(benchmark::State& state, const char* which)
{
    std::string error;
    const Table& starts = startTimes(error);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::vector<double> seconds = column(starts.at(which), 0);
    std::size_t next = 0;
    for (auto _ : state) {
        state.SetIterationTime(seconds[next++ % seconds.size()]);
    }
    state.counters["working_set_mib"] = median(column(starts.at(which), 1)) / (1024.0 * 1024.0);
}

void wineStartBareProgram(benchmark::State& state) { reportStarts(state, "0"); }
BENCHMARK(wineStartBareProgram)->UseManualTime()->Iterations(kStarts)->Unit(benchmark::kMillisecond);

void wineStartTavlo(benchmark::State& state) { reportStarts(state, "1"); }
BENCHMARK(wineStartTavlo)->UseManualTime()->Iterations(kStarts)->Unit(benchmark::kMillisecond);

void wineStartTavloOverBare(benchmark::State& state)
{
    std::string error;
    const Table& starts = startTimes(error);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
    }
    state.counters["time_ratio"] = median(column(starts.at("1"), 0)) / median(column(starts.at("0"), 0));
    state.counters["working_set_ratio"] = median(column(starts.at("1"), 1)) / median(column(starts.at("0"), 1));
}
BENCHMARK(wineStartTavloOverBare)->Iterations(1);

}  // namespace
