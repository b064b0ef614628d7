// A first editor: the EDIT control as the system gives it, its text decoded
// and encoded through the shared codec. Line breaks, the byte limit for typed
// text and refused characters are still the control's own.
#include "program_editor.h"

#include <utility>

#include "cp932.h"
#include "wide_text.h"

namespace tavlo::platform::win32 {

ProgramEditor::ProgramEditor(HWND parent, int id, int byteLimit) : byteLimit_(byteLimit)
{
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | ES_MULTILINE |
                        ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN | ES_NOHIDESEL;
    handle_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", style, 0, 0, 0, 0, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

ProgramEditor::~ProgramEditor() = default;

std::string ProgramEditor::bytes() const
{
    std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(handle_)) + 1, u'\0');
    const int copied = GetWindowTextW(handle_, reinterpret_cast<wchar_t*>(text.data()), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return cp932::encode(text);
}

bool ProgramEditor::setBytes(std::string_view bytes)
{
    const bool whole = bytes.size() <= static_cast<std::size_t>(byteLimit_);
    const std::wstring wide = wideFromProgramBytes(bytes.substr(0, static_cast<std::size_t>(byteLimit_)));
    SetWindowTextW(handle_, wide.c_str());
    SendMessageW(handle_, EM_EMPTYUNDOBUFFER, 0, 0);
    if (viewChanged_) {
        viewChanged_();
    }
    return whole;
}

EditorView ProgramEditor::view() const
{
    const int first = static_cast<int>(SendMessageW(handle_, EM_GETFIRSTVISIBLELINE, 0, 0));
    RECT area{};
    SendMessageW(handle_, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    TEXTMETRICW metrics{};
    HDC dc = GetDC(handle_);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(handle_, WM_GETFONT, 0, 0));
    const HGDIOBJ old = SelectObject(dc, font);
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(handle_, dc);
    const int pitch = metrics.tmHeight > 0 ? metrics.tmHeight : 1;
    return {first, (area.bottom - area.top) / pitch};
}

void ProgramEditor::onViewChanged(std::function<void()> listener) { viewChanged_ = std::move(listener); }

void ProgramEditor::notified(int code)
{
    if ((code == EN_CHANGE || code == EN_VSCROLL || code == EN_UPDATE) && viewChanged_) {
        viewChanged_();
    }
}

}  // namespace tavlo::platform::win32
