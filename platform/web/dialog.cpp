// The calls a procedure makes on its dialog, each on the control with the id
// it names. An id that names no control of the right kind changes nothing
// and reads as empty.
#include "dialog.h"

#include "cp932.h"
#include "dom.h"
#include "template_dialog.h"

namespace tavlo::platform {
namespace {

using resources::ControlKind;

bool is(const TemplateDialog& dialog, int id, ControlKind kind)
{
    const resources::ControlTemplate* c = dialog.control(id);
    return c != nullptr && c->kind == kind;
}

}  // namespace

void DialogProcedure::initialize(Dialog&) {}

WindowRef Dialog::window() const { return dialog_.window(); }

void Dialog::setItemText(int id, std::string_view text) { web::dom::setText(dialog_.windowId(), id, text); }

std::string Dialog::itemText(int id) const { return web::dom::text(dialog_.windowId(), id); }

void Dialog::enableItem(int id, bool enabled)
{
    // A disabled button lets the focus fall out of the dialog to the page.
    if (!enabled && web::dom::focusedControl(dialog_.windowId()) == id) {
        dialog_.passFocusFrom(id);
    }
    web::dom::enable(dialog_.windowId(), id, enabled);
}

void Dialog::limitText(int id, int characters)
{
    if (is(dialog_, id, ControlKind::Edit)) {
        web::dom::limit(dialog_.windowId(), id, characters);
    }
}

void Dialog::insertListItem(int id, int index, std::string_view programBytes)
{
    if (is(dialog_, id, ControlKind::ListBox)) {
        web::dom::listInsert(dialog_.windowId(), id, index, cp932::decode(programBytes));
    }
}

void Dialog::deleteListItem(int id, int index) { web::dom::listDelete(dialog_.windowId(), id, index); }

void Dialog::clearList(int id) { web::dom::listReplace(dialog_.windowId(), id, u"", 0); }

void Dialog::replaceListItems(int id, std::span<const std::string> programBytes)
{
    if (!is(dialog_, id, ControlKind::ListBox)) {
        return;
    }
    // One string for the page to split: an item is one line of the program,
    // so it never holds the LF that separates them here.
    std::u16string joined;
    for (std::size_t i = 0; i < programBytes.size(); ++i) {
        if (i > 0) {
            joined.push_back(u'\n');
        }
        cp932::appendDecoded(programBytes[i], joined);
    }
    web::dom::listReplace(dialog_.windowId(), id, joined, static_cast<int>(programBytes.size()));
}

void Dialog::replaceListItem(int id, int index, std::string_view programBytes)
{
    if (is(dialog_, id, ControlKind::ListBox)) {
        web::dom::listSet(dialog_.windowId(), id, index, cp932::decode(programBytes));
    }
}

int Dialog::listCount(int id) const { return web::dom::listCount(dialog_.windowId(), id); }

void Dialog::selectListItem(int id, int index) { web::dom::listSelect(dialog_.windowId(), id, index); }

void Dialog::showListItem(int id, int index) { web::dom::listShow(dialog_.windowId(), id, index); }

void Dialog::end(int result) { dialog_.endWith(result); }

}  // namespace tavlo::platform
