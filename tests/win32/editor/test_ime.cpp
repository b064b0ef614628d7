// An input method for the editor's tests, in a DLL of its own, as Windows
// loads input methods: whatever the test hands it as its composition
// string (ImmSetCompositionStringW with SCS_SETSTR) it commits at once, with
// the messages an input method sends its window for a commit — start, the
// result, end. Wine's null graphics driver brings no input method of its
// own, and without one a window has no input context.
//
// The structures an input method shares with the system are declared here
// as Microsoft's documentation of the input method interface gives them;
// the headers of mingw-w64 have none of them.
#include <windows.h>
#include <imm.h>

#include <cstring>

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
// result.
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

}  // namespace

extern "C" {

InputContext* WINAPI ImmLockIMC(HIMC context);
BOOL WINAPI ImmUnlockIMC(HIMC context);
void* WINAPI ImmLockIMCC(HIMCC block);
BOOL WINAPI ImmUnlockIMCC(HIMCC block);
HIMCC WINAPI ImmReSizeIMCC(HIMCC block, DWORD size);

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
__declspec(dllexport) BOOL WINAPI NotifyIME(HIMC, DWORD, DWORD, DWORD) { return FALSE; }
__declspec(dllexport) BOOL WINAPI ImeConfigure(HKL, HWND, DWORD, void*) { return FALSE; }
__declspec(dllexport) LRESULT WINAPI ImeEscape(HIMC, UINT, void*) { return 0; }

// The string becomes the result of a composition that starts and ends at
// once, and the context's window hears of it as from any input method.
__declspec(dllexport) BOOL WINAPI ImeSetCompositionString(HIMC context, DWORD index, const void* text,
                                                          DWORD textBytes, const void*, DWORD)
{
    if (index != SCS_SETSTR || text == nullptr) {
        return FALSE;
    }
    InputContext* input = ImmLockIMC(context);
    if (input == nullptr) {
        return FALSE;
    }
    const DWORD size = sizeof(CompositionString) + textBytes;
    input->compositionString = ImmReSizeIMCC(input->compositionString, size);
    auto* block = static_cast<unsigned char*>(ImmLockIMCC(input->compositionString));
    if (block == nullptr) {
        ImmUnlockIMC(context);
        return FALSE;
    }
    CompositionString header{};
    header.size = size;
    header.resultStrLen = textBytes / sizeof(wchar_t);
    header.resultStrOffset = sizeof(CompositionString);
    std::memcpy(block, &header, sizeof header);
    std::memcpy(block + sizeof header, text, textBytes);
    ImmUnlockIMCC(input->compositionString);
    const HWND window = input->window;
    ImmUnlockIMC(context);

    SendMessageW(window, WM_IME_STARTCOMPOSITION, 0, 0);
    SendMessageW(window, WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
    SendMessageW(window, WM_IME_ENDCOMPOSITION, 0, 0);
    return TRUE;
}

}  // extern "C"
