// The open-file and save-file dialogs of the system's common dialog library.
#include "file_dialogs.h"

#include <windows.h>
#include <commdlg.h>

#include <array>

#include "wide_text.h"
#include "win32_window.h"

namespace tavlo::platform {

namespace {

// Room for a path of 1024 characters and its terminator.
constexpr std::size_t kPathCapacity = 1025;

using Chooser = BOOL(WINAPI*)(LPOPENFILENAMEW);

// The common dialog library is loaded when a file dialog first opens, not
// with the program: it brings the printing libraries along, and together
// they were a tenth of the program's start-up under Wine. Without the
// library there is no dialog, and so no file.
Chooser chooser(const char* name)
{
    static HMODULE library = LoadLibraryW(L"comdlg32.dll");
    FARPROC found = library != nullptr ? GetProcAddress(library, name) : nullptr;
    // A pointer to a function that takes nothing and returns nothing stands
    // for any function, as GCC's cast warning knows.
    return found != nullptr ? reinterpret_cast<Chooser>(reinterpret_cast<void (*)()>(found)) : nullptr;
}

std::optional<FileChoice> ask(WindowRef owner, const FileDialogTexts& texts, Chooser choose, DWORD flags)
{
    if (choose == nullptr) {
        return std::nullopt;
    }
    // One filter, named as the program names it, that lists every file. The
    // list of filters is pairs of a name and a pattern, ended by an empty
    // name.
    std::wstring filter = wideFromUtf8(texts.filterName);
    filter += L'\0';
    filter += L"*.*";
    filter += L'\0';
    const std::wstring title = wideFromUtf8(texts.title);
    std::array<wchar_t, kPathCapacity> path{};

    OPENFILENAMEW request{};
    request.lStructSize = sizeof(request);
    request.hwndOwner = hwndOf(owner);
    request.lpstrFilter = filter.c_str();
    request.nFilterIndex = 1;
    request.lpstrFile = path.data();
    request.nMaxFile = static_cast<DWORD>(path.size());
    request.lpstrTitle = title.c_str();
    // No default extension: a name typed without one is the name meant,
    // the way the Linux build takes it. A default extension of "*" would
    // have the dialog append ".*" (measured under Wine), a name no Windows
    // file can have.
    request.Flags = flags | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_NOCHANGEDIR;
    // Cancelled, or a path longer than the buffer: either way no file.
    if (choose(&request) == FALSE) {
        return std::nullopt;
    }
    const std::wstring_view chosen(path.data());
    const std::size_t nameStart = request.nFileOffset < chosen.size() ? request.nFileOffset : 0;
    return FileChoice{utf8FromWide(chosen), utf8FromWide(chosen.substr(nameStart))};
}

}  // namespace

std::optional<FileChoice> askFileToOpen(WindowRef owner, const FileDialogTexts& texts)
{
    return ask(owner, texts, chooser("GetOpenFileNameW"), OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
}

std::optional<FileChoice> askFileToSave(WindowRef owner, const FileDialogTexts& texts)
{
    return ask(owner, texts, chooser("GetSaveFileNameW"), OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST);
}

}  // namespace tavlo::platform
