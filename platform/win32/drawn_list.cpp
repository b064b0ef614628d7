#include "drawn_list.h"

#include <commctrl.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace tavlo::platform::win32 {

namespace {

// Another id than the key handling's subclass of the same lists.
constexpr UINT_PTR kTextsSubclassId = 2;

using Texts = std::vector<std::wstring>;

// The list's texts, held in the list window's user data, which the list box
// leaves to its owner: read without a call to the system's server on every
// item drawn, as a window property would need under Wine.
Texts* textsOf(HWND list) { return reinterpret_cast<Texts*>(GetWindowLongPtrW(list, GWLP_USERDATA)); }

// Where a new item goes: `index`, or the end for -1 (as LB_INSERTSTRING
// takes it) and for LB_ADDSTRING, which never sorts here.
std::size_t insertionPoint(const Texts& texts, WPARAM index)
{
    const auto asked = static_cast<INT_PTR>(index);
    return asked < 0 ? texts.size() : static_cast<std::size_t>(asked);
}

LRESULT CALLBACK textsProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    Texts& texts = *reinterpret_cast<Texts*>(data);
    switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        // The list itself holds only an empty string; the text is ours.
        const std::size_t at = message == LB_ADDSTRING ? texts.size() : insertionPoint(texts, wParam);
        if (at > texts.size()) {
            return LB_ERR;
        }
        const LRESULT index = DefSubclassProc(list, LB_INSERTSTRING,
                                              message == LB_ADDSTRING ? static_cast<WPARAM>(-1) : wParam,
                                              reinterpret_cast<LPARAM>(L""));
        if (index >= 0) {
            const auto* text = reinterpret_cast<const wchar_t*>(lParam);
            texts.insert(texts.begin() + static_cast<std::ptrdiff_t>(at), text != nullptr ? text : L"");
        }
        return index;
    }
    case LB_DELETESTRING: {
        const LRESULT left = DefSubclassProc(list, message, wParam, lParam);
        if (left != LB_ERR && wParam < texts.size()) {
            texts.erase(texts.begin() + static_cast<std::ptrdiff_t>(wParam));
        }
        return left;
    }
    case LB_RESETCONTENT:
        texts.clear();
        break;
    case LB_GETTEXTLEN:
        return wParam < texts.size() ? static_cast<LRESULT>(texts[wParam].size()) : LB_ERR;
    case LB_GETTEXT: {
        if (wParam >= texts.size() || lParam == 0) {
            return LB_ERR;
        }
        const std::wstring& text = texts[wParam];
        auto* buffer = reinterpret_cast<wchar_t*>(lParam);
        std::copy(text.begin(), text.end(), buffer);
        buffer[text.size()] = L'\0';
        return static_cast<LRESULT>(text.size());
    }
    case WM_SETFONT: {
        const LRESULT result = DefSubclassProc(list, message, wParam, lParam);
        // The list box sizes drawn rows only once, for the font it had
        // when it was made.
        HDC dc = wParam != 0 ? GetDC(list) : nullptr;
        if (dc != nullptr) {
            const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(wParam));
            TEXTMETRICW metrics{};
            GetTextMetricsW(dc, &metrics);
            SelectObject(dc, old);
            ReleaseDC(list, dc);
            SendMessageW(list, LB_SETITEMHEIGHT, 0, MAKELPARAM(metrics.tmHeight, 0));
        }
        return result;
    }
    case WM_NCDESTROY:
        RemoveWindowSubclass(list, textsProcedure, kTextsSubclassId);
        SetWindowLongPtrW(list, GWLP_USERDATA, 0);
        delete &texts;
        return DefSubclassProc(list, message, wParam, lParam);
    default:
        break;
    }
    return DefSubclassProc(list, message, wParam, lParam);
}

}  // namespace

void keepListTexts(HWND dialog, const resources::DialogTemplate& dialogTemplate)
{
    for (const resources::ControlTemplate& c : dialogTemplate.controls) {
        HWND list = GetDlgItem(dialog, c.id);
        if (c.kind != resources::ControlKind::ListBox || list == nullptr || c.id == resources::kUnaddressed) {
            continue;
        }
        auto* texts = new Texts;
        SetWindowLongPtrW(list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(texts));
        SetWindowSubclass(list, textsProcedure, kTextsSubclassId, reinterpret_cast<DWORD_PTR>(texts));
        // The dialog gave the list its font before this subclass could see it.
        SendMessageW(list, WM_SETFONT, static_cast<WPARAM>(SendMessageW(list, WM_GETFONT, 0, 0)), FALSE);
    }
}

void setListItemText(HWND list, int index, std::wstring text)
{
    Texts* texts = textsOf(list);
    if (texts == nullptr || index < 0 || static_cast<std::size_t>(index) >= texts->size()) {
        return;
    }
    (*texts)[static_cast<std::size_t>(index)] = std::move(text);
    RECT item{};
    if (SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) != LB_ERR) {
        InvalidateRect(list, &item, TRUE);
    }
}

bool drawListItem(const DRAWITEMSTRUCT& item)
{
    if (item.CtlType != ODT_LISTBOX) {
        return false;
    }
    const Texts* texts = textsOf(item.hwndItem);
    if (texts == nullptr) {
        return false;
    }
    HDC dc = item.hDC;
    RECT box = item.rcItem;
    // An empty list that has the focus is asked only for the focus rectangle.
    if (item.itemID < texts->size()) {
        const std::wstring& text = (*texts)[item.itemID];
        const bool selected = (item.itemState & ODS_SELECTED) != 0;
        const bool disabled = (item.itemState & ODS_DISABLED) != 0;
        const COLORREF oldText = SetTextColor(
            dc, GetSysColor(disabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        const COLORREF oldBack = SetBkColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        const HGDIOBJ oldFont =
            SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0)));
        // As the system's list box writes an item: one pixel in, over its
        // whole rectangle, clipped to it.
        ExtTextOutW(dc, box.left + 1, box.top, ETO_OPAQUE | ETO_CLIPPED, &box, text.c_str(),
                    static_cast<UINT>(text.size()), nullptr);
        SelectObject(dc, oldFont);
        SetBkColor(dc, oldBack);
        SetTextColor(dc, oldText);
    }
    // The focus rectangle is drawn by inverting. An item is drawn whole
    // first, so it goes on once whenever the item has the focus; on an
    // empty list each change of focus turns it on or off.
    // Where the system hides focus rectangles until the keyboard is used,
    // the item says so, and none is drawn.
    const bool whole = item.itemID < texts->size();
    const bool shown = (item.itemState & ODS_NOFOCUSRECT) == 0;
    if (shown && (whole ? (item.itemState & ODS_FOCUS) != 0 : item.itemAction == ODA_FOCUS)) {
        DrawFocusRect(dc, &box);
    }
    return true;
}

}  // namespace tavlo::platform::win32
