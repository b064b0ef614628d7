#include "dialog.h"

#include <vector>

#include "control_keys.h"
#include "drawn_list.h"
#include "template_dialog.h"
#include "wide_text.h"
#include "win32_window.h"

namespace tavlo::platform {

namespace {

LRESULT send(HWND control, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return SendMessageW(control, message, wParam, lParam);
}

WPARAM indexParam(int index) { return static_cast<WPARAM>(static_cast<INT_PTR>(index)); }

void insertItem(HWND list, int index, std::string_view programBytes)
{
    const std::wstring item = wideFromProgramBytes(programBytes);
    send(list, LB_INSERTSTRING, indexParam(index), reinterpret_cast<LPARAM>(item.c_str()));
}

}  // namespace

WindowRef Dialog::window() const { return refTo(dialog_.window()); }

void Dialog::setItemText(int id, std::string_view text)
{
    SetDlgItemTextW(dialog_.window(), id, wideFromUtf8(text).c_str());
}

std::string Dialog::itemText(int id) const { return windowTextUtf8(dialog_.control(id)); }

void Dialog::enableItem(int id, bool enabled)
{
    HWND control = dialog_.control(id);
    // Disabled, the control would keep the focus, and the dialog would hear
    // no key at all, Escape and Tab included.
    if (!enabled && control != nullptr && GetFocus() == control) {
        dialog_.passFocusFrom(id);
    }
    EnableWindow(control, enabled ? TRUE : FALSE);
}

void Dialog::limitText(int id, int characters)
{
    send(dialog_.control(id), EM_SETLIMITTEXT, static_cast<WPARAM>(characters));
}

void Dialog::insertListItem(int id, int index, std::string_view programBytes)
{
    insertItem(dialog_.control(id), index, programBytes);
}

void Dialog::deleteListItem(int id, int index) { send(dialog_.control(id), LB_DELETESTRING, indexParam(index)); }

void Dialog::clearList(int id) { send(dialog_.control(id), LB_RESETCONTENT); }

void Dialog::replaceListItems(int id, std::span<const std::string> programBytes)
{
    // Drawn once at the end, not once for every item.
    HWND list = dialog_.control(id);
    send(list, WM_SETREDRAW, FALSE);
    send(list, LB_RESETCONTENT);
    int index = 0;
    for (const std::string& item : programBytes) {
        insertItem(list, index++, item);
    }
    send(list, WM_SETREDRAW, TRUE);
    InvalidateRect(list, nullptr, TRUE);
}

void Dialog::replaceListItem(int id, int index, std::string_view programBytes)
{
    // The backend keeps the list's texts (drawn_list.h): the item's own
    // rectangle is drawn anew, and the count, the scroll bar and the
    // selection stay as they are.
    win32::setListItemText(dialog_.control(id), index, wideFromProgramBytes(programBytes));
}

int Dialog::listCount(int id) const
{
    const LRESULT count = send(dialog_.control(id), LB_GETCOUNT);
    return count == LB_ERR ? 0 : static_cast<int>(count);
}

void Dialog::selectListItem(int id, int index)
{
    // The list box leaves the old selection when the index is out of range;
    // an index of -1 is the one way it clears it.
    const int count = listCount(id);
    send(dialog_.control(id), LB_SETCURSEL, indexParam(index >= 0 && index < count ? index : -1));
}

void Dialog::showListItem(int id, int index)
{
    // Scrolls no further than it takes: an item above the visible ones comes
    // to the top, one below them to the bottom.
    HWND list = dialog_.control(id);
    const auto top = static_cast<int>(send(list, LB_GETTOPINDEX));
    const int shown = win32::itemsShown(list);
    if (index < top) {
        send(list, LB_SETTOPINDEX, indexParam(index));
    } else if (index >= top + shown) {
        send(list, LB_SETTOPINDEX, indexParam(index - shown + 1));
    }
}

void Dialog::end(int result) { dialog_.end(result); }

}  // namespace tavlo::platform
