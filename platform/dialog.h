// Modal dialogs built from templates, and their controls found by id.
//
// A dialog runs until its procedure ends it. The procedure hears about the
// dialog's start and about every command: a push button's id when clicked,
// the OK command for the Enter key, the cancel command for the Escape key and
// for a close request. Nothing else closes a dialog, so a procedure that
// ignores the cancel command keeps its dialog open.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "templates.h"
#include "window.h"

namespace tavlo::platform {

// Each backend's dialog window; the interface only hands out references to it.
class TemplateDialog;

// The operations a procedure may use on its dialog's controls. Texts of
// buttons, labels and edit boxes are UTF-8; list items are program text in
// code page 932, as the program holds it.
class Dialog {
public:
    explicit Dialog(TemplateDialog& dialog) : dialog_(dialog) {}

    WindowRef window() const;

    void setItemText(int id, std::string_view text);
    std::string itemText(int id) const;
    void enableItem(int id, bool enabled);
    // Limits the number of characters an edit box accepts.
    void limitText(int id, int characters);

    // A list box's own operations: insertion at a position, deletion,
    // emptying and the count. The run window inserts only; the others stay
    // because they are what a list box is (every backend's list box offers
    // them), and the contract tests pin them down and define the one-go
    // replacement below by them.
    void insertListItem(int id, int index, std::string_view programBytes);
    void deleteListItem(int id, int index);
    void clearList(int id);
    // Replaces every item by the items of `programBytes`, in order: what
    // clearing the list and appending each would leave, done in one go.
    void replaceListItems(int id, std::span<const std::string> programBytes);
    // Gives the item at `index` new text in its place. Every other item,
    // the selection (also of this item) and the scroll position stay as
    // they are, and only this item is drawn anew; an index out of range
    // changes nothing.
    void replaceListItem(int id, int index, std::string_view programBytes);
    int listCount(int id) const;
    // Selects the item and scrolls it into view; an index out of range
    // leaves the list without a selection.
    void selectListItem(int id, int index);
    // Scrolls the list so that the item is visible.
    void showListItem(int id, int index);

    // Closes the dialog; runModalDialog then returns `result`.
    void end(int result);

private:
    TemplateDialog& dialog_;
};

class DialogProcedure {
public:
    virtual ~DialogProcedure() = default;

    virtual void initialize(Dialog& dialog);
    virtual void command(Dialog& dialog, int id) = 0;

protected:
    DialogProcedure() = default;
    DialogProcedure(const DialogProcedure&) = default;
    DialogProcedure& operator=(const DialogProcedure&) = default;
};

// Builds the dialog, runs it modally and returns the result it ended with.
int runModalDialog(const resources::DialogTemplate& dialogTemplate, WindowRef owner, DialogProcedure& procedure);

}  // namespace tavlo::platform
