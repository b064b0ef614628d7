// Replacing a list box's items in one go must leave it exactly as clearing
// it and appending every item one by one does: the same texts, the same
// (lost) selection, the same scrolling, the same pixels. Replacing one item
// must touch that item alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "modal.h"
#include "open_dialog.h"
#include "qt/list_box.h"
#include "qt/qt_window.h"
#include "templates.h"

namespace tavlo::platform {
namespace {

constexpr int kList = 1001;

constexpr resources::ControlTemplate kControls[] = {
    {kList, resources::ControlKind::ListBox, "", {5, 5, 80, 60},
     resources::TabStop | resources::Border | resources::VerticalScroll},
};
constexpr resources::DialogTemplate kTemplate{"LIST_DIALOG", "一覧", 100, 80, "ＭＳ Ｐゴシック", 9, true, kControls};

class Holder : public DialogProcedure {
public:
    Dialog* dialog = nullptr;
    void initialize(Dialog& d) override { dialog = &d; }
    void command(Dialog&, int) override {}
};

// One shown dialog with a list box, driven only through Dialog.
struct ShownList {
    ShownList() : open(kTemplate, WindowRef(), holder)
    {
        open.show();
        (void)QTest::qWaitForWindowExposed(widgetOf(open.window()));
        list = qobject_cast<QListWidget*>(test::controlOf(widgetOf(open.window()), kList));
    }
    Holder holder;
    OpenDialog open;
    QListWidget* list = nullptr;
};

std::vector<std::string> numbered(int count, const char* text)
{
    std::vector<std::string> items;
    for (int i = 0; i < count; ++i) {
        items.push_back(std::to_string(i) + " " + text);
    }
    return items;
}

void expectSameItems(const ShownList& replaced, const ShownList& cleared)
{
    ASSERT_EQ(replaced.holder.dialog->listCount(kList), cleared.holder.dialog->listCount(kList));
    for (int i = 0; i < cleared.list->count(); ++i) {
        ASSERT_EQ(replaced.list->item(i)->text(), cleared.list->item(i)->text()) << "item " << i;
    }
}

struct ReplaceCase {
    const char* name;
    std::vector<std::string> before;
    int selectedBefore;  // -1: nothing selected
    int scrolledTo;      // the scroll bar's value before; -1: its maximum
    std::vector<std::string> after;
    int selectedAfter;  // what the procedure selects afterwards; -2: nothing
};

TEST(ListBoxReplace, LeavesTheListAsClearingAndAppendingEachItemDoes)
{
    std::vector<std::string> oneChanged = numbered(300, "0");
    oneChanged[250] = "250 -17";
    std::vector<std::string> firstChanged = numbered(300, "0");
    firstChanged[0] = "0 \x8f\x6f\x97\xcd";  // code page 932 bytes
    const ReplaceCase cases[] = {
        {"one item changes out of view", numbered(300, "0"), 3, 0, oneChanged, 4},
        {"one item changes while scrolled", numbered(300, "0"), 120, 118, oneChanged, 121},
        {"scrolled to the end, selecting the top", numbered(300, "0"), 299, -1, oneChanged, 0},
        {"scrolled, selecting further down", numbered(300, "0"), 10, 50, oneChanged, 280},
        {"scrolled, selecting above the view", numbered(300, "0"), 200, 190, oneChanged, 20},
        {"nothing selected afterwards", numbered(300, "0"), 42, 60, firstChanged, -2},
        {"nothing changes", numbered(300, "0"), 7, 100, numbered(300, "0"), 7},
        {"fewer items", numbered(300, "0"), 200, -1, numbered(20, "x"), 5},
        {"more items", numbered(20, "x"), 5, 0, numbered(300, "0"), 250},
        {"from empty", {}, -1, 0, numbered(50, "y"), 1},
        {"to empty", numbered(50, "y"), 3, 0, {}, -2},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShownList cleared;
        ShownList replaced;
        for (ShownList* shown : {&cleared, &replaced}) {
            shown->holder.dialog->replaceListItems(kList, c.before);
            shown->holder.dialog->selectListItem(kList, c.selectedBefore);
            QScrollBar* bar = shown->list->verticalScrollBar();
            QApplication::processEvents();
            bar->setValue(c.scrolledTo < 0 ? bar->maximum() : c.scrolledTo);
            QApplication::processEvents();
        }
        Dialog& one = *cleared.holder.dialog;
        one.clearList(kList);
        for (std::size_t i = 0; i < c.after.size(); ++i) {
            one.insertListItem(kList, static_cast<int>(i), c.after[i]);
        }
        replaced.holder.dialog->replaceListItems(kList, c.after);
        for (ShownList* shown : {&cleared, &replaced}) {
            if (c.selectedAfter != -2) {
                shown->holder.dialog->selectListItem(kList, c.selectedAfter);
            }
            QApplication::processEvents();
        }

        ASSERT_EQ(replaced.list->count(), static_cast<int>(c.after.size()));
        expectSameItems(replaced, cleared);
        EXPECT_EQ(replaced.list->currentRow(), cleared.list->currentRow());
        EXPECT_EQ(replaced.list->selectedItems().size(), cleared.list->selectedItems().size());
        if (!cleared.list->selectedItems().isEmpty() && !replaced.list->selectedItems().isEmpty()) {
            EXPECT_EQ(replaced.list->row(replaced.list->selectedItems().front()),
                      cleared.list->row(cleared.list->selectedItems().front()));
        }
        EXPECT_EQ(replaced.list->verticalScrollBar()->value(), cleared.list->verticalScrollBar()->value());
        EXPECT_EQ(replaced.list->verticalScrollBar()->maximum(), cleared.list->verticalScrollBar()->maximum());
        EXPECT_TRUE(replaced.list->grab().toImage() == cleared.list->grab().toImage()) << "the lists look different";

        // The per-item operations go on working on a replaced list, and a
        // replacement right after them mends exactly the items they changed.
        // Each edit keeps the number of items, so the replacement has only
        // the changed items to mend.
        const std::function<void(Dialog&)> edits[] = {
            [](Dialog& d) {
                d.insertListItem(kList, 1, "inserted");
                d.deleteListItem(kList, d.listCount(kList) - 1);
            },
            [](Dialog& d) {
                d.insertListItem(kList, -5, "first");
                d.deleteListItem(kList, d.listCount(kList) - 1);
            },
            [](Dialog& d) {
                d.deleteListItem(kList, 0);
                d.insertListItem(kList, 1000000, "appended");
            },
            [](Dialog& d) { d.deleteListItem(kList, 1000000); },
            [](Dialog& d) {
                d.deleteListItem(kList, 1);
                d.insertListItem(kList, 1, "replaced");
            },
        };
        for (const auto& edit : edits) {
            edit(one);
            edit(*replaced.holder.dialog);
            expectSameItems(replaced, cleared);
            one.clearList(kList);
            for (std::size_t i = 0; i < c.after.size(); ++i) {
                one.insertListItem(kList, static_cast<int>(i), c.after[i]);
            }
            replaced.holder.dialog->replaceListItems(kList, c.after);
            expectSameItems(replaced, cleared);
        }
    }
}

// A list box that counts how often the view lays out all its items.
class CountingListBox : public ListBox {
public:
    using ListBox::ListBox;
    int layouts = 0;
    void doItemsLayout() override
    {
        ++layouts;
        ListBox::doItemsLayout();
    }
};

// A store in a listing of thousands of lines replaces one item and moves the
// selection. Laying out every item again for that made a store step cost
// twice an ordinary one.
TEST(ListBoxReplace, OneItemIsReplacedInPlaceWithoutLayingOutTheList)
{
    CountingListBox list(resources::VerticalScroll | resources::Border, nullptr);
    list.resize(200, 150);
    list.replaceAll(numbered(5000, "0"));
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.selectRow(4000);
    QApplication::processEvents();
    std::vector<QListWidgetItem*> before;
    for (int i = 0; i < list.count(); ++i) {
        before.push_back(list.item(i));
    }
    const int scrolled = list.verticalScrollBar()->value();
    list.layouts = 0;

    list.replaceBytes(3999, "3999 -17");
    list.selectRow(3999);
    // The view lays itself out, if at all, before it paints.
    (void)list.grab();
    QApplication::processEvents();

    EXPECT_EQ(list.layouts, 0);
    EXPECT_EQ(list.item(3999)->text(), QString("3999 -17"));
    EXPECT_EQ(list.currentRow(), 3999);
    EXPECT_EQ(list.verticalScrollBar()->value(), scrolled);
    for (int i = 0; i < list.count(); ++i) {
        ASSERT_EQ(list.item(i), before[static_cast<std::size_t>(i)]) << "item " << i << " was made anew";
    }
    // Out of range, nothing changes.
    list.replaceBytes(5000, "x");
    list.replaceBytes(-1, "x");
    EXPECT_EQ(list.count(), 5000);
}

}  // namespace
}  // namespace tavlo::platform
