// The message box in the projector view: its text in a font that much
// larger, shown whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>

#include "message_box.h"
#include "modal.h"
#include "qt/fonts.h"

namespace tavlo::platform {
namespace {

TEST(MessageBoxZoom, ShowsItsTextWholeInAFontGrownWithTheZoom)
{
    const int normal = QApplication::font().pointSize();
    ASSERT_GT(normal, 0);
    for (const int zoom : {100, 200, 300}) {
        SCOPED_TRACE(zoom);
        setZoomPercent(zoom);
        test::ModalDriver driver;
        int pointSize = 0;
        bool whole = false;
        driver.expect("QMessageBox", {}, [&](QWidget* box) {
            pointSize = box->font().pointSize();
            for (const QLabel* label : box->findChildren<QLabel*>()) {
                if (label->text() == QStringLiteral("エラーが発生しました。")) {
                    // The box breaks a long text into lines where the screen
                    // is too narrow for it; every line must show.
                    const QRect area = label->contentsRect();
                    const QRect needed = label->fontMetrics().boundingRect(
                        area, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, label->text());
                    whole = needed.width() <= area.width() && needed.height() <= area.height();
                }
            }
            qobject_cast<QMessageBox*>(box)->accept();
        });
        showMessageBox(WindowRef(), "エラーが発生しました。", "プログラムが異常です。");
        EXPECT_TRUE(driver.finished());
        EXPECT_EQ(pointSize, (normal * zoom + 50) / 100);
        EXPECT_TRUE(whole);
    }
    setZoomPercent(100);
}

}  // namespace
}  // namespace tavlo::platform
