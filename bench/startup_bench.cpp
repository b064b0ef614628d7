// Start-up of the application beside a bare toolkit program: each iteration
// starts the probe as a new process and waits until its window has painted
// and it has quit. The time is wall-clock; peak_rss_kib is the largest
// resident set any run of that probe had.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>

extern char** environ;

namespace {

void startProbe(benchmark::State& state, const char* path)
{
    long peak = 0;
    for (auto _ : state) {
        pid_t pid = 0;
        char* argv[] = {const_cast<char*>(path), nullptr};
        if (posix_spawn(&pid, path, nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start the probe");
            return;
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the probe failed");
            return;
        }
        peak = std::max(peak, usage.ru_maxrss);
    }
    state.counters["peak_rss_kib"] = static_cast<double>(peak);
}

void bareToolkitProgram(benchmark::State& state) { startProbe(state, TAVLO_BARE_PROBE); }
BENCHMARK(bareToolkitProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

void application(benchmark::State& state) { startProbe(state, TAVLO_APPLICATION_PROBE); }
BENCHMARK(application)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // The probes show their windows offscreen unless a display is chosen.
    setenv("QT_QPA_PLATFORM", getenv("QT_QPA_PLATFORM") ? getenv("QT_QPA_PLATFORM") : "offscreen", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
