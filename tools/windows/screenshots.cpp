// tavlo-windows-screenshots: shows the windows of the Win32 build one after
// another, each as a learner would see it, for tools/windows-screenshots to
// take its picture from the X display Wine draws on.
//
//   tavlo-windows-screenshots dialogs      the run dialog mid-run, the data
//                                          input dialog, the error box and
//                                          the Open dialog, in this process
//   tavlo-windows-screenshots main-window  the main window of a tavlo.exe
//                                          running beside it, after opening
//                                          the program file through its menu
//
// It talks to the script on its standard streams: for each window it writes
// "window NAME LEFT TOP RIGHT BOTTOM" (the window's rectangle on the screen)
// and waits for a line back, the picture taken; "done" ends the run. Both
// modes work in the current folder, where `dialogs` first writes the program
// file that the Open dialog lists and the main window opens.
#include <windows.h>

#include <commdlg.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "cp932.h"
#include "dialogs.h"
#include "machine.h"
#include "menu.h"
#include "run_dialog.h"
#include "sample_program.h"

namespace {

namespace ids = tavlo::resources::run_dialog;
using namespace std::chrono_literals;

constexpr const wchar_t* kProgramFile = L"合計.txt";
constexpr const wchar_t* kRunCaption = L"プログラム実行";
constexpr const wchar_t* kInputCaption = L"データを入力して下さい。";
constexpr const wchar_t* kErrorCaption = L"プログラムが異常です。";
constexpr const wchar_t* kOpenTitle = L"Tavloのソースファイルを選択して下さい。";
// The file name field of the Explorer-style file dialogs.
constexpr int kFileNameCombo = 0x047C;

// A run that reads a number, then adds 7 to it three times with an output
// after each sum, with the smallest number in r all along, and at last
// divides by zero: the run dialog mid-run shows every kind of field filled,
// the widest number among them, and the end gives the error box.
std::string runProgram()
{
    return tavlo::platform::cp932::encode(
        u"get a       数を入力\r\nlodr 0012   いちばん小さい数\r\nput a\r\nadd 0013    足す\r\nput a\r\n"
        u"lodu 0014\r\ndec u\r\nstru 0014\r\njgt 0003    くり返す\r\ndiv 0015    0で割る\r\nhalt\r\n\r\n"
        u"-2147483648\r\n7\r\n3\r\n0");
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "tavlo-windows-screenshots: %s\n", what);
    std::fflush(stderr);
    ExitProcess(1);
}

bool writeFile(const wchar_t* name, const std::string& bytes)
{
    HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != FALSE &&
                    written == bytes.size();
    return CloseHandle(file) != FALSE && ok;
}

// A visible window of the given class and caption, waited for.
HWND waitForWindow(const wchar_t* windowClass, const wchar_t* caption)
{
    for (auto waited = 0ms; waited < 20s; waited += 50ms) {
        HWND window = FindWindowW(windowClass, caption);
        if (window != nullptr && IsWindowVisible(window) != FALSE) {
            return window;
        }
        std::this_thread::sleep_for(50ms);
    }
    fail("a window never appeared");
}

void waitUntilGone(HWND window)
{
    for (auto waited = 0ms; IsWindow(window) != FALSE && IsWindowVisible(window) != FALSE; waited += 50ms) {
        if (waited > 20s) {
            fail("a window never closed");
        }
        std::this_thread::sleep_for(50ms);
    }
}

// Hands the script the window's rectangle once it has been drawn, and waits
// until the picture is taken.
void picture(const char* name, HWND window)
{
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    std::this_thread::sleep_for(700ms);
    RECT r{};
    GetWindowRect(window, &r);
    std::printf("window %s %ld %ld %ld %ld\n", name, r.left, r.top, r.right, r.bottom);
    std::fflush(stdout);
    char answer[64];
    if (std::fgets(answer, sizeof answer, stdin) == nullptr) {
        fail("the script stopped answering");
    }
}

// A click on a dialog's button as the button reports it. Sent, it returns
// once the command is carried out; a command that opens a modal window must
// be posted, since it returns only when that window closes.
WPARAM clicked(int id) { return MAKEWPARAM(id, BN_CLICKED); }
void press(HWND dialog, int id) { SendMessageW(dialog, WM_COMMAND, clicked(id), 0); }
void pressPosted(HWND dialog, int id) { PostMessageW(dialog, WM_COMMAND, clicked(id), 0); }

// The user of the dialogs, in a thread of its own while the program's
// thread runs them modally.
void driveDialogs()
{
    HWND run = waitForWindow(L"#32770", kRunCaption);
    // The first step is the `get`.
    pressPosted(run, ids::kStepButton);
    HWND input = waitForWindow(L"#32770", kInputCaption);
    SetDlgItemTextW(input, tavlo::resources::input_dialog::kNumberBox, L"5");
    SendDlgItemMessageW(input, tavlo::resources::input_dialog::kNumberBox, EM_SETSEL, 1, 1);
    picture("data-input", input);
    pressPosted(input, tavlo::resources::kOkCommand);
    waitUntilGone(input);

    // Loaded r, put, add and put, then the loop twice round: the listing
    // selects line 4, four outputs stand in their list.
    for (int step = 2; step <= 17; ++step) {
        press(run, ids::kStepButton);
    }
    picture("run-dialog", run);

    // The loop ends, and the division by zero fails.
    for (int step = 18; step <= 21; ++step) {
        press(run, ids::kStepButton);
    }
    pressPosted(run, ids::kStepButton);
    HWND box = waitForWindow(L"#32770", kErrorCaption);
    picture("error-box", box);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    waitUntilGone(box);
    PostMessageW(run, WM_COMMAND, IDCANCEL, 0);

    HWND open = waitForWindow(L"#32770", kOpenTitle);
    picture("open-dialog", open);
    PostMessageW(open, WM_COMMAND, IDCANCEL, 0);
}

// The Open dialog with what the program's Open command gives it.
void showOpenDialog()
{
    wchar_t path[1025] = {};
    wchar_t title[1025] = {};
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.lpstrFilter = L"Tavloのソースファイル(*.*)\0*.*\0";
    dialog.lpstrFile = path;
    dialog.nMaxFile = 1025;
    dialog.lpstrFileTitle = title;
    dialog.nMaxFileTitle = 1025;
    dialog.lpstrTitle = kOpenTitle;
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    dialog.lpstrDefExt = L"*";
    GetOpenFileNameW(&dialog);
}

int dialogs()
{
    if (!writeFile(kProgramFile, tavlo::tools::sixtyLineProgram())) {
        fail("cannot write the program file");
    }
    std::thread user(driveDialogs);
    static tavlo::MachineState machine;
    const std::string program = runProgram();
    tavlo::runwin::runProgram(tavlo::platform::WindowRef(), program, machine);
    showOpenDialog();
    user.join();
    return 0;
}

// Opens the program file in the main window of the tavlo.exe running beside
// this process, through its menu's Open command and the Open dialog, as a
// user would, and scrolls the editor to the middle of the program.
int mainWindow()
{
    HWND main = waitForWindow(L"TavloRZ", nullptr);
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(tavlo::resources::menu::kOpen, 0), 0);
    HWND open = waitForWindow(L"#32770", kOpenTitle);
    SetDlgItemTextW(open, kFileNameCombo, kProgramFile);
    PostMessageW(open, WM_COMMAND, IDOK, 0);
    waitUntilGone(open);
    if (HWND editor = FindWindowExW(main, nullptr, L"Edit", nullptr)) {
        SendMessageW(editor, EM_LINESCROLL, 0, 24);
    }
    picture("main-window", main);
    PostMessageW(main, WM_CLOSE, 0, 0);
    waitUntilGone(main);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string_view mode = argc == 2 ? argv[1] : "";
    int result = 2;
    if (mode == "dialogs") {
        result = dialogs();
    } else if (mode == "main-window") {
        result = mainWindow();
    } else {
        std::fprintf(stderr, "usage: tavlo-windows-screenshots dialogs|main-window\n");
        return 2;
    }
    std::printf("done\n");
    std::fflush(stdout);
    return result;
}
