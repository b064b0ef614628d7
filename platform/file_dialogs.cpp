#include "file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>

#include "program_strings.h"
#include "qt_window.h"

namespace tavlo::platform {

namespace {

std::optional<FileChoice> ask(WindowRef owner, const FileDialogTexts& texts, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(widgetOf(owner), fromUtf8(texts.title));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The filter is named as the program names it but lists every file: a
    // pattern of "*.*" would hide the many Linux names that have no dot. The
    // pattern itself stays out of sight, so only the name shows.
    dialog.setNameFilter(fromUtf8(texts.filterName) + QStringLiteral(" (*)"));
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // The toolkit's own dialog behaves the same on every desktop, and it is
    // the one a keyboard-only user and the tests can drive.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    const QString path = dialog.selectedFiles().constFirst();
    return FileChoice{path.toStdString(), QFileInfo(path).fileName().toStdString()};
}

}  // namespace

std::optional<FileChoice> askFileToOpen(WindowRef owner, const FileDialogTexts& texts)
{
    return ask(owner, texts, QFileDialog::AcceptOpen);
}

std::optional<FileChoice> askFileToSave(WindowRef owner, const FileDialogTexts& texts)
{
    return ask(owner, texts, QFileDialog::AcceptSave);
}

}  // namespace tavlo::platform
