// What an editor contract test does as the user of a backend's program
// editor, and what it reads of the control: keys go through the backend's
// real key path to the editor, which the user has clicked into; positions
// are offsets into the text as shown with one LF per line break.
//
// Each backend implements this once, beside its dialog driver.
#pragma once

#include <cstddef>
#include <memory>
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

    // The control's text with LF breaks, and its selection's start and end.
    virtual std::u16string shownText() const = 0;
    virtual std::pair<std::size_t, std::size_t> selection() const = 0;

protected:
    EditorUser() = default;
};

std::unique_ptr<EditorUser> makeEditorUser();

}  // namespace tavlo::contract
