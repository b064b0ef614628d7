// Reading and saving program files on the disk the benchmark runs on.
//
// A save's sync of the new content waits for the disk and swamps everything
// else, so each save is measured twice: synced, as the application saves,
// and with that sync skipped, which leaves the cost of the save's own steps
// (the temporary file, the attributes, the look for stale temporaries, the
// rename and the folder's sync, or the in-place copy).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "program_file.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kProgramBytes = 9998;

class Folder {
public:
    Folder()
    {
        std::string pattern = fs::temp_directory_path().string() + "/tavlo-text-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void writeRaw(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

tavlo::text::SaveSystemCalls calls(bool synced)
{
    tavlo::text::SaveSystemCalls result;
    if (!synced) {
        result.fsync = [](int) { return 0; };
    }
    return result;
}

void BM_ReadProgramFile(benchmark::State& state)
{
    const Folder folder;
    const std::string file = folder.file("p.txt");
    writeRaw(file, std::string(kProgramBytes, 'x'));
    for (auto _ : state) {
        benchmark::DoNotOptimize(tavlo::text::readProgramFile(file));
    }
}
BENCHMARK(BM_ReadProgramFile);

// Arguments: synced (0 or 1), and the number of other files in the folder,
// which the look for stale temporaries reads through.
void BM_SaveByRename(benchmark::State& state)
{
    const Folder folder;
    const std::string file = folder.file("p.txt");
    for (int64_t n = 0; n < state.range(1); ++n) {
        writeRaw(folder.file("other-" + std::to_string(n)), "");
    }
    writeRaw(file, "old\n");
    const std::string bytes(kProgramBytes, 'x');
    const tavlo::text::SaveSystemCalls seam = calls(state.range(0) != 0);
    for (auto _ : state) {
        if (!tavlo::text::writeProgramFile(file, bytes, seam).ok) {
            state.SkipWithError("save failed");
        }
    }
}
BENCHMARK(BM_SaveByRename)->Args({1, 0})->Args({0, 0})->Args({0, 10000})->Unit(benchmark::kMicrosecond);

// A second hard link sends the save in place.
void BM_SaveInPlace(benchmark::State& state)
{
    const Folder folder;
    const std::string file = folder.file("p.txt");
    writeRaw(file, std::string(kProgramBytes, 'o'));
    fs::create_hard_link(file, folder.file("link.txt"));
    const std::string bytes(kProgramBytes, 'x');
    const tavlo::text::SaveSystemCalls seam = calls(state.range(0) != 0);
    for (auto _ : state) {
        if (!tavlo::text::writeProgramFile(file, bytes, seam).ok) {
            state.SkipWithError("save failed");
        }
    }
}
BENCHMARK(BM_SaveInPlace)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
