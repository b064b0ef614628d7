// An input method for the editor's tests, in a DLL of its own, as Windows
// loads input methods. What the test hands it as its composition string
// (ImmSetCompositionStringW with SCS_SETSTR) it composes, and the test ends
// the composition as a learner's key would, by completing or cancelling it
// (ImmNotifyIME with NI_COMPOSITIONSTR): the context's window hears of each
// with the messages an input method sends it — the start, every change of
// the composition string, the result, the end. Wine's null graphics driver
// brings no input method of its own, and without one a window has no input
// context.
//
// The structures an input method shares with the system are declared here
// as Microsoft's documentation of the input method interface gives them;
// the headers of mingw-w64 have none of them.
#include <windows.h>
#include <imm.h>

#include <cstring>
#include <string>

namespace {

struct InputMethodInfo {
    DWORD privateDataSize;
    DWORD property;
    DWORD conversionCaps;
    DWORD sentenceCaps;
    DWORD uiCaps;
    DWORD setCompositionStringCaps;
    DWORD selectCaps;
};

struct InputContext {
    HWND window;
    BOOL open;
    POINT statusWindowPosition;
    POINT softKeyboardPosition;
    DWORD conversion;
    DWORD sentence;
    union {
        LOGFONTA a;
        LOGFONTW w;
    } font;
    COMPOSITIONFORM compositionForm;
    CANDIDATEFORM candidateForms[4];
    HIMCC compositionString;
    HIMCC candidateInfo;
    HIMCC guideLine;
    HIMCC privateData;
    DWORD messageCount;
    HIMCC messages;
    DWORD initialized;
    DWORD reserved[3];
};

// The composition string block: sizes and offsets (in bytes from the
// block's start) of its parts, of which this input method fills only the
// composition string, its cursor and the result.
struct CompositionString {
    DWORD size;
    DWORD compReadAttrLen, compReadAttrOffset;
    DWORD compReadClauseLen, compReadClauseOffset;
    DWORD compReadStrLen, compReadStrOffset;
    DWORD compAttrLen, compAttrOffset;
    DWORD compClauseLen, compClauseOffset;
    DWORD compStrLen, compStrOffset;
    DWORD cursorPos;
    DWORD deltaStart;
    DWORD resultReadClauseLen, resultReadClauseOffset;
    DWORD resultReadStrLen, resultReadStrOffset;
    DWORD resultClauseLen, resultClauseOffset;
    DWORD resultStrLen, resultStrOffset;
    DWORD privateSize, privateOffset;
};

constexpr const wchar_t* kUiClass = L"TavloTestIme";

HINSTANCE module = nullptr;
// Whether a composition has started and not yet ended.
bool composing = false;

}  // namespace

extern "C" {

InputContext* WINAPI ImmLockIMC(HIMC context);
BOOL WINAPI ImmUnlockIMC(HIMC context);
void* WINAPI ImmLockIMCC(HIMCC block);
BOOL WINAPI ImmUnlockIMCC(HIMCC block);
HIMCC WINAPI ImmReSizeIMCC(HIMCC block, DWORD size);

}  // extern "C"

namespace {

// The context's composition block made to hold `text` (UTF-16, `units`
// long) as its composition string or as its result, and nothing else;
// answers the context's window, or null when the block could not be had.
HWND holdString(HIMC context, const wchar_t* text, DWORD units, bool result)
{
    InputContext* input = ImmLockIMC(context);
    if (input == nullptr) {
        return nullptr;
    }
    const DWORD bytes = units * sizeof(wchar_t);
    const DWORD size = sizeof(CompositionString) + bytes;
    input->compositionString = ImmReSizeIMCC(input->compositionString, size);
    auto* block = static_cast<unsigned char*>(ImmLockIMCC(input->compositionString));
    if (block == nullptr) {
        ImmUnlockIMC(context);
        return nullptr;
    }
    CompositionString header{};
    header.size = size;
    if (result) {
        header.resultStrLen = units;
        header.resultStrOffset = sizeof(CompositionString);
    } else {
        header.compStrLen = units;
        header.compStrOffset = sizeof(CompositionString);
        header.cursorPos = units;
    }
    std::memcpy(block, &header, sizeof header);
    if (bytes > 0) {
        std::memcpy(block + sizeof header, text, bytes);
    }
    ImmUnlockIMCC(input->compositionString);
    const HWND window = input->window;
    ImmUnlockIMC(context);
    return window;
}

// The composition string the context holds now.
std::wstring composed(HIMC context)
{
    std::wstring text;
    InputContext* input = ImmLockIMC(context);
    if (input == nullptr) {
        return text;
    }
    if (const auto* block = static_cast<const unsigned char*>(ImmLockIMCC(input->compositionString))) {
        CompositionString header{};
        std::memcpy(&header, block, sizeof header);
        text.assign(reinterpret_cast<const wchar_t*>(block + header.compStrOffset), header.compStrLen);
        ImmUnlockIMCC(input->compositionString);
    }
    ImmUnlockIMC(context);
    return text;
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*)
{
    if (reason == DLL_PROCESS_ATTACH) {
        module = instance;
    }
    return TRUE;
}

__declspec(dllexport) BOOL WINAPI ImeInquire(InputMethodInfo* info, wchar_t* uiClass, DWORD)
{
    *info = {};
    info->property = IME_PROP_UNICODE | IME_PROP_AT_CARET;
    info->setCompositionStringCaps = SCS_CAP_COMPSTR;
    std::memcpy(uiClass, kUiClass, (wcslen(kUiClass) + 1) * sizeof(wchar_t));
    WNDCLASSW windowClass{};
    windowClass.style = CS_IME | CS_GLOBALCLASS;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = module;
    windowClass.lpszClassName = kUiClass;
    RegisterClassW(&windowClass);
    return TRUE;
}

__declspec(dllexport) BOOL WINAPI ImeDestroy(UINT) { return TRUE; }
__declspec(dllexport) BOOL WINAPI ImeSelect(HIMC, BOOL) { return TRUE; }
__declspec(dllexport) BOOL WINAPI ImeSetActiveContext(HIMC, BOOL) { return TRUE; }
__declspec(dllexport) BOOL WINAPI ImeProcessKey(HIMC, UINT, LPARAM, const BYTE*) { return FALSE; }
__declspec(dllexport) UINT WINAPI ImeToAsciiEx(UINT, UINT, const BYTE*, void*, UINT, HIMC) { return 0; }
__declspec(dllexport) BOOL WINAPI ImeConfigure(HKL, HWND, DWORD, void*) { return FALSE; }
__declspec(dllexport) LRESULT WINAPI ImeEscape(HIMC, UINT, void*) { return 0; }

// The string becomes the composition string, and the window hears of the
// change (and of the start, for the first).
__declspec(dllexport) BOOL WINAPI ImeSetCompositionString(HIMC context, DWORD index, const void* text,
                                                          DWORD textBytes, const void*, DWORD)
{
    if (index != SCS_SETSTR || text == nullptr) {
        return FALSE;
    }
    const auto* units = static_cast<const wchar_t*>(text);
    const DWORD count = textBytes / sizeof(wchar_t);
    const HWND window = holdString(context, units, count, false);
    if (window == nullptr) {
        return FALSE;
    }
    if (!composing) {
        composing = true;
        SendMessageW(window, WM_IME_STARTCOMPOSITION, 0, 0);
    }
    const WPARAM last = count > 0 ? units[count - 1] : 0;
    SendMessageW(window, WM_IME_COMPOSITION, last, GCS_COMPSTR | GCS_CURSORPOS);
    return TRUE;
}

// Completing commits the composition string as the result; cancelling
// empties it. Either ends the composition.
__declspec(dllexport) BOOL WINAPI NotifyIME(HIMC context, DWORD action, DWORD index, DWORD)
{
    if (action != NI_COMPOSITIONSTR || (index != CPS_COMPLETE && index != CPS_CANCEL) || !composing) {
        return FALSE;
    }
    const bool complete = index == CPS_COMPLETE;
    const std::wstring text = complete ? composed(context) : std::wstring();
    const HWND window = holdString(context, text.c_str(), static_cast<DWORD>(text.size()), complete);
    if (window == nullptr) {
        return FALSE;
    }
    SendMessageW(window, WM_IME_COMPOSITION, 0, complete ? GCS_RESULTSTR : GCS_COMPSTR);
    composing = false;
    SendMessageW(window, WM_IME_ENDCOMPOSITION, 0, 0);
    if (complete) {
        holdString(context, nullptr, 0, false);
    }
    return TRUE;
}

}  // extern "C"
