// The main window's editor: the page's text box is its view, the editor
// model (editor/editor_model.h) its truth. The box never holds a byte the
// model does not know of, and the model never learns the box's text: every
// edit the user asks for arrives as an event, is carried out by the model,
// and its change is put into the box. Private to the web backend.
#pragma once

#include <string>
#include <string_view>

#include "editor_model.h"
#include "event_pump.h"

namespace tavlo::platform::web {

using editor::EditOutcome;
using editor::EditorModel;

class ProgramEditor {
public:
    ProgramEditor(int window, int byteLimit);

    std::string bytes() const { return model_.bytes(); }
    void setBytes(std::string_view bytes);
    // Carries out an edit the page asked for; true when the rows the editor
    // shows moved (it scrolled, or its height changed) since the program
    // last asked for them.
    bool handleEdit(const Event& event);

    const EditorModel& model() const { return model_; }

private:
    EditOutcome apply(const Event& event);
    // Puts the model's change into the box; true when the rows it shows moved.
    bool show(bool whole);

    int window_;
    EditorModel model_;
};

}  // namespace tavlo::platform::web
