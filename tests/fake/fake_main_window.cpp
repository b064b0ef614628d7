// The main window as plain state: the shell's calls change it, the test's
// user actions reach the shell as a real window's reports would.
#include <algorithm>

#include "fake_platform.h"
#include "fake_recorder.h"

namespace tavlo::platform {

using fake::ScriptError;
using fake::detail::inQuotes;
using fake::detail::bytesInQuotes;
using fake::detail::write;

MainWindowWidget::MainWindowWidget(const MainWindowSetup& setup, MainWindowHandler& windowHandler)
    : title(setup.title),
      menu(setup.menu.commands.begin(), setup.menu.commands.end()),
      editorId(setup.editorId),
      gutterId(setup.gutterId),
      editorByteLimit(setup.editorByteLimit),
      handler(windowHandler),
      initialWidth_(setup.width),
      initialHeight_(setup.height)
{
    if (fake::detail::recorder().mainWindow != nullptr) {
        throw ScriptError("a second main window");
    }
    // Both controls start with no size; the first size report places them.
    controls[editorId] = {};
    controls[gutterId] = {};
    fake::detail::recorder().mainWindow = this;
    write("main created " + inQuotes(title));
}

MainWindowWidget::~MainWindowWidget() { fake::detail::recorder().mainWindow = nullptr; }

int MainWindowWidget::fullyVisibleRows() const { return controls.at(editorId).height / fake::kEditorRowPitch; }

int MainWindowWidget::lineCount() const
{
    return 1 + static_cast<int>(std::count(editorBytes.begin(), editorBytes.end(), '\n'));
}

void MainWindowWidget::show()
{
    write("main show()");
    shown = true;
    // The fake has no frame and no menu bar, so the client area is as large
    // as the whole window, and the first size report comes with the window.
    resize(initialWidth_, initialHeight_);
}

void MainWindowWidget::resize(int clientWidth, int clientHeight)
{
    write("user resizes main to " + std::to_string(clientWidth) + "x" + std::to_string(clientHeight));
    handler.sized(clientWidth, clientHeight);
}

void MainWindowWidget::choose(int commandId)
{
    const bool inMenu = std::any_of(menu.begin(), menu.end(), [commandId](const resources::MenuCommand& c) {
        return c.id == commandId;
    });
    if (!inMenu) {
        throw ScriptError("the menu has no command " + std::to_string(commandId));
    }
    write("user chooses " + std::to_string(commandId));
    handler.command(commandId);
}

void MainWindowWidget::scrollTo(int firstLine)
{
    if (firstLine < 0 || firstLine >= lineCount()) {
        throw ScriptError("the editor cannot scroll to line " + std::to_string(firstLine) + " of " +
                          std::to_string(lineCount()));
    }
    write("user scrolls the editor to line " + std::to_string(firstLine));
    firstVisibleLine = firstLine;
    handler.editorViewChanged();
}

bool MainWindowWidget::press(KeyPress key)
{
    write("user presses key " + std::to_string(static_cast<int>(key.key)) + " with modifiers " +
          std::to_string(key.modifiers));
    return handler.keyPressed(key);
}

MainWindow::MainWindow(const MainWindowSetup& setup, MainWindowHandler& handler)
    : widget_(std::make_unique<MainWindowWidget>(setup, handler))
{
}

MainWindow::~MainWindow() = default;

WindowRef MainWindow::window() const { return WindowRef(&widget_->native); }

void MainWindow::show() { widget_->show(); }

void MainWindow::setTitle(std::string_view title)
{
    widget_->title = title;
    write("main setTitle(" + inQuotes(title) + ")");
}

void MainWindow::moveControl(int id, int x, int y, int width, int height)
{
    write("main moveControl(" + std::to_string(id) + ", " + std::to_string(x) + ", " + std::to_string(y) + ", " +
          std::to_string(width) + ", " + std::to_string(height) + ")");
    const auto found = widget_->controls.find(id);
    if (found == widget_->controls.end()) {
        throw ScriptError("the main window has no control " + std::to_string(id));
    }
    // A control cannot be smaller than nothing.
    found->second = {x, y, std::max(0, width), std::max(0, height)};
}

std::string MainWindow::editorBytes() const { return widget_->editorBytes; }

void MainWindow::setEditorBytes(std::string_view bytes)
{
    write("main setEditorBytes(" + bytesInQuotes(bytes.substr(0, 40)) + (bytes.size() > 40 ? "...)" : ")"));
    // The editor holds no more than its limit, and a new text starts at its top.
    widget_->editorBytes = bytes.substr(0, static_cast<std::size_t>(widget_->editorByteLimit));
    widget_->firstVisibleLine = 0;
}

void MainWindow::setZoom(int percent)
{
    widget_->zoom = percent;
    write("main setZoom(" + std::to_string(percent) + ")");
}

EditorView MainWindow::editorView() const { return {widget_->firstVisibleLine, widget_->fullyVisibleRows()}; }

void MainWindow::setGutterText(std::string_view rows)
{
    widget_->gutterText = rows;
    write("main setGutterText(" + inQuotes(rows.substr(0, 24)) + (rows.size() > 24 ? "...)" : ")"));
}

bool MainWindow::openGuide()
{
    ++widget_->guideOpened;
    write("main openGuide()");
    return true;
}

}  // namespace tavlo::platform
