// The page's elements as the backend's C++ drives them: thin calls into
// ui.js. Texts are UTF-8 unless a name says otherwise. Private to the backend.
#pragma once

#include <string>
#include <string_view>

namespace tavlo::platform::web::dom {

// Starts loading the shipped font, which the editor is drawn in once it is
// in; a measure in it suspends until then.
void start();
int textWidth(std::string_view text);
int fontHeight();

// `commands` holds one menu command a line: its id, a tab, its text.
void createMain(int window, std::string_view title, std::string_view commands, std::string_view editorName,
                std::string_view gutterName, int minWidth, int minHeight);
void setTitle(std::string_view title);
// Opens a page of the site, by its address relative to the application's
// page, in a new tab.
bool openPage(std::string_view address);
enum class MainControl { Editor = 0, Gutter = 1 };
void moveMainControl(int window, MainControl which, int x, int y, int width, int height);
void setGutter(int window, std::string_view rows);
struct View {
    int first;
    int rows;
};
View editorView(int window);

void createDialog(int window, int owner, std::string_view caption, bool closeBox, int width, int height);
void addControl(int window, int id, int kind, std::string_view text, int x, int y, int width, int height, bool tabStop,
                bool border, std::string_view name, std::string_view description);
void createMessageBox(int window, int owner, std::string_view text, std::string_view caption);
void showWindow(int window, int focusId);
void closeWindow(int window);

void setText(int window, int id, std::string_view text);
std::string text(int window, int id);
void enable(int window, int id, bool enabled);
bool enabled(int window, int id);
// The control of the window that has the keyboard focus: its id, or
// kUnaddressed (-1) for the window itself or a control without one, or
// kNoFocus when the focus is not in the window.
inline constexpr int kNoFocus = -2;
int focusedControl(int window);
// Gives the control the keyboard focus; kUnaddressed gives it to the window.
void focus(int window, int id);
void limit(int window, int id, int characters);

// List items arrive as UTF-16, decoded from the program's bytes.
void listReplace(int window, int id, std::u16string_view joined, int count);
void listInsert(int window, int id, int index, std::u16string_view item);
void listDelete(int window, int id, int index);
// Gives the item at `index` new text in its place; out of range, nothing.
void listSet(int window, int id, int index, std::u16string_view item);
int listCount(int window, int id);
void listSelect(int window, int id, int index);
void listShow(int window, int id, int index);
struct ListView {
    // The first item wholly in view, and how many items the list shows whole.
    int top;
    int shown;
};
ListView listView(int window, int id);
// Scrolls the list so that the item is the first in view.
void listScrollTo(int window, int id, int top);

}  // namespace tavlo::platform::web::dom
