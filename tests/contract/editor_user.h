// What an editor contract test does as the user of a backend's program
// editor, and what it reads of the control: keys go through the backend's
// real key path to the editor, which the user has clicked into; positions
// are offsets into the text as shown with one LF per line break.
//
// Each backend implements this once, beside its dialog driver.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "key_map.h"
#include "main_window.h"

namespace tavlo::contract {

class EditorUser {
public:
    virtual ~EditorUser() = default;
    EditorUser(const EditorUser&) = delete;
    EditorUser& operator=(const EditorUser&) = delete;

    // The main window is shown; the user clicks into its editor.
    virtual void clickInto(platform::MainWindow& window, int editorId) = 0;
    // A key with its modifiers, and the character it types if any, as the
    // keyboard gives them.
    virtual void press(editor::Key key, editor::Modifiers modifiers) = 0;
    // Characters, one key each.
    virtual void type(std::u16string_view text) = 0;
    virtual void select(std::size_t anchor, std::size_t caret) = 0;
    // Another program's plain text on the clipboard.
    virtual void putForeignText(std::u16string_view text) = 0;

    // An input method, as the system's input method framework hands its
    // work to the editor: the text being composed at the caret (each call
    // replaces the last), then the composition ended by committing `text`,
    // or cancelled with nothing committed.
    virtual void compose(std::u16string_view preedit) = 0;
    virtual void commit(std::u16string_view text) = 0;
    virtual void cancelComposition() = 0;
    // The text the control shows being composed, empty when nothing is.
    virtual std::u16string preedit() const = 0;
    // True where the control's own text holds the text being composed while
    // it lasts (a browser's text box, in place of the selection); elsewhere
    // the control's text stays the engine's, the pre-edit text shown beside
    // it or over it.
    virtual bool composesInItsText() const { return false; }

    // The mouse pressed inside the selection, moved away with the button
    // held, and let go at `to`, with Ctrl held throughout when `copying`; a
    // drag that ends inside the selection has moved out of it and back
    // first.
    virtual void dragSelection(std::size_t to, bool copying) = 0;
    // Another program's plain text dragged in and dropped at `at`.
    virtual void dropForeignText(std::u16string_view text, std::size_t at) = 0;
    // Whether the editor told that program it took the last drop (which
    // then deletes a moved text at its side); nothing where the toolkit
    // does not tell the test.
    virtual std::optional<bool> lastDropTaken() const { return std::nullopt; }
    // Empty when the user can make the gesture through the toolkit's real
    // path; else why not, for the test to say as it skips it.
    enum class Gesture { DragWithin, ForeignDrop };
    virtual std::string cannot(Gesture) const { return {}; }

    // The control's text with LF breaks, and its selection's start and end.
    virtual std::u16string shownText() const = 0;
    virtual std::pair<std::size_t, std::size_t> selection() const = 0;

protected:
    EditorUser() = default;
};

std::unique_ptr<EditorUser> makeEditorUser();

}  // namespace tavlo::contract
