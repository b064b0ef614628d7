// The application's own message loop: it ends with exit code 0 when the main
// window closes, and a modeless dialog built from a template gets its keys
// through the dialog manager while the loop runs.
#include <vector>

#include "app_fixture.h"
#include "application.h"
#include "dialogs.h"
#include "identity.h"
#include "open_dialog.h"

namespace tavlo::win32test {
namespace {

class Recorder final : public platform::DialogProcedure {
public:
    void command(platform::Dialog&, int id) override { commands.push_back(id); }
    std::vector<int> commands;
};

TEST_F(AppTest, LoopGivesAModelessDialogItsKeysAndEndsWithZeroWhenTheWindowCloses)
{
    int argc = 0;
    platform::Application app(argc, nullptr, resources::kWindowClass, resources::kAppId);
    Recorder recorder;
    platform::OpenDialog dialog(resources::kDataInput, shell_->window().window(), recorder);
    dialog.show();
    HWND box = GetDlgItem(platform::hwndOf(dialog.window()), resources::input_dialog::kNumberBox);
    ASSERT_NE(box, nullptr);
    // Escape in the number box is the dialog's cancel command only when
    // the dialog manager sees the key first.
    PostMessageW(box, WM_KEYDOWN, VK_ESCAPE, 1);
    PostMessageW(mainWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(recorder.commands, std::vector<int>{resources::kCancelCommand});
    EXPECT_EQ(IsWindow(mainWindow()), FALSE);
}

// The shown window is the active one and holds the focus itself, so the
// editor's lack of it says something: with no window active nothing would
// have the focus either.
TEST_F(AppTest, KeyboardFocusStaysOffTheEditorAtStart)
{
    ASSERT_EQ(GetActiveWindow(), mainWindow());
    EXPECT_EQ(GetFocus(), mainWindow());
}

}  // namespace
}  // namespace tavlo::win32test
