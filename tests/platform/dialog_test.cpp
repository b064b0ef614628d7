// The dialog contract the run window relies on: commands, not the toolkit,
// decide when a dialog ends, and list boxes keep the positions given.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>
#include <vector>

#include "dialog.h"
#include "modal.h"
#include "templates.h"

namespace tavlo::platform {
namespace {

constexpr int kButton = 1000;
constexpr int kList = 1001;

constexpr resources::ControlTemplate kControls[] = {
    {kButton, resources::ControlKind::PushButton, "押す", {5, 5, 40, 14}, resources::TabStop},
    {kList, resources::ControlKind::ListBox, "", {5, 25, 80, 60}, resources::TabStop | resources::Sort},
};
constexpr resources::DialogTemplate kTemplate{"TEST_DIALOG", "試験", 100, 100, "ＭＳ Ｐゴシック", 9, true, kControls};

// Records every command and ends the dialog on the third cancel.
class Recorder : public DialogProcedure {
public:
    std::vector<int> commands;
    int cancels = 0;

    void initialize(Dialog& dialog) override
    {
        // Inserted out of order at explicit positions: a sorting list box
        // would reorder them.
        dialog.insertListItem(kList, 0, "zeta");
        dialog.insertListItem(kList, 1, "alpha");
        dialog.insertListItem(kList, 1, "mid");
    }
    void command(Dialog& dialog, int id) override
    {
        commands.push_back(id);
        if (id == resources::kCancelCommand && ++cancels == 3) {
            dialog.end(42);
        }
    }
};

TEST(TemplateDialog, KeysAndCloseRequestsBecomeCommandsAndOnlyTheProcedureEndsIt)
{
    Recorder recorder;
    test::ModalDriver driver;
    driver.expect("QDialog", "TEST_DIALOG", [](QWidget* d) {
        auto* list = qobject_cast<QListWidget*>(test::controlOf(d, kList));
        EXPECT_EQ(list->item(0)->text(), "zeta");
        EXPECT_EQ(list->item(1)->text(), "mid");
        EXPECT_EQ(list->item(2)->text(), "alpha");
        test::clickControl(d, kButton);
        QTest::keyClick(test::controlOf(d, kButton), Qt::Key_Return);  // a focused button is no default button
        QTest::keyClick(d, Qt::Key_Escape);
        d->close();
        EXPECT_TRUE(d->isVisible());
        QTest::keyClick(list, Qt::Key_Escape);
    });
    EXPECT_EQ(runModalDialog(kTemplate, WindowRef(), recorder), 42);
    EXPECT_TRUE(driver.finished());
    EXPECT_EQ(recorder.commands, (std::vector<int>{kButton, resources::kOkCommand, resources::kCancelCommand,
                                                   resources::kCancelCommand, resources::kCancelCommand}));
}

}  // namespace
}  // namespace tavlo::platform
