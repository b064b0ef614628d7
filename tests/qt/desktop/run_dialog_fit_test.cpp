// The run dialog and the data input dialog show every value whole: with the
// widest value in every field no text is cut off and no control runs into
// another, at whatever scale factor the run was started with and in the
// projector view's larger sizes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QTest>
#include <tuple>
#include <vector>

#include "dialogs.h"
#include "open_dialog.h"
#include "qt/fonts.h"
#include "qt/qt_window.h"

namespace tavlo::test {
namespace {

// Only a failing test waits this long; a loaded machine can be slow to map a window.
constexpr int kShowTimeoutMs = 20000;

// Fills every field that shows a value with the widest value it can show.
class WidestValues final : public platform::DialogProcedure {
public:
    explicit WidestValues(const resources::DialogTemplate& t) : template_(t) {}
    void initialize(platform::Dialog& dialog) override
    {
        for (const resources::ControlTemplate& c : template_.controls) {
            if (!c.widestText.empty()) {
                dialog.setItemText(c.id, c.widestText);
            }
        }
    }
    void command(platform::Dialog&, int) override {}

private:
    const resources::DialogTemplate& template_;
};

bool inside(const resources::DialogRect& outer, const resources::DialogRect& inner)
{
    return outer.x <= inner.x && outer.y <= inner.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// Both dialogs, at the normal size and in the projector view's larger ones.
class RunDialogFit : public ::testing::TestWithParam<std::tuple<const resources::DialogTemplate*, int>> {
protected:
    void SetUp() override { platform::setZoomPercent(zoom()); }
    void TearDown() override { platform::setZoomPercent(100); }
    static const resources::DialogTemplate& dialogTemplate() { return *std::get<0>(GetParam()); }
    static int zoom() { return std::get<1>(GetParam()); }
};

TEST_P(RunDialogFit, EveryFieldShowsTheWidestNumberWholeAndNoControlOverlapsAnother)
{
    QMainWindow owner;
    owner.setCentralWidget(new QWidget);
    owner.resize(400, 300);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner, kShowTimeoutMs));
    WidestValues procedure(dialogTemplate());
    platform::OpenDialog opened(dialogTemplate(), platform::refTo(&owner), procedure);
    QWidget* dialog = widgetOf(opened.window());
    opened.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, kShowTimeoutMs));

    const auto& controls = dialogTemplate().controls;
    // Each template control's widget: by its id, or else by its text.
    std::vector<QWidget*> widgets;
    for (const resources::ControlTemplate& c : controls) {
        const QString text = QString::fromUtf8(c.text.data(), static_cast<qsizetype>(c.text.size()));
        QWidget* found = nullptr;
        for (QWidget* widget : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const auto* frame = qobject_cast<QGroupBox*>(widget);
            const QString shown = frame ? frame->title() : widget->property("text").toString();
            if (c.id != resources::kUnaddressed ? widget->objectName() == QString::number(c.id) : shown == text) {
                found = widget;
            }
        }
        ASSERT_NE(found, nullptr) << c.text;
        widgets.push_back(found);
    }
    ASSERT_EQ(widgets.size(), controls.size());

    for (std::size_t i = 0; i < widgets.size(); ++i) {
        const QRect r = widgets[i]->geometry();
        SCOPED_TRACE(std::string(controls[i].text.empty() ? "(list)" : controls[i].text));
        EXPECT_TRUE(dialog->rect().contains(r)) << "outside the dialog";
        if (auto* label = qobject_cast<QLabel*>(widgets[i])) {
            const QFontMetrics metrics = label->fontMetrics();
            EXPECT_LE(metrics.horizontalAdvance(label->text()), r.width()) << label->text().toStdString();
            EXPECT_LE(metrics.height(), r.height()) << label->text().toStdString();
        }
        for (std::size_t j = i + 1; j < widgets.size(); ++j) {
            // A group box frames the controls inside it and may hold them.
            if (controls[i].kind == resources::ControlKind::GroupBox ||
                controls[j].kind == resources::ControlKind::GroupBox) {
                const std::size_t frame = controls[i].kind == resources::ControlKind::GroupBox ? i : j;
                const std::size_t other = frame == i ? j : i;
                if (inside(controls[frame].rect, controls[other].rect)) {
                    EXPECT_TRUE(widgets[frame]->geometry().contains(widgets[other]->geometry()))
                        << controls[other].text << " left its frame";
                    continue;
                }
            }
            EXPECT_FALSE(r.intersects(widgets[j]->geometry())) << "runs into " << controls[j].text;
        }
    }

    // The dialog grows with its font.
    if (zoom() != 100) {
        EXPECT_GE(dialog->width(), dialogTemplate().width * zoom() / 100);
    }

    // A look at it, for whoever changes the layout.
    if (const QString dir = qEnvironmentVariable("TAVLO_SCREENSHOT_DIR"); !dir.isEmpty()) {
        dialog->grab().save(QDir(dir).filePath(
            QStringLiteral("%1-widest-%2.png").arg(QString::fromUtf8(dialogTemplate().name.data(), static_cast<qsizetype>(dialogTemplate().name.size()))).arg(zoom())));
    }
}

INSTANTIATE_TEST_SUITE_P(Zoom, RunDialogFit,
                         ::testing::Combine(::testing::Values(&resources::kProgramRun, &resources::kDataInput),
                                            ::testing::Values(100, 200, 300)),
                         [](const auto& param) {
                             return std::string(std::get<0>(param.param)->name.substr(4)) + "_" +
                                    std::to_string(std::get<1>(param.param));
                         });

}  // namespace
}  // namespace tavlo::test
