// A backend that shows nothing. It keeps the state a real backend keeps (the
// texts, states and items of a dialog's controls, the main window's title,
// control positions, editor bytes and gutter text), writes every call the
// program makes into a readable log, and plays the user from a script that a
// test writes before it starts the program.
//
// Whatever a real user or a real backend could not do fails loudly with a
// ScriptError: a control the dialog does not have, a list position outside
// the list, a dialog or box that opens with no answer scripted for it, or a
// script that runs out while its dialog is still open, which on a real
// screen would wait for ever.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "dialog.h"
#include "open_dialog.h"
#include "main_window.h"
#include "templates.h"

namespace tavlo::fake {

class ScriptError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

struct Control {
    resources::ControlKind kind = resources::ControlKind::Static;
    std::string text;
    bool enabled = true;
    // The most characters the user can type into an edit box.
    std::optional<int> limit;
    // A list box's items, program bytes in their positions.
    std::vector<std::string> items;
    int selected = -1;
    // The item last scrolled into view, or -1.
    int shown = -1;
};

struct DialogState {
    std::string name;
    std::string caption;
    std::string owner;
    std::map<int, Control> controls;
    // Set once the procedure has ended the dialog.
    std::optional<int> result;

    const Control& control(int id) const;
};

}  // namespace tavlo::fake

namespace tavlo::platform {

// A window is known by the name the log calls it: a dialog's template name,
// or "main" for the main window.
struct NativeWindow {
    std::string name;
};

class TemplateDialog {
public:
    TemplateDialog(const resources::DialogTemplate& dialogTemplate, WindowRef owner, DialogProcedure& procedure);
    // The procedure's handle points back at this dialog.
    TemplateDialog(const TemplateDialog&) = delete;
    TemplateDialog& operator=(const TemplateDialog&) = delete;

    Dialog& handle() { return handle_; }
    NativeWindow& native() { return native_; }
    const fake::DialogState& state() const { return state_; }
    // The procedure's own calls find their control here: a missing id, or a
    // list call on a control that is no list, is a fault in the program.
    fake::Control& control(int id, std::string_view call);
    fake::Control& listControl(int id, std::string_view call);

    void sendCommand(int id);
    void endWith(int result);
    void log(const std::string& line) const;

    // What the user can do, as scripted.
    void click(int id);
    void pressEnter();
    void pressEscape();
    void closeBox();
    void type(int id, std::string_view text);

    const resources::DialogTemplate& dialogTemplate() const { return template_; }

private:
    const resources::DialogTemplate& template_;
    DialogProcedure& procedure_;
    NativeWindow native_;
    fake::DialogState state_;
    Dialog handle_{*this};
};

class MainWindowWidget {
public:
    MainWindowWidget(const MainWindowSetup& setup, MainWindowHandler& windowHandler);
    ~MainWindowWidget();
    MainWindowWidget(const MainWindowWidget&) = delete;
    MainWindowWidget& operator=(const MainWindowWidget&) = delete;

    struct Geometry {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        bool operator==(const Geometry&) const = default;
    };

    // What the window shows.
    NativeWindow native{"main"};
    std::string title;
    std::vector<resources::MenuCommand> menu;
    bool shown = false;
    int editorId;
    int gutterId;
    int editorByteLimit;
    std::map<int, Geometry> controls;
    std::string editorBytes;
    std::string gutterText;
    int firstVisibleLine = 0;
    // How often the guide was opened.
    int guideOpened = 0;
    int zoom = 100;

    // The rows the editor shows wholly: as many as its height holds.
    int fullyVisibleRows() const;
    int lineCount() const;

    void show();
    // What the user does: resizes the window so that its client area has
    // this size, chooses a command from the menu bar, scrolls the editor,
    // presses a key neither the menu bar nor the editor takes (the answer
    // is the handler's).
    void resize(int clientWidth, int clientHeight);
    void choose(int commandId);
    void scrollTo(int firstLine);
    bool press(KeyPress key);

    MainWindowHandler& handler;

private:
    int initialWidth_;
    int initialHeight_;
};

}  // namespace tavlo::platform

namespace tavlo::fake {

// Every editor row is this many pixels high.
inline constexpr int kEditorRowPitch = 16;

// What the user does in one dialog, step by step, from the moment it runs.
class DialogScript {
public:
    explicit DialogScript(std::string_view name) : name_(name) {}

    DialogScript& click(int id);
    DialogScript& enter();
    DialogScript& escape();
    // The close box, which only a dialog with a system menu has.
    DialogScript& close();
    // Replaces the edit box's text by `text` typed in, as far as its limit lets it.
    DialogScript& type(int id, std::string_view text);
    // Lets the test look at the dialog at this point of the script.
    DialogScript& check(std::function<void(const DialogState&)> look);

    const std::string& name() const { return name_; }
    // Plays every step and returns the dialog's result.
    int play(platform::TemplateDialog& dialog) const;

private:
    struct Step {
        std::string description;
        std::function<void(platform::TemplateDialog&)> act;
    };
    std::string name_;
    std::vector<Step> steps_;
};

enum class FileDialogKind { Open, Save };

struct MessageBoxRecord {
    std::string owner;
    std::string text;
    std::string caption;
    bool operator==(const MessageBoxRecord&) const = default;
};

struct FileDialogRecord {
    FileDialogKind kind;
    std::string owner;
    std::string title;
    std::string filterName;
    bool operator==(const FileDialogRecord&) const = default;
};

// Forgets the log, the records and whatever is left of the script.
void reset();

// Answers, in the order the program will open what they answer. The
// dialog's script is returned so that its steps can be added.
DialogScript& whenDialog(std::string_view name);
void dismissMessageBox();
// The user picks `path` in the next file dialog, which must be of `kind`.
void chooseFile(FileDialogKind kind, std::string path);
void cancelFileDialog(FileDialogKind kind);
// Answers the program never asked for.
std::size_t unusedAnswers();

// Every call the program made, one line each, with the user's actions
// between them marked "user".
const std::vector<std::string>& log();
// The lines of the log that contain `part`.
std::vector<std::string> logLines(std::string_view part);

const std::vector<MessageBoxRecord>& messageBoxes();
const std::vector<FileDialogRecord>& fileDialogs();
// Each dialog as it was when it closed, in the order they closed.
const std::vector<DialogState>& closedDialogs();

// The main window that exists now.
platform::MainWindowWidget& mainWindow();

}  // namespace tavlo::fake
