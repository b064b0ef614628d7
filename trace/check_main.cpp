// tavlo-check: runs every program of a class against every case of an
// exercise and reports, per program and case, whether it passed. See the
// README for the exercise format, the reports and sharding.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "check_merge.h"
#include "check_pipeline.h"
#include "check_report.h"
#include "check_run.h"
#include "exercise.h"
#include "printable.h"
#include "utf8_arguments.h"
#ifdef _WIN32
#include <windows.h>

#include "utf16.h"
#endif

namespace {

namespace fs = std::filesystem;
using namespace tavlo::check;

enum ExitCode : int {
    kAllPassed = 0,
    kSomeNotPassed = 1,
    kUsageOrFile = 2,
};

constexpr const char* kUsage =
    "usage: tavlo-check [--csv FILE] [--junit FILE] [--shard K/N] [--jobs N] [--quiet] EXERCISE PROGRAM|FOLDER...\n"
    "       tavlo-check --merge OUTPUT REPORT...";

struct Options {
    std::string exercise;
    std::vector<std::string> programs;
    std::string csv;
    std::string junit;
    bool quiet = false;
    unsigned shard = 1;
    unsigned shards = 1;
    unsigned jobs = 0;  // 0: one per core
    bool merge = false;
};

int fail(const std::string& message)
{
    std::fprintf(stderr, "tavlo-check: %s\n", message.c_str());
    return kUsageOrFile;
}

std::optional<unsigned> positive(std::string_view text)
{
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    const auto value = static_cast<unsigned>(std::stoul(std::string(text)));
    return value > 0 ? std::optional<unsigned>(value) : std::nullopt;
}

std::string parseOptions(int argc, char** argv, Options& options)
{
    std::vector<std::string> plain;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                return false;
            }
            out = argv[++i];
            return true;
        };
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            plain.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--merge") {
            options.merge = true;
        } else if (arg == "--csv" || arg == "--junit") {
            if (!value(arg == "--csv" ? options.csv : options.junit)) {
                return std::string(arg) + " needs a FILE to write";
            }
        } else if (arg == "--jobs") {
            std::string jobs;
            const std::optional<unsigned> n = value(jobs) ? positive(jobs) : std::nullopt;
            if (!n) {
                return "--jobs needs a whole number of workers, at least 1";
            }
            options.jobs = *n;
        } else if (arg == "--shard") {
            std::string shard;
            value(shard);
            const std::size_t slash = shard.find('/');
            const std::optional<unsigned> k = slash == std::string::npos ? std::nullopt : positive(shard.substr(0, slash));
            const std::optional<unsigned> n = slash == std::string::npos ? std::nullopt : positive(shard.substr(slash + 1));
            if (!k || !n || *k > *n) {
                return "--shard needs K/N, the K-th of N parts, 1 <= K <= N (as 2/5)";
            }
            options.shard = *k;
            options.shards = *n;
        } else {
            return "unknown option '" + tavlo::text::printable(arg) + "'";
        }
    }
    if (options.merge) {
        if (plain.size() < 2) {
            return "--merge needs the OUTPUT to write and at least one REPORT";
        }
        options.exercise = plain.front();  // the output, for a merge
        options.programs.assign(plain.begin() + 1, plain.end());
        return {};
    }
    if (plain.size() < 2) {
        return "an EXERCISE and at least one PROGRAM or FOLDER are needed";
    }
    options.exercise = plain.front();
    options.programs.assign(plain.begin() + 1, plain.end());
    return {};
}

// Names are UTF-8 inside the tool; on Windows the system's paths are UTF-16.
fs::path toPath(const std::string& name)
{
#ifdef _WIN32
    const std::optional<std::u16string> wide = tavlo::text::toUtf16(name);
    return wide ? fs::path(std::wstring(wide->begin(), wide->end())) : fs::path();
#else
    return fs::path(name);
#endif
}

// With "/" between the names of folders, on every system.
std::string fromPath(const fs::path& path)
{
#ifdef _WIN32
    const std::wstring wide = path.generic_wstring();
    return tavlo::text::toUtf8(std::u16string(wide.begin(), wide.end()));
#else
    return path.generic_string();
#endif
}

std::FILE* openForWriting(const std::string& name)
{
#ifdef _WIN32
    return _wfopen(toPath(name).c_str(), L"wb");
#else
    return std::fopen(name.c_str(), "wb");
#endif
}

bool readWhole(const std::string& name, std::string& bytes)
{
    std::ifstream in(toPath(name), std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    bytes = all.str();
    return !in.bad();
}

// A folder stands for every file under it, in the order of their names'
// bytes; names starting with a dot (a system's own files) are passed over.
// Anything else given is a program, readable or not: the check says so.
void collect(const std::string& given, std::vector<std::string>& programs)
{
    std::error_code error;
    const fs::path path = toPath(given);
    if (!fs::is_directory(path, error)) {
        programs.push_back(given);
        return;
    }
    std::vector<std::string> found;
    const std::string folder = given.ends_with('/') || given.ends_with('\\') ? given : given + "/";
    fs::recursive_directory_iterator it(path, fs::directory_options::none, error);
    if (error) {
        programs.push_back(given);
        return;
    }
    for (; it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error) {
            break;
        }
        const std::string leaf = fromPath(it->path().filename());
        if (leaf.starts_with(".")) {
            if (it->is_directory(error)) {
                it.disable_recursion_pending();
            }
            continue;
        }
        // The folder as given, then the rest with "/" on every system, so
        // that a report names a program alike wherever it was made.
        if (!it->is_directory(error)) {
            found.push_back(folder + fromPath(it->path().lexically_relative(path)));
        }
    }
    std::sort(found.begin(), found.end());
    programs.insert(programs.end(), found.begin(), found.end());
}

struct ReportFile {
    std::string name;
    std::FILE* file = nullptr;
    std::unique_ptr<Report> report;
};

int check(const Options& options)
{
    std::string text;
    if (!readWhole(options.exercise, text)) {
        return fail("cannot read the exercise " + tavlo::text::printable(options.exercise));
    }
    const ExerciseRead read = parseExercise(text);
    if (!read.exercise) {
        return fail(tavlo::text::printable(options.exercise) + ", " + read.error);
    }
    const Exercise& exercise = *read.exercise;

    std::vector<std::string> all;
    for (const std::string& given : options.programs) {
        collect(given, all);
    }
    // Folders with no file in them make no class: that is a mistake, not a
    // class in which everybody passed.
    if (all.empty()) {
        return fail("no program file in " + tavlo::text::printable(options.programs.front()) +
                    (options.programs.size() > 1 ? " or the others given" : ""));
    }
    // Shard K of N is the K-th of N runs of programs in this fixed order, so
    // that the shards' reports, one after another, are the whole report.
    const std::size_t first = all.size() * (options.shard - 1) / options.shards;
    const std::size_t last = all.size() * options.shard / options.shards;
    const std::vector<std::string> programs(all.begin() + static_cast<std::ptrdiff_t>(first),
                                            all.begin() + static_cast<std::ptrdiff_t>(last));

    std::vector<ReportFile> reports;
    if (!options.quiet) {
        reports.push_back({"standard output", stdout, tableReport(stdout, exercise, programs)});
    }
    for (const auto& [name, make] : {std::pair{options.csv, &csvReport}, std::pair{options.junit, &junitReport}}) {
        if (name.empty()) {
            continue;
        }
        std::FILE* file = openForWriting(name);
        if (file == nullptr) {
            const int error = errno;
            for (ReportFile& r : reports) {
                if (r.file != stdout) {
                    std::fclose(r.file);
                }
            }
            return fail("cannot write " + tavlo::text::printable(name) + ": " + std::strerror(error));
        }
        reports.push_back({name, file, make(file, exercise)});
    }

    unsigned jobs = options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
    jobs = static_cast<unsigned>(std::min<std::size_t>(jobs, std::max<std::size_t>(programs.size(), 1)));
    bool allPassed = true;
    checkPrograms(programs, exercise, jobs, [&](const ProgramResult& result) {
        for (const CaseResult& c : result.cases) {
            allPassed = allPassed && c.verdict == Verdict::Passed;
        }
        for (ReportFile& r : reports) {
            r.report->program(result);
        }
    });
    bool written = true;
    for (ReportFile& r : reports) {
        if (!r.report->finish() || (r.file != stdout && std::fclose(r.file) != 0)) {
            std::fprintf(stderr, "tavlo-check: cannot write %s\n", tavlo::text::printable(r.name).c_str());
            written = false;
        }
    }
    if (!written) {
        return kUsageOrFile;
    }
    return allPassed ? kAllPassed : kSomeNotPassed;
}

int merge(const Options& options)
{
    std::vector<std::string> parts;
    for (const std::string& name : options.programs) {
        std::string bytes;
        if (!readWhole(name, bytes)) {
            return fail("cannot read the report " + tavlo::text::printable(name));
        }
        parts.push_back(std::move(bytes));
    }
    const MergeResult merged = mergeReports(parts);
    if (!merged.error.empty()) {
        return fail(merged.error);
    }
    std::FILE* out = openForWriting(options.exercise);
    if (out == nullptr) {
        return fail("cannot write " + tavlo::text::printable(options.exercise) + ": " + std::strerror(errno));
    }
    const bool ok = std::fwrite(merged.bytes.data(), 1, merged.bytes.size(), out) == merged.bytes.size();
    if (std::fclose(out) != 0 || !ok) {
        return fail("cannot write " + tavlo::text::printable(options.exercise));
    }
    return merged.allPassed ? kAllPassed : kSomeNotPassed;
}

}  // namespace

#ifdef _WIN32
// The tool writes UTF-8. A console window shows bytes in its own code page
// (932 on a Japanese Windows), where every Japanese name would come out
// garbled; for as long as the tool runs, the console reads UTF-8 instead.
// Output to a file or a pipe is the same bytes either way.
class Utf8Console {
public:
    Utf8Console() : previous_(GetConsoleOutputCP())
    {
        DWORD mode = 0;
        const bool console = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != FALSE ||
                             GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != FALSE;
        changed_ = console && previous_ != CP_UTF8 && SetConsoleOutputCP(CP_UTF8) != FALSE;
    }
    ~Utf8Console()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        if (changed_) {
            SetConsoleOutputCP(previous_);
        }
    }
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

private:
    UINT previous_;
    bool changed_ = false;
};
#endif

int run(int argc, char** argv)
{
#ifdef _WIN32
    const Utf8Console console;
#endif
    Options options;
    if (const std::string problem = parseOptions(argc, argv, options); !problem.empty()) {
        return fail(problem + "\n" + kUsage);
    }
    return options.merge ? merge(options) : check(options);
}

#ifdef _WIN32
int wmain(int argc, wchar_t** wideArgv) { return tavlo::trace::runWithUtf8Arguments(argc, wideArgv, run); }
#else
int main(int argc, char** argv) { return run(argc, argv); }
#endif
