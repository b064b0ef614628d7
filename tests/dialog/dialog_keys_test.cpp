// The keys of a dialog as every backend carries them out: how far each key
// scrolls a list box, and where the focus goes from a control disabled
// under it. (The contract tests press the keys on each backend.)
#include <gtest/gtest.h>

#include <set>

#include "dialog_keys.h"

namespace tavlo::platform {
namespace {

using resources::ControlKind;
using resources::ControlTemplate;
using resources::kUnaddressed;
using resources::TabStop;

TEST(DialogKeys, AListKeyScrollsWithinTheItems)
{
    struct Case {
        ListKey key;
        int top;
        int shown;
        int count;
        int expected;
    };
    const Case cases[] = {
        {ListKey::Down, 0, 10, 300, 1},
        {ListKey::Up, 5, 10, 300, 4},
        {ListKey::Up, 0, 10, 300, 0},
        {ListKey::Down, 290, 10, 300, 290},   // the last items are in view already
        {ListKey::PageDown, 3, 10, 300, 13},
        {ListKey::PageDown, 285, 10, 300, 290},
        {ListKey::PageUp, 7, 10, 300, 0},
        {ListKey::Home, 120, 10, 300, 0},
        {ListKey::End, 0, 10, 300, 290},
        {ListKey::Down, 0, 10, 4, 0},          // fewer items than fit: nothing to scroll
        {ListKey::End, 0, 10, 0, 0},
        {ListKey::PageDown, 0, 0, 5, 1},      // a list too low for one item still moves by one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.key) << " from " << c.top << " of " << c.count);
        EXPECT_EQ(listTopAfterKey(c.key, c.top, c.shown, c.count), c.expected);
    }
}

constexpr ControlTemplate kControls[] = {
    {kUnaddressed, ControlKind::GroupBox, "枠", {0, 0, 50, 50}, TabStop},
    {10, ControlKind::PushButton, "一", {0, 0, 10, 10}, TabStop},
    {11, ControlKind::Static, "ラベル", {0, 0, 10, 10}, TabStop},
    {12, ControlKind::ListBox, "", {0, 0, 10, 10}, TabStop},
    {13, ControlKind::PushButton, "止まらない", {0, 0, 10, 10}, 0},
    {14, ControlKind::Edit, "", {0, 0, 10, 10}, TabStop},
};
constexpr resources::DialogTemplate kTemplate{"KEYS", "鍵", 50, 50, "ＭＳ Ｐゴシック", 9, true, kControls};

TEST(DialogKeys, TheFocusOfADisabledControlGoesToTheNextTabStopThatTakesIt)
{
    struct Case {
        const char* what;
        int disabled;
        std::set<int> alsoDisabled;
        int expected;
    };
    const Case cases[] = {
        {"the next tab stop, past a label", 10, {}, 12},
        {"round from the last to the first", 14, {}, 10},
        {"past a disabled tab stop", 10, {12}, 14},
        {"none left: the dialog", 10, {12, 14}, kUnaddressed},
        {"a control without a tab stop", 13, {}, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto canFocus = [&c](int id) { return id != c.disabled && c.alsoDisabled.count(id) == 0; };
        EXPECT_EQ(focusAfterDisabling(kTemplate, c.disabled, canFocus), c.expected);
    }
}

}  // namespace
}  // namespace tavlo::platform
