// A message box shows its text and caption exactly as given, with one OK
// button and no icon, and returns only once the user has dismissed it.
#include <string>

#include "contract_test.h"
#include "message_box.h"

namespace tavlo::contract {
namespace {

class MessageBoxes : public ContractTest {};

TEST_F(MessageBoxes, ShowTheirTextAndCaptionAsGivenAndReturnOnceDismissed)
{
    struct Case {
        const char* text;
        const char* caption;
    };
    const Case cases[] = {
        {"エラーが発生しました。", "プログラムが異常です。"},
        {"ファイルサイズが大きすぎます", "最大サイズをオーバーしました。"},
        // A path is never read as markup.
        {"/tmp/<b>a</b> & <i>b</i>.txt", "ファイルクローズエラー"},
        {"two\nlines", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bool answered = false;
        user->answerMessageBox([&](const MessageBoxSeen& box) {
            EXPECT_EQ(box.text, c.text);
            EXPECT_EQ(box.caption, c.caption);
            EXPECT_EQ(box.buttons, 1);
            EXPECT_FALSE(box.icon);
            answered = true;
        });
        platform::showMessageBox(WindowRef(), c.text, c.caption);
        EXPECT_TRUE(answered);
    }
}

}  // namespace
}  // namespace tavlo::contract
