#include "message_box.h"

#include <QMessageBox>
#include <QString>

namespace tavlo::platform {

void showMessageBox(WindowRef owner, std::string_view text, std::string_view caption)
{
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())),
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QMessageBox::Ok,
                    owner.widget());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace tavlo::platform
