// The program editor: a plain multi-line edit whose text is the program's
// code page 932 bytes, every byte and every line break kept as it was.
//
// Qt's text widgets know one kind of line break, so each block separator
// carries its kind (CR LF or a bare LF) in its character format, where the
// undo history keeps it. Text a user types,
// pastes, drops or composes goes through one insertion path, which keeps the
// text within its byte limit and to characters CP932 can hold. What a user
// typed or chose in an input method goes in whole or not at all; a paste
// leaves out only the characters CP932 cannot hold.
//
// While an input method composes over a selection, the selected text stays
// in place, shown as selected, and the commit replaces it: a commit the
// editor refuses then leaves the text, the selection and the caret as they
// were.
//
// Every edit a user makes leaves the caret's line in view.
//
// Copy, cut and drag carry the selection's exact bytes under kByteMimeType,
// so that pasting into an editor gives back every byte and break kind,
// placeholders included; the plain text beside them has LF breaks and keeps
// placeholders as the private-use characters they are. Plain text from
// elsewhere is typed text: each of its breaks becomes CR LF, and
// placeholders in it are refused like any character CP932 cannot hold.
#pragma once

#include <QPlainTextEdit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "editor_bytes.h"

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
    std::string programBytes() const;
    int byteCount() const;

    // Replaces the selection by `text` as if typed: the path of every key
    // and input-method commit. Refuses the whole insertion, with a beep, when
    // the text would grow past the byte limit or holds a character CP932 cannot
    // hold. True when it went in.
    bool insertTypedText(QStringView text);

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
    // by the time the editor paints, and on every resize.
    void viewChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int byteLimit_;
    struct View {
        int firstLine = -1;
        int rows = 0;
        int top = 0;
        int pitch = 0;

        bool operator==(const View&) const = default;
    };

    View currentView() const;
    void checkView();

    // What becomes of characters CP932 cannot hold: a paste leaves them
    // out, typed and composed text is refused whole.
    enum class Unheld : std::uint8_t { LeftOut, RefuseAll };
    bool replaceSelection(QTextCursor cursor, const TypedLines& typed, Unheld unheld);

    // The selection a composition will replace, kept aside while the caret
    // stands alone at the selection's caret end, where the pre-edit text
    // shows. It holds only as long as neither the text nor the caret moves.
    struct HeldSelection {
        int anchor = 0;
        int position = 0;
        std::uint64_t revision = 0;
    };
    QTextCursor inputTarget() const;
    void holdSelection(const QTextCursor& selection);
    void releaseSelection();

    class UserEdit;

    void noteEdit(int from, int to);
    void showEditedLinesAsTheyRead();

    View lastView_;
    // Counts the changes to the text's characters and breaks.
    std::uint64_t contentRevision_ = 0;
    bool showingPreedit_ = false;
    std::optional<HeldSelection> heldSelection_;
    // The document positions the edits since the last check touched.
    int editFrom_ = -1;
    int editTo_ = -1;
    bool normalizing_ = false;
    mutable std::optional<int> byteCount_;
};

}  // namespace tavlo::platform
