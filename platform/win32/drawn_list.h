// The dialogs' list boxes keep no strings of their own: the backend keeps
// each item's text and draws the items, as the system's list box draws its
// own. A list box has no call that changes an item's text; taking the item
// out and putting it back changes the count twice, and the system redraws
// the scroll bar each time (under Wine that cost more than the rest of a
// step). Here a new text is a change of our own copy and a repaint of that
// item's rectangle, nothing else.
//
// LB_GETTEXT and LB_GETTEXTLEN still answer with the items' texts, for
// screen readers and for anything else that reads the list as a list of
// strings. The list says it has strings, so that screen readers ask it for
// them as for any list box's, though the list box itself holds only empty
// ones.
#pragma once

#include <windows.h>

#include <string>

#include "templates.h"

namespace tavlo::platform::win32 {

// The style bits that make a list box one of these.
inline constexpr DWORD kDrawnListStyle = LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;

// Keeps the texts of the template's list boxes from now on, until each list
// is destroyed; call it before any item is added. Each list's rows are as
// high as its font's characters, as the system's own list box makes them.
void keepListTexts(HWND dialog, const resources::DialogTemplate& dialogTemplate);

// Gives the item at `index` the text `text` and draws that item anew; an
// index outside the list changes nothing.
void setListItemText(HWND list, int index, std::wstring text);

// Draws one item of such a list as the system draws a list box's item:
// the text in the window's colours, or in the selection's when selected,
// and the focus rectangle on the item that has the focus. Answers whether
// the item was one of these lists'.
bool drawListItem(const DRAWITEMSTRUCT& item);

}  // namespace tavlo::platform::win32
