/*
 * Passes the backend's requests to the page's Module.tavloUi object and brings its answers back.
 * The functions in web::dom flatten their arguments to numbers and pointers, and the EM_JS bodies
 * rebuild JavaScript strings and booleans from them. An answer returns as an int, as an int plus a
 * second one written through a pointer, or, for a control's text, as an allocated buffer that is
 * freed here. No state is kept on this side: windows and controls are named by number in the
 * calls. Only the two font measures can suspend the program.
 */
#include "dom.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>

// Each call hands its texts over as pointers into the module's memory with
// their lengths, since a string_view has no terminator.

EM_JS(void, tavlo_dom_start, (), { Module.tavloUi.start(); });
EM_JS(int, tavlo_dom_font_pending, (), { return Module.tavloUi.fontPending() ? 1 : 0; });
// EM_ASYNC_JS suspends the calling C++ until the promise settles, so whatever reaches this call
// must tolerate the page running its own handlers in the meantime.
EM_ASYNC_JS(void, tavlo_dom_await_font, (), { await Module.tavloUi.fontReady(); });
EM_JS(int, tavlo_dom_text_width, (const char* text, int size), {
    return Module.tavloUi.textWidth(UTF8ToString(text, size));
});
EM_JS(int, tavlo_dom_font_height, (), { return Module.tavloUi.fontHeight(); });
// The menu commands arrive as one text and are taken apart here: a line of 12, a tab and Open
// becomes an entry with id 12 and text "Open". UTF8ToString copies, so the caller's texts need to
// live only as long as the call.
EM_JS(void, tavlo_dom_create_main,
      (int window, const char* title, int titleSize, const char* commands, int commandsSize, const char* editor,
       int editorSize, const char* gutter, int gutterSize, int minWidth, int minHeight),
      {
          const list = [];
          for (const line of UTF8ToString(commands, commandsSize).split("\n")) {
              // A line break after the last command leaves an empty piece behind the split, which
              // would otherwise become a command with id 0 and no text.
              if (line.length > 0) {
                  // The first tab is the separator, so a command's text may hold more of them, but
                  // a line must have at least one for its id to be read.
                  const tab = line.indexOf("\t");
                  list.push({id : Number(line.slice(0, tab)), text : line.slice(tab + 1)});
              }
          }
          Module.tavloUi.createMain(window, UTF8ToString(title, titleSize), list, UTF8ToString(editor, editorSize),
                                    UTF8ToString(gutter, gutterSize), minWidth, minHeight);
      });
EM_JS(int, tavlo_dom_open_page, (const char* address, int size), {
    return Module.tavloUi.openPage(UTF8ToString(address, size)) ? 1 : 0;
});
EM_JS(void, tavlo_dom_set_title, (const char* title, int size), {
    Module.tavloUi.setTitle(UTF8ToString(title, size));
});
EM_JS(void, tavlo_dom_move_main_control, (int window, int which, int x, int y, int width, int height), {
    Module.tavloUi.moveMainControl(window, which, x, y, width, height);
});
EM_JS(void, tavlo_dom_set_gutter, (int window, const char* rows, int size), {
    Module.tavloUi.setGutter(window, UTF8ToString(rows, size));
});
// A JavaScript function returns a single number to C++, so the second value goes through the
// pointer. HEAP32 is indexed in 32-bit steps while a pointer counts bytes, hence the shift:
// address 4096 is element 1024.
EM_JS(int, tavlo_dom_editor_view, (int window, int* rows), {
    const view = Module.tavloUi.editorView(window);
    HEAP32[rows >> 2] = view[1];
    return view[0];
});
EM_JS(void, tavlo_dom_create_dialog,
      (int window, int owner, const char* caption, int size, int closeBox, int width, int height), {
          Module.tavloUi.createDialog(window, owner, UTF8ToString(caption, size), closeBox !== 0, width, height);
      });
EM_JS(void, tavlo_dom_add_control,
      (int window, int id, int kind, const char* text, int textSize, int x, int y, int width, int height, int tabStop,
       int border, const char* name, int nameSize, const char* description, int descriptionSize),
      {
          Module.tavloUi.addControl(window, id, kind, UTF8ToString(text, textSize), x, y, width, height, tabStop !== 0,
                                    border !== 0, UTF8ToString(name, nameSize),
                                    UTF8ToString(description, descriptionSize));
      });
EM_JS(void, tavlo_dom_create_message_box,
      (int window, int owner, const char* text, int textSize, const char* caption, int captionSize), {
          Module.tavloUi.createMessageBox(window, owner, UTF8ToString(text, textSize),
                                          UTF8ToString(caption, captionSize));
      });
EM_JS(void, tavlo_dom_show_window, (int window, int focusId), { Module.tavloUi.showWindow(window, focusId); });
EM_JS(void, tavlo_dom_close_window, (int window), { Module.tavloUi.closeWindow(window); });
EM_JS(void, tavlo_dom_set_text, (int window, int id, const char* text, int size), {
    Module.tavloUi.setText(window, id, UTF8ToString(text, size));
});
// The pointer passes to the caller, who has to free it; text() does so with std::free, so keep
// must hand out memory from malloc, or 0.
EM_JS(char*, tavlo_dom_text, (int window, int id), {
    return Module.tavloUi.keep(Module.tavloUi.getText(window, id));
});
EM_JS(void, tavlo_dom_enable, (int window, int id, int enabled), {
    Module.tavloUi.enable(window, id, enabled !== 0);
});
EM_JS(int, tavlo_dom_enabled, (int window, int id), { return Module.tavloUi.isEnabled(window, id) ? 1 : 0; });
EM_JS(int, tavlo_dom_focused_control, (int window), { return Module.tavloUi.focusedControl(window); });
EM_JS(void, tavlo_dom_focus, (int window, int id), { Module.tavloUi.focusControl(window, id); });
EM_JS(void, tavlo_dom_limit, (int window, int id, int characters), {
    Module.tavloUi.limit(window, id, characters);
});
// UTF16ToString takes its limit in bytes, while the C++ side counts char16_t units: "ab" and "c"
// joined by a line break are 4 units, so 8 bytes. The count goes along because the text alone is
// ambiguous: an empty text is no items with count 0 and one empty item with count 1.
EM_JS(void, tavlo_dom_list_replace, (int window, int id, const char16_t* joined, int units, int count), {
    Module.tavloUi.listReplace(window, id, UTF16ToString(joined, units * 2), count);
});
EM_JS(void, tavlo_dom_list_insert, (int window, int id, int index, const char16_t* item, int units), {
    Module.tavloUi.listInsert(window, id, index, UTF16ToString(item, units * 2));
});
EM_JS(void, tavlo_dom_list_set, (int window, int id, int index, const char16_t* item, int units), {
    Module.tavloUi.listSet(window, id, index, UTF16ToString(item, units * 2));
});
EM_JS(void, tavlo_dom_list_delete, (int window, int id, int index), {
    Module.tavloUi.listDelete(window, id, index);
});
EM_JS(int, tavlo_dom_list_count, (int window, int id), { return Module.tavloUi.listCount(window, id); });
EM_JS(void, tavlo_dom_list_select, (int window, int id, int index), {
    Module.tavloUi.listSelect(window, id, index);
});
EM_JS(void, tavlo_dom_list_show, (int window, int id, int index), { Module.tavloUi.listShow(window, id, index); });
EM_JS(int, tavlo_dom_list_view, (int window, int id, int* shown), {
    const view = Module.tavloUi.listView(window, id);
    HEAP32[shown >> 2] = view[1];
    return view[0];
});
EM_JS(void, tavlo_dom_list_scroll_to, (int window, int id, int top), {
    Module.tavloUi.listScrollTo(window, id, top);
});

namespace tavlo::platform::web::dom {
namespace {

// Lengths are in the view's own units, bytes for UTF-8 and char16_t units for UTF-16, which the
// list calls above double. They have to fit an int, the type the EM_JS functions take.
int sizeOf(std::string_view text) { return static_cast<int>(text.size()); }
int sizeOf(std::u16string_view text) { return static_cast<int>(text.size()); }

// Measures are taken in the shipped font, which a measure waits for while
// it is still loading; the main window is shown before it is in. A program
// that never started loading it measures in the browser's own font.
void awaitFont()
{
    // Asking first keeps the usual measure synchronous: awaiting even a settled promise would
    // suspend the program for a turn.
    if (tavlo_dom_font_pending() != 0) {
        tavlo_dom_await_font();
    }
}

}  // namespace

void start() { tavlo_dom_start(); }

int textWidth(std::string_view text)
{
    // The wait may suspend the caller, so the characters behind the view must stay in place until
    // it resumes; they are read only after that.
    awaitFont();
    return tavlo_dom_text_width(text.data(), sizeOf(text));
}

int fontHeight()
{
    // Waits like textWidth, so that a layout does not mix a height from a fallback font with
    // widths from the shipped one.
    awaitFont();
    return tavlo_dom_font_height();
}

void createMain(int window, std::string_view title, std::string_view commands, std::string_view editorName,
                std::string_view gutterName, int minWidth, int minHeight)
{
    tavlo_dom_create_main(window, title.data(), sizeOf(title), commands.data(), sizeOf(commands), editorName.data(),
                          sizeOf(editorName), gutterName.data(), sizeOf(gutterName), minWidth, minHeight);
}

void setTitle(std::string_view title) { tavlo_dom_set_title(title.data(), sizeOf(title)); }

bool openPage(std::string_view address) { return tavlo_dom_open_page(address.data(), sizeOf(address)) != 0; }

void moveMainControl(int window, MainControl which, int x, int y, int width, int height)
{
    // The page receives 0 for the editor and 1 for the gutter, so the values of MainControl cannot
    // be renumbered on this side alone.
    tavlo_dom_move_main_control(window, static_cast<int>(which), x, y, width, height);
}

void setGutter(int window, std::string_view rows) { tavlo_dom_set_gutter(window, rows.data(), sizeOf(rows)); }

View editorView(int window)
{
    // The address of a local is enough here, because the call writes through it before returning
    // and never suspends.
    int rows = 0;
    const int first = tavlo_dom_editor_view(window, &rows);
    return {first, rows};
}

void createDialog(int window, int owner, std::string_view caption, bool closeBox, int width, int height)
{
    tavlo_dom_create_dialog(window, owner, caption.data(), sizeOf(caption), closeBox ? 1 : 0, width, height);
}

void addControl(int window, int id, int kind, std::string_view text, int x, int y, int width, int height, bool tabStop,
                bool border, std::string_view name, std::string_view description)
{
    tavlo_dom_add_control(window, id, kind, text.data(), sizeOf(text), x, y, width, height, tabStop ? 1 : 0,
                          border ? 1 : 0, name.data(), sizeOf(name), description.data(), sizeOf(description));
}

void createMessageBox(int window, int owner, std::string_view text, std::string_view caption)
{
    tavlo_dom_create_message_box(window, owner, text.data(), sizeOf(text), caption.data(), sizeOf(caption));
}

void showWindow(int window, int focusId) { tavlo_dom_show_window(window, focusId); }
void closeWindow(int window) { tavlo_dom_close_window(window); }

void setText(int window, int id, std::string_view text) { tavlo_dom_set_text(window, id, text.data(), sizeOf(text)); }

std::string text(int window, int id)
{
    // The buffer is owned from the moment it arrives, so it is freed even if building the string
    // throws.
    const std::unique_ptr<char, decltype(&std::free)> shown(tavlo_dom_text(window, id), &std::free);
    // No length comes with the buffer, so the copy ends at the first NUL. A null pointer reads as
    // empty text, since std::string must not be built from one.
    return shown ? std::string(shown.get()) : std::string();
}

void enable(int window, int id, bool enabled) { tavlo_dom_enable(window, id, enabled ? 1 : 0); }
void limit(int window, int id, int characters) { tavlo_dom_limit(window, id, characters); }
bool enabled(int window, int id) { return tavlo_dom_enabled(window, id) != 0; }
// Ask this before disabling a control, as Dialog::enableItem does: once a focused button is
// disabled the focus leaves it, and the answer no longer names it.
int focusedControl(int window) { return tavlo_dom_focused_control(window); }
void focus(int window, int id) { tavlo_dom_focus(window, id); }

void listReplace(int window, int id, std::u16string_view joined, int count)
{
    // The joined text is split again by the page, so an item must not contain a line break of its
    // own; count has to match the number of items joined.
    tavlo_dom_list_replace(window, id, joined.data(), sizeOf(joined), count);
}

void listInsert(int window, int id, int index, std::u16string_view item)
{
    tavlo_dom_list_insert(window, id, index, item.data(), sizeOf(item));
}

// The index goes on unchecked, as in the other list calls, and Dialog::deleteListItem does not
// check the control's kind either, so ids and indexes that match nothing do reach the page.
void listDelete(int window, int id, int index) { tavlo_dom_list_delete(window, id, index); }
void listSet(int window, int id, int index, std::u16string_view item)
{
    tavlo_dom_list_set(window, id, index, item.data(), sizeOf(item));
}
int listCount(int window, int id) { return tavlo_dom_list_count(window, id); }
void listSelect(int window, int id, int index) { tavlo_dom_list_select(window, id, index); }
void listShow(int window, int id, int index) { tavlo_dom_list_show(window, id, index); }

ListView listView(int window, int id)
{
    int shown = 0;
    // The first value comes back as the result and the second through the pointer, as in
    // editorView; the braces below rely on top being declared before shown in ListView.
    const int top = tavlo_dom_list_view(window, id, &shown);
    return {top, shown};
}

// Takes an item index of the same sort that listView reports as top, so a position read there can
// be given back here.
void listScrollTo(int window, int id, int top) { tavlo_dom_list_scroll_to(window, id, top); }

}  // namespace tavlo::platform::web::dom
