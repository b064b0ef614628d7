// startup_launcher ROUNDS PROGRAM...: starts each program in turn, ROUNDS
// times, the order turned round every round so that neither always goes
// first, and for each start prints "INDEX SECONDS BYTES": the time from
// CreateProcess to the program's first visible top-level window, and its
// working set once it waits for input. Then it closes that window and waits
// for the program to end. wine_bench runs it under Wine.
#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// How long a program may take to show its window or to end before the run
// counts as failed.
constexpr DWORD kTimeoutMs = 60000;

struct Search {
    DWORD process;
    HWND found;
};

BOOL CALLBACK findShown(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<Search*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->process && IsWindowVisible(window) != FALSE) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

double seconds(LARGE_INTEGER from, LARGE_INTEGER to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Starts `program` and measures it; false when it did not come up or end.
bool measure(const std::wstring& program, double& took, SIZE_T& workingSet)
{
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    LARGE_INTEGER start;
    LARGE_INTEGER shown;
    QueryPerformanceCounter(&start);
    if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process) == FALSE) {
        return false;
    }
    Search search{process.dwProcessId, nullptr};
    const ULONGLONG deadline = GetTickCount64() + kTimeoutMs;
    while (search.found == nullptr && GetTickCount64() < deadline) {
        EnumWindows(findShown, reinterpret_cast<LPARAM>(&search));
        if (search.found == nullptr) {
            Sleep(0);
        }
    }
    QueryPerformanceCounter(&shown);
    took = seconds(start, shown);
    WaitForInputIdle(process.hProcess, kTimeoutMs);
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof(memory);
    workingSet = GetProcessMemoryInfo(process.hProcess, &memory, sizeof(memory)) != FALSE ? memory.WorkingSetSize : 0;
    if (search.found != nullptr) {
        PostMessageW(search.found, WM_CLOSE, 0, 0);
    }
    const bool ended = WaitForSingleObject(process.hProcess, kTimeoutMs) == WAIT_OBJECT_0;
    if (!ended) {
        TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return search.found != nullptr && ended;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_launcher ROUNDS PROGRAM...\n");
        return 2;
    }
    const int rounds = _wtoi(argv[1]);
    std::vector<std::wstring> programs(argv + 2, argv + argc);
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < programs.size(); ++i) {
            const std::size_t which = round % 2 == 0 ? i : programs.size() - 1 - i;
            double took = 0;
            SIZE_T workingSet = 0;
            if (!measure(programs[which], took, workingSet)) {
                std::fprintf(stderr, "program %zu did not start, show a window and end\n", which);
                return 1;
            }
            std::printf("%zu %.9f %llu\n", which, took, static_cast<unsigned long long>(workingSet));
            std::fflush(stdout);
        }
    }
    return 0;
}
