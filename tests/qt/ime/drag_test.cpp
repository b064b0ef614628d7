// The program editor's drags made with a real pointer, on an X display of
// the test's own: a move that another control takes deletes the dragged
// text from the editor, as one undo step; a move within the editor moves it;
// a copy leaves the editor as it was. Skipped where Xvfb or xdotool is not
// installed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ime_session.h"
#include "qt/program_editor.h"
#include "wait_for_events.h"

namespace tavlo::test {
namespace {

using platform::ProgramEditor;

// Generous, for a loaded machine: each wait ends as soon as it is met.
constexpr int kWaitMs = 15000;
constexpr int kStepIntervalMs = 5;
// How far past the press the pointer goes to start the drag.
constexpr int kStartDistance = 40;

const ImeSession* session = nullptr;
std::string whyNoSession;

bool waitFor(const std::function<bool()>& done) { return waitForEvents(done, kWaitMs); }

// Runs xdotool to its end; `--sync` moves return once the pointer is there.
bool pointer(const QStringList& arguments) { return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0; }

QStringList moveTo(QPoint global)
{
    return {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
            QString::number(global.y())};
}

// Where a drag moving over a widget last was, in the widget's coordinates.
class DragWatch : public QObject {
public:
    explicit DragWatch(QWidget* watched) { watched->installEventFilter(this); }
    std::optional<QPoint> last;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::DragMove) {
            last = static_cast<QDragMoveEvent*>(event)->position().toPoint();
        }
        return QObject::eventFilter(watched, event);
    }
};

class DragTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (session == nullptr) {
            GTEST_SKIP() << whyNoSession;
        }
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(&editor);
        layout->addWidget(&target);
        window.move(0, 0);
        window.resize(600, 200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        editor.setProgramBytes("abcdef");
        QTextCursor selection(editor.document());
        selection.setPosition(1);
        selection.setPosition(3, QTextCursor::KeepAnchor);
        editor.setTextCursor(selection);
    }

    // A drag that never got going leaves the button down on the display.
    void TearDown() override
    {
        if (session != nullptr && QApplication::mouseButtons().testFlag(Qt::LeftButton)) {
            pointer({QStringLiteral("mouseup"), QStringLiteral("1")});
        }
    }

    QPoint atPosition(int position) const
    {
        QTextCursor cursor(editor.document());
        cursor.setPosition(position);
        return editor.cursorRect(cursor).center();
    }

    // Drags the selection from inside it to `to` in `over`'s coordinates,
    // each step once the one before it has been seen: the press, a move far
    // enough to start the drag, the move onto the target, and the release
    // once the drag is over the target. With `copy`, Ctrl is held for the
    // drop.
    void dragSelection(QWidget* over, QPoint to, bool copy)
    {
        const QPoint from = editor.viewport()->mapToGlobal(atPosition(2));
        ASSERT_TRUE(pointer(moveTo(from) << QStringLiteral("mousedown") << QStringLiteral("1")));
        ASSERT_TRUE(waitFor([] { return QApplication::mouseButtons().testFlag(Qt::LeftButton); }));
        DragWatch watch(over);
        int step = 0;
        // The drag runs an event loop of its own, in which these steps are
        // taken.
        QTimer steps;
        QObject::connect(&steps, &QTimer::timeout, [&] {
            if (step == 0 && editor.findChild<QDrag*>() != nullptr) {
                if (copy) {
                    pointer({QStringLiteral("keydown"), QStringLiteral("ctrl")});
                }
                pointer(moveTo(over->mapToGlobal(to)));
                step = 1;
            } else if (step == 1 && watch.last && (*watch.last - to).manhattanLength() <= 2) {
                pointer({QStringLiteral("mouseup"), QStringLiteral("1")});
                step = 2;
            }
        });
        steps.start(kStepIntervalMs);
        ASSERT_TRUE(pointer(moveTo(from + QPoint(0, kStartDistance))));
        EXPECT_TRUE(waitFor([&step] { return step == 2 && !QApplication::mouseButtons().testFlag(Qt::LeftButton); }))
            << "the drag reached step " << step;
        if (copy) {
            pointer({QStringLiteral("keyup"), QStringLiteral("ctrl")});
        }
    }

    QWidget window;
    ProgramEditor editor{64, &window};
    QLineEdit target{&window};
};

TEST_F(DragTest, AMoveTakenElsewhereDeletesTheDraggedTextAsOneUndoStep)
{
    dragSelection(&target, target.rect().center(), false);
    EXPECT_TRUE(waitFor([this] { return target.text() == QStringLiteral("bc"); }));
    EXPECT_TRUE(waitFor([this] { return editor.programBytes() == "adef"; })) << editor.programBytes();
    editor.undo();
    EXPECT_EQ(editor.programBytes(), "abcdef");
    EXPECT_FALSE(editor.canUndo());
}

TEST_F(DragTest, ACopyTakenElsewhereLeavesTheEditor)
{
    dragSelection(&target, target.rect().center(), true);
    EXPECT_TRUE(waitFor([this] { return target.text() == QStringLiteral("bc"); }));
    EXPECT_EQ(editor.programBytes(), "abcdef");
    EXPECT_FALSE(editor.canUndo());
}

TEST_F(DragTest, AMoveWithinTheEditorMovesTheText)
{
    dragSelection(editor.viewport(), atPosition(5), false);
    EXPECT_TRUE(waitFor([this] { return editor.programBytes() == "adebcf"; })) << editor.programBytes();
    editor.undo();
    EXPECT_EQ(editor.programBytes(), "abcdef");
    EXPECT_FALSE(editor.canUndo());
}

}  // namespace
}  // namespace tavlo::test

int main(int argc, char** argv)
{
    using tavlo::test::InputMethod;
    ::testing::InitGoogleTest(&argc, argv);
    const std::vector<std::string> missing = tavlo::test::ImeSession::missingPrograms(InputMethod::None);
    std::unique_ptr<tavlo::test::ImeSession> session;
    if (!missing.empty()) {
        tavlo::test::whyNoSession = "not installed (scripts/setup --tests installs them):";
        for (const std::string& program : missing) {
            tavlo::test::whyNoSession += " " + program;
        }
    } else if (!GTEST_FLAG_GET(list_tests)) {
        session = tavlo::test::ImeSession::start(InputMethod::None, tavlo::test::whyNoSession);
    }
    if (session == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    tavlo::test::session = session.get();
    // Declared after the session, the application is gone before the
    // display it is connected to stops.
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
