/*
 * Runs a plain modal box over its owner.
 */
#include "message_box.h"

#include <QMessageBox>
#include <QString>

#include "program_strings.h"
#include "qt_window.h"

namespace tavlo::platform {

void showMessageBox(WindowRef owner, std::string_view text, std::string_view caption)
{
    QMessageBox box(QMessageBox::NoIcon, fromUtf8(caption), fromUtf8(text), QMessageBox::Ok, widgetOf(owner));
    // Left to itself, Qt would guess the format and render text that looks like HTML as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace tavlo::platform
