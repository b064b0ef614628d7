// Open, Save As and Overwrite save from the menu, with the file dialogs
// answered as a user answers them and real files in a temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractItemView>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "menu.h"
#include "shell_fixture.h"
#include "scratch_folder.h"

namespace tavlo::test {
namespace {

namespace fs = std::filesystem;
namespace menu = resources::menu;

// A test queues the answers to its dialogs in the order they will appear, then sends a menu
// command. The command shows the dialogs and returns when they are answered, so the editor,
// caption and path can be checked right after it. finish() then confirms that the queue was used
// up.
class FileCommandsTest : public ShellTest {
protected:
    fs::path write(const std::string& name, const std::string& bytes) const { return scratch_.write(name, bytes); }
    static std::string read(const fs::path& path) { return readBytes(path); }
    // The caption as the desktop shows it.
    std::string title() const { return mainWindow()->windowHandle()->title().toStdString(); }

    // Answers the next file dialog with `path`, after checking its title.
    void answerFileDialog(const QString& expectedTitle, const fs::path& path)
    {
        // Title and path are captured by value because the handler runs during a later command,
        // when this function's arguments are gone.
        driver_.expect("QFileDialog", {}, [expectedTitle, path](QWidget* widget) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            EXPECT_EQ(dialog->windowTitle(), expectedTitle);
            // Typed into the name field, as a user may type a full path.
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            // A failed ASSERT leaves just this handler, with the dialog still open.
            ASSERT_NE(name, nullptr);
            name->setText(QString::fromStdString(path.string()));
            // accept() is protected in QFileDialog but is a slot, so it can be called by name. The
            // call is direct, and a question raised by accepting, such as replacing an existing
            // file, is answered before it returns.
            QMetaObject::invokeMethod(dialog, "accept");
        });
    }
    void cancelFileDialog()
    {
        driver_.expect("QFileDialog", {}, [](QWidget* widget) { qobject_cast<QFileDialog*>(widget)->reject(); });
    }
    void expectBox(const QString& text, const QString& caption)
    {
        driver_.expect("QMessageBox", {}, [text, caption](QWidget* widget) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            EXPECT_EQ(box->text(), text);
            EXPECT_EQ(box->windowTitle(), caption);
            box->button(QMessageBox::Ok)->click();
        });
    }
    void finish()
    {
        EXPECT_TRUE(driver_.finished()) << "an expected dialog never came";
        EXPECT_FALSE(driver_.timedOut()) << "a dialog was left open";
    }

    const QString kOpenTitle = QStringLiteral("Tavloのソースファイルを選択して下さい。");
    const QString kSaveTitle = QStringLiteral("保存先を選択して下さい。");
    ScratchFolder scratch_{"tavlo-files"};
    // A reference into scratch_, which must therefore be declared before it: members are
    // initialised in the order of declaration.
    const fs::path& dir_ = scratch_.path();
    ModalDriver driver_;
};

TEST_F(FileCommandsTest, OpenLoadsTheBytesAsTheyAreAndNamesTheFile)
{
    // Mixes CR LF with bare LF, holds bytes outside ASCII and has no break at the end, so a load
    // that tidied up line ends or converted the text would show.
    const std::string bytes = "loda 0003\r\nadd 0004\nhalt\r\n\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80\r\n5\n7";
    // The toolkit reads "[*]" in a caption as a mark of its own; a file's
    // name must show as it is all the same.
    for (const std::string name : {"prog1.txt", "a[*]b.txt", "[*][*]"}) {
        SCOPED_TRACE(name);
        const fs::path path = write(name, bytes);
        answerFileDialog(kOpenTitle, path);
        shell_->command(menu::kOpen);
        EXPECT_EQ(shell_->window().editorBytes(), bytes);
        EXPECT_EQ(title(), "Tavlo Type RZ-7 - " + name);
        EXPECT_EQ(shell_->currentPath(), path.string());
    }
    finish();
}

TEST_F(FileCommandsTest, OpenHonoursTheSizeLimitAndEndsTheTextAtAZeroByte)
{
    // The limit lies between the first and last case: 9998 bytes load and 9999 are refused. The
    // "zero" text is built with its length, 9, since a plain literal would end at the zero byte
    // and leave nothing to test.
    const struct {
        std::string name;
        std::string bytes;
        std::string loaded;  // what the editor holds afterwards
        bool refused;
    } cases[] = {
        {"exact", std::string(9998, 'x'), std::string(9998, 'x'), false},
        {"zero", std::string("lod\0after", 9), "lod", false},
        {"empty", "", "", false},
        {"big", std::string(9999, 'y'), "lod", true},  // the editor keeps the text before
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Text left from before each open. It makes "empty" meaningful, as a load that did nothing
        // would leave "lod" there.
        shell_->window().setEditorBytes("lod");
        if (c.refused) {
            answerFileDialog(kOpenTitle, write(c.name, c.bytes));
            // The refusal comes after the file is chosen, so its box is queued second.
            expectBox(QStringLiteral("ファイルサイズが大きすぎます"), QStringLiteral("最大サイズをオーバーしました。"));
        } else {
            answerFileDialog(kOpenTitle, write(c.name, c.bytes));
        }
        shell_->command(menu::kOpen);
        EXPECT_EQ(shell_->window().editorBytes(), c.loaded);
        // The caption names the file exactly when it was loaded. For "zero" this is the check that
        // counts, because the editor holds "lod" whether the file was loaded or not.
        EXPECT_EQ(title() == "Tavlo Type RZ-7 - " + c.name, !c.refused);
    }
    finish();
}

TEST_F(FileCommandsTest, OpeningAPipeIsRefusedAtOnceWithABoxSayingWhy)
{
    // A pipe nobody writes to would keep a blocking open waiting for ever,
    // so the command's return is the proof that it did not wait. How long
    // it took is not: it includes the box and its answer, which a busy
    // machine may hold up for seconds.
    shell_->window().setEditorBytes("lod");
    const fs::path fifo = dir_ / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    answerFileDialog(kOpenTitle, fifo);
    expectBox(QString::fromStdString(fifo.string()) +
                  QStringLiteral("\n通常のファイルではありません（フォルダー、パイプ、デバイスなど）。"),
              QStringLiteral("ファイルオープンエラー"));
    shell_->command(menu::kOpen);
    EXPECT_EQ(shell_->window().editorBytes(), "lod");
    EXPECT_EQ(title(), "Tavlo Type RZ-7");
    EXPECT_EQ(shell_->currentPath(), "");
    finish();
}

TEST_F(FileCommandsTest, TheOpenDialogListsEveryFileAndCancelChangesNothing)
{
    write("noextension", "halt");
    write("dotted.txt", "halt");
    driver_.expect("QFileDialog", {}, [this](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        dialog->setDirectory(QString::fromStdString(dir_.string()));
        auto* view = dialog->findChild<QAbstractItemView*>("listView");
        ASSERT_NE(view, nullptr);
        // Reads the rows under the view's root, which are the entries the dialog shows for its
        // folder after any name filter.
        auto listed = [view] {
            QStringList names;
            for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
                names << view->model()->index(row, 0, view->rootIndex()).data().toString();
            }
            return names;
        };
        // The dialog's file model fills in the background, so the rows are polled with events
        // running, for up to three seconds. Two rows mean that both files are listed, with and
        // without an extension.
        EXPECT_TRUE(QTest::qWaitFor([&] { return listed().size() == 2; }, 3000)) << listed().join(",").toStdString();
        EXPECT_TRUE(listed().contains("noextension"));
        dialog->reject();
    });
    shell_->window().setEditorBytes("keep");
    shell_->command(menu::kOpen);
    finish();
    EXPECT_EQ(shell_->window().editorBytes(), "keep");
    EXPECT_EQ(title(), "Tavlo Type RZ-7");
}

TEST_F(FileCommandsTest, SaveAsWritesTheBytesThenOverwriteSaveReusesTheFile)
{
    // Mixed line ends and two bytes outside ASCII, which must reach the file unchanged.
    const std::string bytes = "get a\r\nput a\nhalt\r\n\x82\xa0";
    shell_->window().setEditorBytes(bytes);
    const fs::path path = dir_ / "saved";
    answerFileDialog(kSaveTitle, path);
    shell_->command(menu::kSaveAs);
    EXPECT_EQ(read(path), bytes);
    // The name is used as typed: no extension is added to it.
    EXPECT_EQ(title(), "Tavlo Type RZ-7 - saved");
    EXPECT_EQ(shell_->currentPath(), path.string());

    // No dialog this time: the current file is overwritten, caption unchanged.
    shell_->window().setEditorBytes("halt");
    shell_->command(menu::kOverwriteSave);
    // "halt" is shorter than the 21 bytes saved before, so an exact match also shows that nothing
    // of the old text remains after it.
    EXPECT_EQ(read(path), "halt");
    EXPECT_EQ(title(), "Tavlo Type RZ-7 - saved");
    finish();
}

TEST_F(FileCommandsTest, SavesOfAnEmptyEditorDoNothingAtAll)
{
    shell_->command(menu::kSaveAs);
    shell_->command(menu::kOverwriteSave);
    // Gives a dialog that was opened through a posted event the chance to appear before the check
    // that there is none.
    QApplication::processEvents();
    finish();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(FileCommandsTest, OverwriteSaveBeforeAnyFileAsksForANameLikeSaveAs)
{
    shell_->window().setEditorBytes("halt");
    const fs::path path = dir_ / "first.txt";
    answerFileDialog(kSaveTitle, path);
    // With no current file the command goes through the Save As dialog, title included, and the
    // chosen file becomes the current one.
    shell_->command(menu::kOverwriteSave);
    finish();
    EXPECT_EQ(read(path), "halt");
    EXPECT_EQ(title(), "Tavlo Type RZ-7 - first.txt");
}

TEST_F(FileCommandsTest, AFailedSaveShowsThePathAndChangesNothing)
{
    shell_->window().setEditorBytes("halt");
    // A file nobody may write is never replaced, root or not.
    const fs::path readOnly = write("locked.txt", "old");
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    answerFileDialog(kSaveTitle, readOnly);
    driver_.expect("QMessageBox", {}, [](QWidget* widget) {  // replace the existing file?
        auto* box = qobject_cast<QMessageBox*>(widget);
        box->button(QMessageBox::Yes)->click();
    });
    expectBox(QString::fromStdString(readOnly.string()) + QStringLiteral("\n読み取り専用のため書き込めません。"),
              QStringLiteral("ファイルクローズエラー"));
    // The box names the file and the cause; the details go to standard error.
    ::testing::internal::CaptureStderr();
    shell_->command(menu::kSaveAs);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("tavlo: " + readOnly.string() + " is read-only\n"),
              std::string::npos);
    EXPECT_EQ(read(readOnly), "old");
    EXPECT_EQ(title(), "Tavlo Type RZ-7");
    EXPECT_EQ(shell_->currentPath(), "");

    // The current file's folder disappears before an overwrite save.
    const fs::path folder = dir_ / "gone";
    fs::create_directory(folder);
    const fs::path path = folder / "prog.txt";
    answerFileDialog(kSaveTitle, path);
    shell_->command(menu::kSaveAs);
    fs::remove_all(folder);
    expectBox(QString::fromStdString(path.string()) + QStringLiteral("\nファイルまたはフォルダーが見つかりません。"),
              QStringLiteral("ファイルクローズエラー"));
    ::testing::internal::CaptureStderr();
    shell_->command(menu::kOverwriteSave);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(": No such file or directory\n"), std::string::npos);
    EXPECT_EQ(shell_->currentPath(), path.string());
    EXPECT_EQ(title(), "Tavlo Type RZ-7 - prog.txt");
    finish();
}

}  // namespace
}  // namespace tavlo::test
