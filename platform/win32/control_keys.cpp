#include "control_keys.h"

#include <commctrl.h>

#include <optional>

#include "dialog_keys.h"

namespace tavlo::platform::win32 {

namespace {

constexpr UINT_PTR kSubclassId = 1;

bool isArrow(WPARAM key) { return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN; }

// The dialog manager makes a push button that the focus reaches the default
// one, which Enter presses; these buttons never say they are one, and never
// take the default button's style.
LRESULT CALLBACK pushButtonProcedure(HWND button, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    switch (message) {
    case WM_GETDLGCODE: {
        LRESULT code = DefSubclassProc(button, message, wParam, lParam);
        code &= ~static_cast<LRESULT>(DLGC_DEFPUSHBUTTON);
        // Arrows come to the button, which ignores them, instead of moving
        // the focus through the dialog.
        return code | DLGC_UNDEFPUSHBUTTON | DLGC_WANTARROWS;
    }
    case BM_SETSTYLE:
        if ((wParam & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            wParam = (wParam & ~static_cast<WPARAM>(BS_TYPEMASK)) | BS_PUSHBUTTON;
        }
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (isArrow(wParam)) {
            return 0;
        }
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(button, pushButtonProcedure, kSubclassId);
        break;
    default:
        break;
    }
    return DefSubclassProc(button, message, wParam, lParam);
}

std::optional<ListKey> listKeyOf(WPARAM key)
{
    switch (key) {
    case VK_UP:
        return ListKey::Up;
    case VK_DOWN:
        return ListKey::Down;
    case VK_PRIOR:
        return ListKey::PageUp;
    case VK_NEXT:
        return ListKey::PageDown;
    case VK_HOME:
        return ListKey::Home;
    case VK_END:
        return ListKey::End;
    default:
        return std::nullopt;
    }
}

LRESULT CALLBACK listBoxProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    switch (message) {
    case WM_KEYDOWN:
        if (const std::optional<ListKey> key = listKeyOf(wParam)) {
            // With Ctrl or Shift held they do nothing.
            if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_SHIFT) < 0) {
                return 0;
            }
            const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
            const auto top = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
            const int next = listTopAfterKey(*key, top, itemsShown(list), count);
            SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(next), 0);
            return 0;
        }
        // Left and Right would move the selection as Up and Down do.
        if (isArrow(wParam) || wParam == VK_SPACE) {
            return 0;
        }
        break;
    case WM_CHAR:
        // Typing would select the next item that starts with the character.
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // A click takes the focus, as it does on any control, and selects
        // nothing.
        SetFocus(list);
        return 0;
    case WM_NCDESTROY:
        RemoveWindowSubclass(list, listBoxProcedure, kSubclassId);
        break;
    default:
        break;
    }
    return DefSubclassProc(list, message, wParam, lParam);
}

}  // namespace

void takeOverControlKeys(HWND dialog, const resources::DialogTemplate& dialogTemplate)
{
    for (const resources::ControlTemplate& c : dialogTemplate.controls) {
        HWND control = GetDlgItem(dialog, c.id);
        if (control == nullptr || c.id == resources::kUnaddressed) {
            continue;
        }
        if (c.kind == resources::ControlKind::PushButton) {
            SetWindowSubclass(control, pushButtonProcedure, kSubclassId, 0);
        } else if (c.kind == resources::ControlKind::ListBox) {
            SetWindowSubclass(control, listBoxProcedure, kSubclassId, 0);
        }
    }
}

int itemsShown(HWND list)
{
    RECT client{};
    GetClientRect(list, &client);
    const auto itemHeight = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    const int height = client.bottom - client.top;
    return itemHeight > 0 && height >= itemHeight ? height / itemHeight : 1;
}

}  // namespace tavlo::platform::win32
