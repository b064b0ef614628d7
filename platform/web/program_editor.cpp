#include "program_editor.h"

#include <emscripten.h>

#include <iterator>

#include "cp932.h"
#include "editor_keys.h"

EM_JS(void, tavlo_editor_set_text, (int window, const char16_t* text, int units), {
    Module.tavloUi.setEditorText(window, UTF16ToString(text, units * 2));
});
EM_JS(void, tavlo_editor_beep, (), { Module.tavloUi.beep(); });
// Returns 1 when the rows the box shows moved since the program last asked
// for them (ui.js, viewMoved).
EM_JS(int, tavlo_editor_show_edit,
      (int window, int whole, int from, int removed, const char16_t* text, int units, int anchor, int caret,
       int caretLine, const char16_t* clipText, int clipUnits, const char* clipBytes, int clipSize),
      {
          let bytes = "";
          for (let i = 0; i < clipSize; ++i) {
              bytes += String.fromCharCode(HEAPU8[clipBytes + i]);
          }
          return Module.tavloUi.showEdit(window, whole !== 0, from, removed, UTF16ToString(text, units * 2), anchor, caret,
                                  caretLine, UTF16ToString(clipText, clipUnits * 2), bytes);
      });

namespace tavlo::platform::web {

using editor::DeleteUnit;
using editor::EditorClip;
using editor::ShownChange;
using editor::TextSelection;

namespace {

// What the page's edit records ask for (ui.js).
enum class Edit {
    Typed = 1,
    LineBreak = 2,
    Commit = 3,
    PasteText = 4,
    PasteBytes = 5,
    DeleteBackward = 6,
    DeleteForward = 7,
    DeleteSelection = 8,
    Undo = 9,
    Redo = 10,
    DropText = 11,
    DropBytes = 12,
    // The selection moved; it came with the record.
    Select = 13,
    // The selection dragged within the editor and dropped.
    Move = 14,
    // A key the key map gives the editor (editor_keys.h): a its number, b its
    // modifiers.
    Key = 15,
};

int units(std::size_t count) { return static_cast<int>(count); }

// 1 is a word, 2 a line, and any other number a character.
DeleteUnit unitOf(int unit)
{
    return unit == 1 ? DeleteUnit::Word : unit == 2 ? DeleteUnit::Line : DeleteUnit::Character;
}

// The model's own copy travels through the page one character per byte.
std::string bytesOf(std::u16string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (const char16_t c : text) {
        bytes.push_back(static_cast<char>(static_cast<unsigned char>(c & 0xFF)));
    }
    return bytes;
}

// A negative offset becomes 0; cast directly, -1 would become the largest std::size_t.
std::size_t offset(int value) { return value < 0 ? 0 : static_cast<std::size_t>(value); }

}  // namespace

ProgramEditor::ProgramEditor(int window, int byteLimit)
    : window_(window), model_(static_cast<std::size_t>(byteLimit))
{
    showEditorKeys(window_);
}

void ProgramEditor::setBytes(std::string_view bytes)
{
    model_.setBytes(bytes);
    // Drops the pending change, because the whole text is sent below; left in place, the next
    // edit's show could apply it to a box that already holds it.
    model_.takeShownChange();
    const std::u16string text = model_.shownText();
    tavlo_editor_set_text(window_, text.data(), units(text.size()));
}

EditOutcome ProgramEditor::apply(const Event& event)
{
    if (event.selectionStart >= 0) {
        const std::size_t start = offset(event.selectionStart);
        const std::size_t end = offset(event.selectionEnd);
        if (event.selectionBackward) {
            model_.selectOffsets(end, start);
        } else {
            model_.selectOffsets(start, end);
        }
    }
    const std::u16string text = currentEventText();
    switch (static_cast<Edit>(event.id)) {
    case Edit::Typed:
        return model_.insertTyped(text);
    case Edit::LineBreak:
        return model_.insertLineBreak();
    case Edit::Commit: {
        const TextSelection over{model_.positionAt(offset(event.a)), model_.positionAt(offset(event.b))};
        return model_.commitComposition(text, over);
    }
    case Edit::PasteText:
        return model_.paste({.bytes = std::nullopt, .text = text});
    case Edit::PasteBytes:
        return model_.paste({.bytes = bytesOf(text), .text = {}});
    case Edit::DeleteBackward:
        return model_.deleteBackward(unitOf(event.a));
    case Edit::DeleteForward:
        return model_.deleteForward(unitOf(event.a));
    case Edit::DeleteSelection:
        return model_.deleteSelection();
    case Edit::Undo:
        return model_.undo();
    case Edit::Redo:
        return model_.redo();
    case Edit::DropText:
        return model_.drop(model_.positionAt(offset(event.a)), {.bytes = std::nullopt, .text = text}, false);
    case Edit::DropBytes:
        return model_.drop(model_.positionAt(offset(event.a)), {.bytes = bytesOf(text), .text = {}}, false);
    case Edit::Select:
        return EditOutcome::Unchanged;
    case Edit::Move:
        return model_.moveSelection(model_.positionAt(offset(event.a)));
    case Edit::Key:
        return editor::applyKeyEdit(model_, editorKeyEdit(event.a, event.b));
    }
    return EditOutcome::Unchanged;
}

bool ProgramEditor::handleEdit(const Event& event)
{
    const EditOutcome outcome = apply(event);
    // A composition was shown by the browser itself, so the box no longer
    // holds the model's text: it gets all of it back, committed or not.
    const bool moved = show(static_cast<Edit>(event.id) == Edit::Commit);
    if (wantsBeep(outcome)) {
        tavlo_editor_beep();
    }
    // A scroll that brought the caret into view is reported now, so that the
    // gutter is renumbered before the page is drawn with the box scrolled;
    // the browser's scroll event comes only a frame or more later. An edit
    // that left the rows shown where they were is not reported at all.
    return moved;
}

bool ProgramEditor::show(bool whole)
{
    const std::optional<ShownChange> change = model_.takeShownChange();
    std::u16string text;
    int from = 0;
    int removed = 0;
    if (whole) {
        text = model_.shownText();
    } else if (change) {
        text = model_.shownLines(change->firstLine, change->insertedLines);
        from = units(change->from);
        removed = units(change->removedLength);
    }
    const EditorClip clip = model_.copy();
    return tavlo_editor_show_edit(window_, whole ? 1 : 0, from, removed, text.data(), units(text.size()),
                           units(model_.anchorOffset()), units(model_.caretOffset()),
                           units(model_.selection().caret.line), clip.text.data(), units(clip.text.size()),
                           clip.bytes.data(), units(clip.bytes.size())) != 0;
}

}  // namespace tavlo::platform::web
