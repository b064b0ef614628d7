// Open, Save As and Overwrite save through the system's file dialogs, driven
// as a user would: the name typed into the dialog, OK clicked, and the
// file's bytes, the editor and the caption checked afterwards.
#include "app_fixture.h"

#include <dlgs.h>

#include <string>

#include "menu.h"
#include "utf16.h"

namespace tavlo::win32test {
namespace {

// A folder of the test's own, with a Japanese name, removed afterwards.
class Folder {
public:
    Folder()
    {
        wchar_t temporary[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, temporary);
        path_ = std::wstring(temporary) + L"tavlo-ファイル-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~Folder()
    {
        WIN32_FIND_DATAW found{};
        HANDLE search = FindFirstFileW((path_ + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                DeleteFileW((path_ + L"\\" + found.cFileName).c_str());
            } while (FindNextFileW(search, &found) != FALSE);
            FindClose(search);
        }
        RemoveDirectoryW(path_.c_str());
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    std::wstring file(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

void writeBytes(const std::wstring& path, std::string_view bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

// Every byte of the file, or nothing when it is not there.
std::optional<std::string> readBytes(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::string bytes(20000, '\0');
    DWORD got = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(file);
    bytes.resize(got);
    return bytes;
}

struct FileDialogSeen {
    std::string caption;
    std::string filter;
    bool readOnlyBoxShown = true;
};

// Types `path` into the dialog's file name field and clicks OK, after
// reading what the dialog shows.
void choose(HWND dialog, const std::wstring& path, FileDialogSeen& seen)
{
    seen.caption = textOf(dialog);
    seen.filter = textOf(GetDlgItem(dialog, cmb1));
    HWND readOnly = GetDlgItem(dialog, chx1);
    seen.readOnlyBoxShown = readOnly != nullptr && IsWindowVisible(readOnly) != FALSE;
    HWND name = GetDlgItem(dialog, cmb13);
    SetWindowTextW(name != nullptr ? name : GetDlgItem(dialog, edt1), path.c_str());
    postClick(dialog, IDOK);
}

// A program whose bytes are code page 932, with CR LF and a bare LF.
const std::string kProgram = "loda 0003\r\nadd 0004 \x8f\x6f\x97\xcd\r\nhalt\n5\r\n7";
constexpr std::string_view kOpenTitle = "Tavloのソースファイルを選択して下さい。";
constexpr std::string_view kSaveTitle = "保存先を選択して下さい。";
constexpr std::string_view kFilter = "Tavloのソースファイル(*.*)";

TEST_F(AppTest, OpenLoadsTheChosenFileByteForByteAndNamesItInTheCaption)
{
    Folder folder;
    const std::wstring path = folder.file(L"プログラム.txt");
    writeBytes(path, kProgram);
    FileDialogSeen seen;
    driver_.whenDialog([&](HWND dialog) { choose(dialog, path, seen); });
    command(resources::menu::kOpen);

    EXPECT_EQ(seen.caption, kOpenTitle);
    EXPECT_EQ(seen.filter, kFilter);
    EXPECT_FALSE(seen.readOnlyBoxShown);
    EXPECT_EQ(shell_->window().editorBytes(), kProgram);
    EXPECT_EQ(textOf(mainWindow()), "Tavlo Type RZ-7 - プログラム.txt");
    EXPECT_EQ(shell_->currentPath(), text::toUtf8(std::u16string(path.begin(), path.end())));
    EXPECT_EQ(textOf(gutter()).substr(0, 6), "0000\r\n");
}

// A file of 9999 bytes is one too many: a box owned by the window says so,
// and the editor and the caption stay as they were.
TEST_F(AppTest, OpenRefusesAFileTooLargeWithABoxOverTheWindow)
{
    Folder folder;
    const std::wstring path = folder.file(L"big.txt");
    writeBytes(path, std::string(9999, 'x'));
    shell_->window().setEditorBytes("halt");
    FileDialogSeen seen;
    driver_.whenDialog([&](HWND dialog) { choose(dialog, path, seen); });
    std::string caption;
    std::string text;
    HWND owner = nullptr;
    driver_.whenDialog([&](HWND box) {
        caption = textOf(box);
        text = textOf(GetDlgItem(box, 0xFFFF));
        owner = GetWindow(box, GW_OWNER);
        postClick(box, IDOK);
    });
    command(resources::menu::kOpen);
    EXPECT_EQ(caption, "最大サイズをオーバーしました。");
    EXPECT_EQ(text, "ファイルサイズが大きすぎます");
    EXPECT_EQ(owner, mainWindow());
    EXPECT_EQ(shell_->window().editorBytes(), "halt");
    EXPECT_EQ(textOf(mainWindow()), "Tavlo Type RZ-7");
}

// A file another program holds without sharing can be neither opened nor
// saved: each time a box owned by the window names the file as typed, with
// its single backslashes, and says why below it, under the whole caption.
TEST_F(AppTest, AFileHeldByAnotherProgramGetsABoxSayingSo)
{
    Folder folder;
    const std::wstring path = folder.file(L"held.txt");
    const std::string shownPath = text::toUtf8(std::u16string(path.begin(), path.end()));
    shell_->window().setEditorBytes("halt");
    FileDialogSeen seen;
    driver_.whenDialog([&](HWND dialog) { choose(dialog, path, seen); });
    command(resources::menu::kSaveAs);
    ASSERT_EQ(readBytes(path), "halt");

    const HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    struct BoxSeen {
        std::string caption;
        std::string text;
        HWND owner = nullptr;
        bool captionFits = false;
    };
    const auto answerBox = [this](BoxSeen& box) {
        driver_.whenDialog([&box](HWND window) {
            RECT outer{};
            GetWindowRect(window, &outer);
            const int needs =
                captionTextWidth(window) + GetSystemMetrics(SM_CXSIZE) + 2 * GetSystemMetrics(SM_CXDLGFRAME);
            box = {textOf(window), textOf(GetDlgItem(window, 0xFFFF)), GetWindow(window, GW_OWNER),
                   outer.right - outer.left >= needs};
            postClick(window, IDOK);
        });
    };
    BoxSeen opened;
    driver_.whenDialog([&](HWND dialog) { choose(dialog, path, seen); });
    answerBox(opened);
    shell_->window().setEditorBytes("inc a");
    command(resources::menu::kOpen);
    BoxSeen saved;
    answerBox(saved);
    command(resources::menu::kOverwriteSave);
    // Save As shows its box right after the file dialog has closed, while
    // the main window is being activated again.
    BoxSeen savedAs;
    driver_.whenDialog([&](HWND dialog) { choose(dialog, path, seen); });
    driver_.whenDialog([](HWND question) { postClick(question, IDYES); });
    answerBox(savedAs);
    command(resources::menu::kSaveAs);
    CloseHandle(held);

    EXPECT_EQ(opened.caption, "ファイルオープンエラー");
    EXPECT_EQ(opened.text, shownPath + "\nほかのプログラムが使用中です。");
    EXPECT_EQ(opened.owner, mainWindow());
    EXPECT_EQ(shell_->window().editorBytes(), "inc a");
    EXPECT_EQ(saved.caption, "ファイルクローズエラー");
    EXPECT_EQ(saved.text, shownPath + "\nほかのプログラムが使用中です。");
    EXPECT_EQ(saved.owner, mainWindow());
    EXPECT_EQ(savedAs.caption, "ファイルクローズエラー");
    EXPECT_EQ(savedAs.text, saved.text);
    for (const BoxSeen* box : {&opened, &saved, &savedAs}) {
        EXPECT_TRUE(box->captionFits) << box->caption;
    }
    EXPECT_EQ(readBytes(path), "halt");
}

TEST_F(AppTest, CancelledOpenChangesNothing)
{
    shell_->window().setEditorBytes("halt");
    driver_.whenDialog([](HWND dialog) { postClick(dialog, IDCANCEL); });
    command(resources::menu::kOpen);
    EXPECT_EQ(shell_->window().editorBytes(), "halt");
    EXPECT_EQ(textOf(mainWindow()), "Tavlo Type RZ-7");
    EXPECT_EQ(shell_->currentPath(), "");
}

TEST_F(AppTest, SaveAsWritesTheNameTypedAndOverwriteSaveWritesItAgainWithoutAsking)
{
    Folder folder;
    // A name without a dot stays as typed: no extension is added.
    const std::wstring path = folder.file(L"保存先");
    shell_->window().setEditorBytes(kProgram);
    FileDialogSeen seen;
    driver_.whenDialog([&](HWND dialog) { choose(dialog, path, seen); });
    command(resources::menu::kSaveAs);

    EXPECT_EQ(seen.caption, kSaveTitle);
    EXPECT_EQ(seen.filter, kFilter);
    EXPECT_FALSE(seen.readOnlyBoxShown);
    EXPECT_EQ(readBytes(path), kProgram);
    EXPECT_EQ(textOf(mainWindow()), "Tavlo Type RZ-7 - 保存先");

    // No dialog is queued: one would fail the test.
    shell_->window().setEditorBytes("halt\r\n");
    command(resources::menu::kOverwriteSave);
    EXPECT_EQ(readBytes(path), "halt\r\n");
    EXPECT_EQ(textOf(mainWindow()), "Tavlo Type RZ-7 - 保存先");
}

TEST_F(AppTest, SaveAsOverAnExistingFileAsksFirst)
{
    Folder folder;
    const std::wstring path = folder.file(L"old.txt");
    writeBytes(path, "old");
    shell_->window().setEditorBytes("new");
    FileDialogSeen seen;
    HWND fileDialog = nullptr;
    driver_.whenDialog([&](HWND dialog) {
        fileDialog = dialog;
        choose(dialog, path, seen);
    });
    std::string question;
    driver_.whenDialog([&](HWND box) {
        question = textOf(box);
        postClick(box, IDNO);
        // After "No" the file dialog waits for another name; this user
        // gives up instead.
        postClick(fileDialog, IDCANCEL);
    });
    command(resources::menu::kSaveAs);
    EXPECT_FALSE(question.empty());
    EXPECT_EQ(readBytes(path), "old");
}

TEST_F(AppTest, SaveCommandsWithAnEmptyEditorShowNothing)
{
    // Any dialog would find no action queued and fail the test.
    command(resources::menu::kSaveAs);
    command(resources::menu::kOverwriteSave);
    EXPECT_EQ(textOf(mainWindow()), "Tavlo Type RZ-7");
}

}  // namespace
}  // namespace tavlo::win32test
