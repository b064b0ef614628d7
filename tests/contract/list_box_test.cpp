// List boxes keep every item at the position it was given, even with the
// sorting style, show program text decoded, select and scroll as told, and
// replace one item without disturbing the rest; the user's keys scroll them
// and never move the selection, which marks the line the program says.
#include <string>
#include <vector>

#include "contract_test.h"
#include "templates.h"

namespace tavlo::contract {
namespace {

using platform::Dialog;
using Items = std::vector<std::string>;

constexpr int kList = 1012;

// The list is the dialog's only control and a tab stop, which is what lets the key test expect the
// focus on it from the start. Sort is set on purpose: the tests insert out of alphabetical order
// and expect that order back.
constexpr resources::ControlTemplate kControls[] = {
    {kList, resources::ControlKind::ListBox, "", {5, 5, 80, 60},
     resources::TabStop | resources::Border | resources::VerticalScroll | resources::Sort | resources::Notify |
         resources::NoIntegralHeight},
};
constexpr resources::DialogTemplate kTemplate{"LIST_DIALOG", "一覧", 100, 80, "ＭＳ Ｐゴシック", 9, true, kControls};

// Adds nothing to ContractTest; it only gives these tests a suite name of their own.
class ListBoxes : public ContractTest {};

// Item i reads as its own index in decimal, so a wrong order shows at once: sorted as text, "10"
// would come before "2".
Items numbered(int count)
{
    Items items;
    for (int i = 0; i < count; ++i) {
        items.push_back(std::to_string(i));
    }
    return items;
}

TEST_F(ListBoxes, ItemsStayWhereTheyAreInsertedAndDeleted)
{
    Procedure procedure;
    procedure.onInitialize = [](Dialog& d) {
        // Out of alphabetical order: a sorting list would reorder them.
        d.insertListItem(kList, 0, "zeta");
        d.insertListItem(kList, 1, "alpha");
        // Index 1 is taken by "alpha", which moves down to 2, so the list reads zeta, mid, alpha.
        d.insertListItem(kList, 1, "mid");
    };
    runAndAct(kTemplate, procedure, [&](WindowRef d) {
        // The test changes the list through the Dialog and reads it back through the driver, so
        // what the program set is checked against what the user sees.
        Dialog& dialog = *procedure.dialog;
        EXPECT_EQ(user->listItems(d, kList), (Items{"zeta", "mid", "alpha"}));
        EXPECT_EQ(dialog.listCount(kList), 3);
        // Leaves mid and alpha, so index 2 in the next insertion is one past the last item and
        // appends; the insertion at 0 after it shifts all three down.
        dialog.deleteListItem(kList, 0);
        // Program text in code page 932; an item keeps its trailing blank.
        dialog.insertListItem(kList, 2, "0002 \x82\xa0\x82\xa2\x8f\x6f\x97\xcd");
        dialog.insertListItem(kList, 0, "0000 ");
        EXPECT_EQ(user->listItems(d, kList), (Items{"0000 ", "mid", "alpha", "0002 あい出力"}));
        // The four items have indexes 0 to 3, so 4 is one past the end and the deletion must
        // change nothing.
        dialog.deleteListItem(kList, 4);
        EXPECT_EQ(dialog.listCount(kList), 4);
        dialog.clearList(kList);
        EXPECT_EQ(user->listItems(d, kList), Items{});
        EXPECT_EQ(dialog.listCount(kList), 0);
        dialog.insertListItem(kList, 0, "again");
        EXPECT_EQ(user->listItems(d, kList), Items{"again"});
    });
}

TEST_F(ListBoxes, ASelectedOrShownItemIsScrolledIntoView)
{
    constexpr int kCount = 300;
    Procedure procedure;
    procedure.onInitialize = [](Dialog& d) { d.replaceListItems(kList, numbered(kCount)); };
    runAndAct(kTemplate, procedure, [&](WindowRef d) {
        Dialog& dialog = *procedure.dialog;
        EXPECT_EQ(user->selectedListItem(d, kList), -1);
        EXPECT_TRUE(user->listItemVisible(d, kList, 0));
        dialog.selectListItem(kList, 250);
        EXPECT_EQ(user->selectedListItem(d, kList), 250);
        EXPECT_TRUE(user->listItemVisible(d, kList, 250));
        EXPECT_FALSE(user->listItemVisible(d, kList, 0));
        // Showing an item scrolls to it without selecting it: 250 stays selected while 3 comes
        // into view.
        dialog.showListItem(kList, 3);
        EXPECT_TRUE(user->listItemVisible(d, kList, 3));
        EXPECT_EQ(user->selectedListItem(d, kList), 250);
        dialog.showListItem(kList, kCount - 1);
        EXPECT_TRUE(user->listItemVisible(d, kList, kCount - 1));
        for (int outOfRange : {kCount, -1}) {
            // Selecting 7 first makes the check below mean something: the -1 can then only come
            // from the out-of-range call clearing a selection that was there.
            dialog.selectListItem(kList, 7);
            dialog.selectListItem(kList, outOfRange);
            EXPECT_EQ(user->selectedListItem(d, kList), -1) << outOfRange;
        }
    });
}

// The first item wholly in view.
int topItem(const Driver& user, WindowRef d, int count)
{
    // An item cut off at the top edge does not count, as listItemVisible asks for the whole item;
    // -1 means no item is wholly in view.
    for (int i = 0; i < count; ++i) {
        if (user.listItemVisible(d, kList, i)) {
            return i;
        }
    }
    return -1;
}

TEST_F(ListBoxes, KeysScrollTheListAndLeaveItsSelection)
{
    constexpr int kCount = 300;
    // Differs from the top item, 0, and from where the keys scroll to, so a list that moved its
    // selection with the arrow keys would be caught: two presses of Down would take it from 1 to
    // 3.
    constexpr int kSelected = 1;
    Procedure procedure;
    procedure.onInitialize = [](Dialog& d) {
        d.replaceListItems(kList, numbered(kCount));
        d.selectListItem(kList, kSelected);
    };
    runAndAct(kTemplate, procedure, [&](WindowRef d) {
        // Keys go to the focused control, so without the focus here none of the presses below
        // would test the list.
        ASSERT_EQ(user->focusedControl(d), kList);
        ASSERT_EQ(topItem(*user, d, kCount), 0);
        user->press(d, Key::Down);
        user->press(d, Key::Down);
        EXPECT_EQ(topItem(*user, d, kCount), 2);
        EXPECT_EQ(user->selectedListItem(d, kList), kSelected);
        user->press(d, Key::Up);
        EXPECT_EQ(topItem(*user, d, kCount), 1);
        // A page is as many items as the list shows whole.
        int shown = 0;
        // Item 1 is at the top here, so counting starts from it. If items 1 to 5 are whole, shown
        // ends as 5 and PageDown must bring item 6 to the top.
        while (user->listItemVisible(d, kList, 1 + shown)) {
            ++shown;
        }
        // With a page of one item, PageDown could not be told from Down.
        ASSERT_GT(shown, 1);
        user->press(d, Key::PageDown);
        EXPECT_EQ(topItem(*user, d, kCount), 1 + shown);
        user->press(d, Key::PageUp);
        EXPECT_EQ(topItem(*user, d, kCount), 1);
        user->press(d, Key::End);
        EXPECT_TRUE(user->listItemVisible(d, kList, kCount - 1));
        // At the end there is nothing further to scroll to, so the last item must stay in view.
        user->press(d, Key::Down);
        EXPECT_TRUE(user->listItemVisible(d, kList, kCount - 1));
        user->press(d, Key::Home);
        EXPECT_EQ(topItem(*user, d, kCount), 0);
        // Space and typed characters neither select nor search.
        user->press(d, Key::Space);
        user->typeHere(d, "25");
        EXPECT_EQ(topItem(*user, d, kCount), 0);
        EXPECT_EQ(user->selectedListItem(d, kList), kSelected);
        EXPECT_EQ(user->focusedControl(d), kList);
        // The list has the Notify style, yet scrolling keys, Space and typing must leave no
        // command recorded.
        EXPECT_EQ(procedure.commands, std::vector<int>{});
    });
}

TEST_F(ListBoxes, ReplacingTheItemsIsClearingAndInsertingEachInOrder)
{
    struct Case {
        const char* what;
        Items before;
        Items after;
    };
    Items oneChanged = numbered(40);
    oneChanged[30] = "30 -17";
    const Case cases[] = {
        {"one item changed", numbered(40), oneChanged},
        {"nothing changed", numbered(40), numbered(40)},
        {"fewer items", numbered(40), numbered(3)},
        {"more items", numbered(3), numbered(40)},
        {"to empty", numbered(3), {}},
    };
    Procedure procedure;
    runAndAct(kTemplate, procedure, [&](WindowRef d) {
        Dialog& dialog = *procedure.dialog;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            dialog.replaceListItems(kList, c.before);
            // Index 2 exists in the shortest starting list, which has three items, so each case
            // starts with a real selection to lose.
            dialog.selectListItem(kList, 2);
            dialog.replaceListItems(kList, c.after);
            EXPECT_EQ(user->listItems(d, kList), c.after);
            EXPECT_EQ(dialog.listCount(kList), static_cast<int>(c.after.size()));
            // The selection goes even when the new items equal the old ones, as it would if the
            // list were cleared and filled again.
            EXPECT_EQ(user->selectedListItem(d, kList), -1);
            // The items go on working one by one.
            dialog.insertListItem(kList, 0, "first");
            // In the case that ends empty, "first" is the only item, so this deletes index 0 and
            // the list is empty again, as is expected after its insert and pop_back.
            dialog.deleteListItem(kList, dialog.listCount(kList) - 1);
            Items expected = c.after;
            expected.insert(expected.begin(), "first");
            expected.pop_back();
            EXPECT_EQ(user->listItems(d, kList), expected);
        }
    });
}

// A store in a long listing replaces one item: the list must not be
// refilled, which would take the selection away and scroll to the top.
TEST_F(ListBoxes, ReplacingOneItemKeepsTheOthersTheSelectionAndTheScrolling)
{
    constexpr int kCount = 300;
    struct Case {
        const char* what;
        int selected;
        int replaced;
    };
    const Case cases[] = {
        {"an item out of view", 250, 3},
        {"an item in view", 250, 248},
        {"the selected item", 250, 250},
        {"the last item", 120, kCount - 1},
        {"the first item, nothing selected", -1, 0},
        {"out of range", 250, kCount},
        {"before the start", 250, -1},
    };
    Procedure procedure;
    runAndAct(kTemplate, procedure, [&](WindowRef d) {
        Dialog& dialog = *procedure.dialog;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            dialog.replaceListItems(kList, numbered(kCount));
            dialog.selectListItem(kList, c.selected);
            // Taken after the selection has scrolled the list, with one entry per item, so a shift
            // by a single line shows as a difference.
            std::vector<bool> visibleBefore;
            for (int i = 0; i < kCount; ++i) {
                visibleBefore.push_back(user->listItemVisible(d, kList, i));
            }
            // Program text in code page 932, as a store leaves it.
            dialog.replaceListItem(kList, c.replaced, "0250 \x8f\x6f\x97\xcd -17");
            Items expected = numbered(kCount);
            // For -1 and 300 the expected list stays as numbered, since such a replacement must do
            // nothing. The range is checked before the cast, which would turn -1 into a huge
            // index.
            if (c.replaced >= 0 && c.replaced < kCount) {
                expected[static_cast<std::size_t>(c.replaced)] = "0250 出力 -17";
            }
            EXPECT_EQ(user->listItems(d, kList), expected);
            EXPECT_EQ(user->selectedListItem(d, kList), c.selected);
            std::vector<bool> visibleAfter;
            for (int i = 0; i < kCount; ++i) {
                visibleAfter.push_back(user->listItemVisible(d, kList, i));
            }
            EXPECT_EQ(visibleAfter, visibleBefore) << "the list scrolled";
        }
    });
}

}  // namespace
}  // namespace tavlo::contract
