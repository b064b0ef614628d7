// The toolkit's own dialogs and menus speak Japanese like the rest of the
// program, whatever the desktop's language (the test runs with LANG=C.UTF-8).
#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>

#include "desktop_shell.h"
#include "menu.h"
#include "modal.h"

namespace tavlo::test {
namespace {

// Opens the toolkit's file dialogs, its overwrite question and the editor's context menu through
// the shell, and looks for Japanese in their captions. Handlers for the dialogs are queued on a
// ModalDriver before the command that brings them up, and each one checks its dialog and then
// closes or answers it. One character from U+3000 upwards is enough, so a caption that also holds
// a Latin access key passes.
bool hasJapanese(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3000; });
}

// Every button of a dialog, and every label that names a field, in Japanese.
void expectJapaneseButtonsAndLabels(QWidget* dialog)
{
    int buttons = 0;
    for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && !button->text().isEmpty()) {
            ++buttons;
            EXPECT_TRUE(hasJapanese(button->text())) << button->text().toStdString();
        }
    }
    // Without a count, a dialog whose buttons were all hidden or had no text would pass unchecked.
    EXPECT_GT(buttons, 0);
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->isVisible() && label->text().endsWith(QLatin1Char(':'))) {
            EXPECT_TRUE(hasJapanese(label->text())) << label->text().toStdString();
        }
    }
}

TEST_F(DesktopShellTest, FileDialogsAndTheOverwriteQuestionAreJapanese)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file only has to exist for Save As to ask about overwriting, so it stays empty.
    const QString existing = dir.filePath(QStringLiteral("prog.txt"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    shell_->window().setEditorBytes("halt");

    ModalDriver driver;
    driver.expect("QFileDialog", {}, [](QWidget* dialog) {
        expectJapaneseButtonsAndLabels(dialog);
        qobject_cast<QDialog*>(dialog)->reject();
    });
    shell_->command(resources::menu::kOpen);

    // Saving over a file that exists asks first.
    driver.expect("QFileDialog", {}, [existing](QWidget* dialog) {
        expectJapaneseButtonsAndLabels(dialog);
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(existing);
        // QFileDialog::accept() is protected, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    driver.expect("QMessageBox", {}, [](QWidget* box) {
        expectJapaneseButtonsAndLabels(box);
        qobject_cast<QMessageBox*>(box)->button(QMessageBox::No)->click();
    });
    // Answering No leads back to a file dialog, and rejecting that one ends Save As.
    driver.expect("QFileDialog", {}, [](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
    shell_->command(resources::menu::kSaveAs);
    EXPECT_TRUE(driver.finished());
}

TEST_F(DesktopShellTest, TheEditorsContextMenuIsJapanese)
{
    shell_->window().setEditorBytes("halt");
    // X numbers the right mouse button 3.
    clickAt(editor()->viewport()->mapToGlobal(QPoint(40, 5)), 3);
    // The click travels through the X server, so the menu is not up yet when clickAt returns.
    ASSERT_TRUE(waitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    int items = 0;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            ++items;
            EXPECT_TRUE(hasJapanese(action->text())) << action->text().toStdString();
        }
    }
    // Separators are not counted, so at least four real entries must have been checked.
    EXPECT_GT(items, 3);
    menu->close();
}

}  // namespace
}  // namespace tavlo::test
