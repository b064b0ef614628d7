#include "list_box.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <QStyledItemDelegate>
#include <algorithm>
#include <optional>

#include "dialog_keys.h"
#include "program_strings.h"
#include "templates.h"

namespace tavlo::platform {

namespace {

// A list box item is one line of text, drawn as a classic list box draws
// it: from the left, cut off at the right edge, highlighted when selected.
// The toolkit's own item painting lays the text out afresh and elides it on
// every paint, which made repainting the listing the largest part of a step.
class ListBoxItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette::ColorGroup group =
            option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (selected) {
            painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
        }
        painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(option.font);
        const QRect text = option.rect.adjusted(kItemMargin, 0, 0, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
    }

private:
    static constexpr int kItemMargin = 2;
};

std::optional<ListKey> listKeyOf(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Up:
        return ListKey::Up;
    case Qt::Key_Down:
        return ListKey::Down;
    case Qt::Key_PageUp:
        return ListKey::PageUp;
    case Qt::Key_PageDown:
        return ListKey::PageDown;
    case Qt::Key_Home:
        return ListKey::Home;
    case Qt::Key_End:
        return ListKey::End;
    default:
        return std::nullopt;
    }
}

}  // namespace

ListBox::ListBox(std::uint32_t styles, QWidget* parent) : QListWidget(parent)
{
    // Items always go to explicit positions, and the toolkit's sorting
    // would ignore them, so the sorting style is deliberately not
    // honoured. Uniform sizes keep rebuilding thousands of items fast.
    setSortingEnabled(false);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setItemDelegate(new ListBoxItemDelegate(this));
    setVerticalScrollBarPolicy((styles & resources::VerticalScroll) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (!(styles & resources::Border)) {
        setFrameShape(QFrame::NoFrame);
    }
}

void ListBox::insertBytes(int index, std::string_view programBytes)
{
    insertItem(std::clamp(index, 0, count()), fromProgramBytes(programBytes));
}

void ListBox::removeAt(int index)
{
    if (index >= 0 && index < count()) {
        delete takeItem(index);
    }
}

void ListBox::removeAll() { clear(); }

void ListBox::replaceAll(std::span<const std::string> programBytes)
{
    removeAll();
    QStringList labels;
    labels.reserve(static_cast<qsizetype>(programBytes.size()));
    for (const std::string& bytes : programBytes) {
        labels.append(fromProgramBytes(bytes));
    }
    insertItems(0, labels);
}

void ListBox::replaceBytes(int index, std::string_view programBytes)
{
    if (index >= 0 && index < count()) {
        item(index)->setText(fromProgramBytes(programBytes));
    }
}

// The list view answers a changed item by laying out every item again, for
// the item's size may have changed. Here no item's size depends on its text:
// each is one line of the same height (uniform sizes), cut off at the right
// edge, and the list never scrolls sideways. So a changed item only needs
// what every item view does with it, which is to draw it again; in a listing
// of thousands of lines the layout would cost more than the rest of a step.
void ListBox::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void ListBox::selectRow(int index)
{
    if (index >= 0 && index < count()) {
        setCurrentRow(index);
    } else {
        clearSelection();
        setCurrentRow(-1);
    }
}

void ListBox::showRow(int index)
{
    if (index >= 0 && index < count()) {
        scrollToItem(item(index));
    }
}

int ListBox::topRow() const
{
    const QModelIndex top = indexAt(QPoint(0, 0));
    return top.isValid() ? top.row() : 0;
}

int ListBox::rowsShown() const
{
    const int rowHeight = count() > 0 ? sizeHintForRow(0) : 0;
    return rowHeight > 0 ? viewport()->height() / rowHeight : 1;
}

void ListBox::keyPressEvent(QKeyEvent* event)
{
    if (const std::optional<ListKey> key = listKeyOf(*event)) {
        // With Ctrl or Shift held they do nothing.
        const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        QListWidgetItem* first = plain ? item(listTopAfterKey(*key, topRow(), rowsShown(), count())) : nullptr;
        if (first != nullptr) {
            scrollToItem(first, QAbstractItemView::PositionAtTop);
        }
        event->accept();
        return;
    }
    // Every other key is the dialog's (Enter, Escape); typing searches and
    // selects nothing here.
    event->ignore();
}

void ListBox::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

void ListBox::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void ListBox::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void ListBox::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

}  // namespace tavlo::platform
