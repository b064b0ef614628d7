// Saves through the Win32 calls killed at random moments: the target's name
// must hold the whole old or the whole new text after every kill, and the
// next save must clear up what the killed ones left.
//
// The saves run in a child process, this same program started with
// --save-loop, which the test ends with TerminateProcess as the system ends
// a program that is killed.
#include "program_file.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tavlo::text {

inline constexpr const wchar_t* kSaveLoopOption = L"--save-loop";
int saveLoop(const std::wstring& target, const std::wstring& eventName);

namespace {

namespace fs = std::filesystem;

constexpr int kKills = 500;
// A kill comes this long after the child has finished its first save, at
// most: a handful of saves under Wine.
constexpr DWORD kLongestDelayMilliseconds = 12;
// How long a child may take to start and save once on a busy machine
// before the test gives up on it; only a broken set-up comes near it.
constexpr DWORD kChildStartBound = 60000;
// Under Wine, CreateProcessW fails with ERROR_INTERNAL_ERROR when the new
// process ended before it had reported its start, and so left no exit code
// of its own: the system's side of the start failed (a fork or Wine's
// loader on a busy machine, say), before any code of this program ran in
// it, so nothing under test was involved and a fresh start is independent
// of the failed one. Such a start
// is tried again, this many times at most; any other error, or this one
// repeated, fails the test.
constexpr int kStartAttempts = 5;

std::string utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string readRaw(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Of different sizes, so that a torn mixture of the two shows.
std::string firstText()
{
    std::string bytes(9998, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>('a' + i % 26);
    }
    return bytes;
}

std::string secondText() { return std::string(6000, 'z') + "\r\n"; }

}  // namespace

// The child: saves the two texts in turn for ever, and sets the event once
// the first save is complete, so that every kill meets a running loop.
int saveLoop(const std::wstring& target, const std::wstring& eventName)
{
    const HANDLE ready = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, eventName.c_str());
    if (ready == nullptr) {
        return 2;
    }
    const std::string path = utf8(fs::path(target));
    const std::string texts[] = {secondText(), firstText()};
    for (unsigned n = 0;; ++n) {
        if (!writeProgramFile(path, texts[n % 2]).ok) {
            return 3;
        }
        if (n == 0) {
            ::SetEvent(ready);
        }
    }
}

namespace {

std::wstring ownPath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// Starts `command` as a new process; on failure, the last error of the last
// attempt, with `child` left empty.
DWORD startChild(const std::wstring& program, std::wstring command, PROCESS_INFORMATION& child, int& retried)
{
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        child = PROCESS_INFORMATION{};
        if (::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &child) != 0) {
            return ERROR_SUCCESS;
        }
        error = ::GetLastError();
        if (error != ERROR_INTERNAL_ERROR) {
            break;
        }
        ++retried;
    }
    child = PROCESS_INFORMATION{};
    return error;
}

std::set<std::wstring> entriesOf(const fs::path& folder)
{
    std::set<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().wstring());
    }
    return names;
}

class KilledWindowsSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("tavlo-kill-test-" + std::to_string(::GetCurrentProcessId()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(KilledWindowsSave, NeverLosesTheNameAndTheNextSaveClearsUp)
{
    const fs::path target = folder_ / "p.txt";
    const std::string first = firstText();
    const std::string second = secondText();
    ASSERT_TRUE(writeProgramFile(utf8(target), first).ok);
    const std::wstring self = ownPath();
    std::mt19937 random(20261230);
    std::uniform_int_distribution<DWORD> delay(0, kLongestDelayMilliseconds);
    int lost = 0;
    int torn = 0;
    int retriedStarts = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        const std::wstring eventName =
            L"tavlo-kill-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(kill);
        const HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
        ASSERT_NE(ready, nullptr);
        const std::wstring command =
            L"\"" + self + L"\" " + kSaveLoopOption + L" \"" + target.wstring() + L"\" " + eventName;
        PROCESS_INFORMATION child{};
        const DWORD startError = startChild(self, command, child, retriedStarts);
        if (startError != ERROR_SUCCESS) {
            ::CloseHandle(ready);
        }
        ASSERT_EQ(startError, static_cast<DWORD>(ERROR_SUCCESS))
            << "the saving child could not be started: error " << startError;
        const HANDLE waited[] = {ready, child.hProcess};
        const DWORD woke = ::WaitForMultipleObjects(2, waited, FALSE, kChildStartBound);
        if (woke == WAIT_OBJECT_0) {
            ::Sleep(delay(random));
        }
        ::TerminateProcess(child.hProcess, 1);
        ::WaitForSingleObject(child.hProcess, INFINITE);
        DWORD exitCode = 0;
        ::GetExitCodeProcess(child.hProcess, &exitCode);
        ::CloseHandle(child.hThread);
        ::CloseHandle(child.hProcess);
        ::CloseHandle(ready);
        ASSERT_EQ(woke, WAIT_OBJECT_0) << "the saving child did not save (exit code " << exitCode << ")";

        if (!fs::exists(target)) {
            ++lost;
        } else if (const std::string now = readRaw(target); now != first && now != second) {
            ++torn;
        }
        std::set<std::wstring> others = entriesOf(folder_);
        others.erase(L"p.txt");
        ASSERT_LE(others.size(), 1U) << "kill " << kill << " left " << others.size() << " files beside the target";
        // A lost name is counted, then given back, so that every kill is tried.
        if (!fs::exists(target)) {
            ASSERT_TRUE(writeProgramFile(utf8(target), first).ok);
        }
    }
    EXPECT_EQ(lost, 0) << "kills after which the name held no file";
    EXPECT_EQ(torn, 0) << "kills after which the name held neither text whole";
    // Informative only: how often the system failed to start a child.
    RecordProperty("child_starts_retried", retriedStarts);

    const WriteResult next = writeProgramFile(utf8(target), "halt\r\n");
    ASSERT_TRUE(next.ok) << next.error;
    EXPECT_EQ(entriesOf(folder_), std::set<std::wstring>{L"p.txt"});
}

}  // namespace
}  // namespace tavlo::text

int wmain(int argc, wchar_t** argv)
{
    if (argc == 4 && std::wstring(argv[1]) == tavlo::text::kSaveLoopOption) {
        return tavlo::text::saveLoop(argv[2], argv[3]);
    }
    // googletest takes the arguments as narrow strings; the tests take none
    // outside ASCII.
    std::vector<std::string> narrow;
    for (int i = 0; i < argc; ++i) {
        std::string arg;
        for (const wchar_t* c = argv[i]; *c != L'\0'; ++c) {
            arg += static_cast<char>(*c);
        }
        narrow.push_back(std::move(arg));
    }
    std::vector<char*> pointers;
    for (std::string& arg : narrow) {
        pointers.push_back(arg.data());
    }
    int count = argc;
    ::testing::InitGoogleTest(&count, pointers.data());
    return RUN_ALL_TESTS();
}
