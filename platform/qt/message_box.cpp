/*
 * Shows a text in a modal box with an OK button and returns once the box is closed.
 */
#include "message_box.h"

#include <QMessageBox>
#include <QString>

#include "fonts.h"
#include "program_strings.h"
#include "zoom_scale.h"
#include "qt_window.h"

namespace tavlo::platform {

void showMessageBox(WindowRef owner, std::string_view text, std::string_view caption)
{
    QMessageBox box(QMessageBox::NoIcon, fromUtf8(caption), fromUtf8(text), QMessageBox::Ok, widgetOf(owner));
    // Qt's default, AutoText, would render a text that looks like HTML as markup.
    box.setTextFormat(Qt::PlainText);
    // The box's font is the application's, at the projector view's zoom.
    QFont font = box.font();
    // A font sized in pixels reports a point size of -1, so the size is scaled in whichever unit
    // it was set.
    if (font.pointSize() > 0) {
        font.setPointSize(zoomed(font.pointSize(), zoomPercent()));
    } else {
        font.setPixelSize(zoomed(font.pixelSize(), zoomPercent()));
    }
    box.setFont(font);
    box.exec();
}

}  // namespace tavlo::platform
