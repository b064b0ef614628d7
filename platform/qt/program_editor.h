// The program editor: a plain multi-line edit that shows the editor's engine
// (editor/editor_model.h), whose lines are the program's code page 932
// bytes, every byte and every line break kept as it was.
//
// The widget decides nothing about the text. Every edit a user asks for (a
// key, a character, a paste, a drop, a drag out, an input method's event,
// undo and redo, the context menu's actions, a text set from outside)
// becomes one call of the engine, with the selection the widget shows; each
// change the engine reports becomes one replacement in the widget's
// document, and the widget then shows the selection the engine gives. Qt's
// own undo is off: the engine keeps the history. What stays here is what
// only the toolkit can do: painting, scrolling, the caret's movement, the
// input method's pre-edit text, the drag itself and the clipboard's formats.
//
// Copy, cut and drag carry the selection's exact bytes under kByteMimeType,
// so that pasting into an editor gives back every byte and break kind,
// placeholders included; the plain text beside them has LF breaks and keeps
// placeholders as the private-use characters they are.
#pragma once

#include <QPlainTextEdit>
#include <optional>
#include <string>
#include <string_view>

#include "editor_model.h"

namespace tavlo::platform {

class ProgramEditor : public QPlainTextEdit {
    Q_OBJECT

public:
    static constexpr const char* kByteMimeType = "application/x-tavlo-cp932";

    // The editor never holds more than `byteLimit` bytes.
    explicit ProgramEditor(int byteLimit, QWidget* parent = nullptr);

    // The fixed-pitch Japanese font whose rows all have one height; the
    // editor starts with it and its gutter should use it too.
    static QFont programFont();

    // Shows the text at `percent` of the program font's size.
    void setZoom(int percent);

    // Replaces everything, as opening a file does, and starts the undo
    // history afresh. Bytes past the byte limit are left out, and the answer is
    // then false; the bytes up to the limit are kept exactly.
    bool setProgramBytes(std::string_view bytes);
    // Exactly the bytes the editor's text stands for.
    std::string programBytes() const { return model_.bytes(); }
    int byteCount() const { return static_cast<int>(model_.byteCount()); }

    // The engine's history, in place of the toolkit's (these hide
    // QPlainTextEdit's slots of the same names, which would act on Qt's
    // history or on the document behind the engine's back).
    void undo();
    void redo();
    void cut();
    bool canUndo() const { return model_.canUndo(); }
    bool canRedo() const { return model_.canRedo(); }

    // The view, as the user sees it: the block number of the first visible
    // line, how many rows fit wholly in the viewport (whether or not the
    // text has that many lines), the top of the first visible row in the
    // editor's coordinates, and the distance from one row's top to the next.
    int firstVisibleLine() const;
    int fullyVisibleRows() const;
    int firstRowTop() const;
    int rowPitch() const;

signals:
    // Any of the four view values may have changed: emitted when one did
    // by the time the editor paints, on every scroll and on every resize.
    void viewChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct View {
        int firstLine = -1;
        int rows = 0;
        int top = 0;
        int pitch = 0;

        bool operator==(const View&) const = default;
    };

    View currentView() const;
    void checkView();

    // The selection the widget shows, told to the engine before an edit.
    void takeSelection();
    // Shows what the last engine call did: its change to the text, the
    // selection it left (only its caret, for an input method's event), a
    // beep where it refused. Answers whether the text changed.
    bool showEdit(editor::EditOutcome outcome, bool caretOnly = false);
    void showSelection(bool caretOnly = false);
    // The whole text again, as the engine holds it.
    void showWholeText();
    // A drag of the selection, which the editor runs itself so that it
    // knows how the drop went.
    void dragSelection();

    editor::EditorModel model_;
    View lastView_;
    // Set while the widget's document is changed to show the engine's text,
    // and while it shows pre-edit text; any other change of the document
    // came from around the engine and is put back.
    bool showing_ = false;
    bool repairQueued_ = false;
    // Where a press that Qt left the selection for, as one that may start
    // a drag of it, was; and whether that drag then ran.
    std::optional<QPoint> dragFrom_;
    bool dragged_ = false;
};

}  // namespace tavlo::platform
