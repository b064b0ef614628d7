// The application's one top-level window: a menu bar of commands, and on a
// light-grey client area the program editor and its line-number gutter.
//
// The window decides nothing. It reports the client area's size, the menu's
// commands, every change of what the editor shows and the keys that neither
// the menu bar nor the editor takes to its handler, and places, fills and
// reads its two controls when told to.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "keys.h"
#include "templates.h"
#include "window.h"

namespace tavlo::platform {


class MainWindowWidget;

// What the shell hears from the window.
class MainWindowHandler {
public:
    virtual ~MainWindowHandler() = default;

    // The client area (below the menu bar) has this size now, in pixels.
    virtual void sized(int width, int height) = 0;
    virtual void command(int id) = 0;
    // The editor's first visible line or the rows it shows may have changed.
    virtual void editorViewChanged() = 0;
    // A key was pressed in the window (in the editor or on the window
    // itself) that the menu bar and the editor have no use for. True when the
    // key did something; a key that did nothing goes on to the system's
    // default handling. The browser hears the answer too late to use it and
    // keeps the keys it has a meaning of its own for.
    virtual bool keyPressed(KeyPress press) = 0;

protected:
    MainWindowHandler() = default;
    MainWindowHandler(const MainWindowHandler&) = default;
    MainWindowHandler& operator=(const MainWindowHandler&) = default;
};

struct MainWindowSetup {
    std::string_view title;  // UTF-8
    const resources::MenuTemplate& menu;
    int width;  // the initial outer size, which is also the smallest
    int height;
    int editorId;
    int gutterId;
    // The editor never holds more bytes of code page 932 than this.
    int editorByteLimit;
    // What a screen reader calls the editor and the gutter, UTF-8.
    std::string_view editorName;
    std::string_view gutterName;
};

// The part of the program the editor shows.
struct EditorView {
    int firstVisibleLine;  // 0-based
    int fullyVisibleRows;
};

class MainWindow {
public:
    MainWindow(const MainWindowSetup& setup, MainWindowHandler& handler);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    WindowRef window() const;
    void show();
    void setTitle(std::string_view title);

    // Moves the editor or the gutter, by id, within the client area.
    void moveControl(int id, int x, int y, int width, int height);

    // The editor's text: bytes in code page 932, exactly as the user's file
    // holds them.
    std::string editorBytes() const;
    // Replaces everything in the editor, as opening a file does.
    void setEditorBytes(std::string_view bytes);
    EditorView editorView() const;

    // The gutter's rows, separated by CR LF.
    void setGutterText(std::string_view rows);

    // Opens the guide's first page where the system shows documents (its
    // browser or help viewer; in the browser build, a new tab of the site).
    // False when the guide is not where the program's build puts it, or the
    // system could not open it.
    bool openGuide();
    // The projector view: shows the editor's and the gutter's text, and the
    // text of every dialog and message box opened from now on (whose sizes
    // follow their fonts), at `percent` of the normal size. The menu bar
    // keeps its size. The browser zooms the page itself and ignores this.
    void setZoom(int percent);

private:
    std::unique_ptr<MainWindowWidget> widget_;
};

}  // namespace tavlo::platform
