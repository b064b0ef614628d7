// The calls a procedure makes on its dialog, each on the control with the id
// it names. An id that names no control of the right kind changes nothing
// and reads as empty.
#include "dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "list_box.h"
#include "program_strings.h"
#include "qt_window.h"
#include "template_dialog.h"

namespace tavlo::platform {

namespace {

// qobject_cast gives null both for a null widget and for one of another class, so a caller needs a
// single check for a missing or mismatched id.
template <class Widget>
Widget* controlAs(const TemplateDialog& dialog, int id)
{
    return qobject_cast<Widget*>(dialog.control(id));
}

}  // namespace

WindowRef Dialog::window() const { return refTo(&dialog_); }

// The text arrives as UTF-8, unlike list items, which arrive as code page 932 bytes. A list box
// matches none of the casts and stays as it is.
void Dialog::setItemText(int id, std::string_view text)
{
    QWidget* widget = dialog_.control(id);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(fromUtf8(text));
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        button->setText(fromUtf8(text));
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(fromUtf8(text));
    }
}

std::string Dialog::itemText(int id) const
{
    QWidget* widget = dialog_.control(id);
    QString text;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        text = label->text();
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        text = button->text();
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        text = edit->text();
    }
    return text.toStdString();
}

void Dialog::enableItem(int id, bool enabled)
{
    if (QWidget* widget = dialog_.control(id)) {
        // Focus must move on before the widget is disabled, since a disabled widget can't keep it
        // and the toolkit would pick the next one instead of passFocusFrom.
        if (!enabled && dialog_.focusWidget() == widget) {
            dialog_.passFocusFrom(id);
        }
        widget->setEnabled(enabled);
    }
}

// The limit also cuts text already in the box: with a limit of 3, "12345" becomes "123".
void Dialog::limitText(int id, int characters)
{
    if (auto* edit = controlAs<QLineEdit>(dialog_, id)) {
        edit->setMaxLength(characters);
    }
}

// ListBox clamps the index: in a list of three items, -1 inserts first and 9 appends.
void Dialog::insertListItem(int id, int index, std::string_view programBytes)
{
    if (auto* list = controlAs<ListBox>(dialog_, id)) {
        list->insertBytes(index, programBytes);
    }
}

// Later items move up by one, so deleting 1 and then 2 removes the items that were at 1 and 3.
// Delete several from the highest index down.
void Dialog::deleteListItem(int id, int index)
{
    if (auto* list = controlAs<ListBox>(dialog_, id)) {
        list->removeAt(index);
    }
}

void Dialog::clearList(int id)
{
    if (auto* list = controlAs<ListBox>(dialog_, id)) {
        list->removeAll();
    }
}

// The old items go first, and the selection with them; an empty span leaves the list empty.
void Dialog::replaceListItems(int id, std::span<const std::string> programBytes)
{
    if (auto* list = controlAs<ListBox>(dialog_, id)) {
        list->replaceAll(programBytes);
    }
}

// The item stays in its row and is only drawn again, which is cheaper than deleting and inserting
// it.
void Dialog::replaceListItem(int id, int index, std::string_view programBytes)
{
    if (auto* list = controlAs<ListBox>(dialog_, id)) {
        list->replaceBytes(index, programBytes);
    }
}

int Dialog::listCount(int id) const
{
    const auto* list = controlAs<ListBox>(dialog_, id);
    return list ? list->count() : 0;
}

// An index out of range, such as -1, clears the selection.
void Dialog::selectListItem(int id, int index)
{
    if (auto* list = controlAs<ListBox>(dialog_, id)) {
        list->selectRow(index);
    }
}

void Dialog::showListItem(int id, int index)
{
    if (auto* list = controlAs<ListBox>(dialog_, id)) {
        list->showRow(index);
    }
}

// endWith marks the dialog as ending before it calls done, because closeEvent refuses to close
// without that mark.
void Dialog::end(int result) { dialog_.endWith(result); }

void DialogProcedure::initialize(Dialog&) {}

}  // namespace tavlo::platform
