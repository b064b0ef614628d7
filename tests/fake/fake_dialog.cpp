// Dialogs built from their templates as plain state, run by their scripts.
#include <utility>

#include "dialog_keys.h"
#include "fake_platform.h"
#include "fake_recorder.h"

namespace tavlo::platform {

using fake::ScriptError;
using fake::detail::inQuotes;
using fake::detail::bytesInQuotes;
using fake::detail::write;
using resources::ControlKind;

namespace {

// How many characters of UTF-8 text fit in `limit`, as a byte length.
std::size_t bytesOfCharacters(std::string_view text, int limit)
{
    // Counts lead bytes, since a UTF-8 continuation byte has the top bits 10 and adds no
    // character. The cut falls just before the character that would exceed the limit, so no
    // sequence is split. With "aéb", four bytes, and a limit of 2, the bytes at 0 and 1 bring the
    // count to 2, the one at 2 is skipped, and the one at 3 returns 3.
    int characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool continuation = (static_cast<unsigned char>(text[i]) & 0xc0) == 0x80;
        if (!continuation && characters++ == limit) {
            return i;
        }
    }
    return text.size();
}

// `past` is 0 where the position must name an existing item and 1 where it may also be the end, as
// for an insertion. For a list of three items that allows 0 to 2 or 0 to 3; an empty list with
// `past` 0 refuses any position.
void checkPosition(const TemplateDialog& dialog, const fake::Control& list, int index, int past, std::string_view call)
{
    if (index < 0 || index >= static_cast<int>(list.items.size()) + past) {
        throw ScriptError(dialog.state().name + ": " + std::string(call) + " at position " + std::to_string(index) +
                          " of a list of " + std::to_string(list.items.size()));
    }
}

}  // namespace

// The template and the procedure are kept as references, so both must outlive the dialog. The
// names, captions and control texts are copied into `state_`, which later calls change without
// touching the template.
TemplateDialog::TemplateDialog(const resources::DialogTemplate& dialogTemplate, WindowRef owner,
                               DialogProcedure& procedure)
    : template_(dialogTemplate), procedure_(procedure), native_{std::string(dialogTemplate.name)}
{
    state_.name = dialogTemplate.name;
    state_.caption = dialogTemplate.caption;
    state_.owner = fake::detail::nameOf(owner);
    for (const resources::ControlTemplate& c : dialogTemplate.controls) {
        // Controls with this id get no entry, so neither the program nor a script can reach them
        // by id.
        if (c.id != resources::kUnaddressed) {
            fake::Control& control = state_.controls[c.id];
            control.kind = c.kind;
            control.text = c.text;
        }
    }
}

// `call` only names the caller in the error. The reference points into the map, whose entries stay
// in place, so it remains good for as long as the dialog lives.
fake::Control& TemplateDialog::control(int id, std::string_view call)
{
    const auto found = state_.controls.find(id);
    if (found == state_.controls.end()) {
        throw ScriptError(state_.name + " has no control " + std::to_string(id) + " for " + std::string(call));
    }
    return found->second;
}

fake::Control& TemplateDialog::listControl(int id, std::string_view call)
{
    fake::Control& list = control(id, call);
    if (list.kind != ControlKind::ListBox) {
        throw ScriptError(state_.name + ": " + std::string(call) + " on control " + std::to_string(id) +
                          ", which is no list box");
    }
    return list;
}

void TemplateDialog::log(const std::string& line) const { write(state_.name + " " + line); }

// The procedure runs before this returns and may end the dialog from within through its handle.
// Once a result is set, a further command is an error in the script or the caller.
void TemplateDialog::sendCommand(int id)
{
    if (state_.result) {
        throw ScriptError(state_.name + " got command " + std::to_string(id) + " after it ended");
    }
    procedure_.command(handle_, id);
}

// The first result stands: after end(1) and end(2) the log has both lines and the result is 1.
// Ending only sets the result; the dialog's state stays readable until its owner destroys it.
void TemplateDialog::endWith(int result)
{
    log("end(" + std::to_string(result) + ")");
    if (!state_.result) {
        state_.result = result;
    }
}

// The button's id doubles as the command it sends. The log line is written first, so that the
// calls the procedure makes in answer follow the click that caused them.
void TemplateDialog::click(int id)
{
    const fake::Control& button = control(id, "a click");
    if (button.kind != ControlKind::PushButton) {
        throw ScriptError(state_.name + ": control " + std::to_string(id) + " is no button to click");
    }
    // A disabled button takes no clicks.
    log("user click " + std::to_string(id) + (button.enabled ? "" : " (disabled)"));
    if (button.enabled) {
        sendCommand(id);
    }
}

// The key is turned into a command by the shared key mapping, not by looking for a button, so no
// control's state is consulted.
void TemplateDialog::pressEnter()
{
    log("user Enter");
    sendCommand(platform::commandForKey(platform::DialogKey::Enter));
}

void TemplateDialog::pressEscape()
{
    log("user Escape");
    sendCommand(platform::commandForKey(platform::DialogKey::Escape));
}

void TemplateDialog::closeBox()
{
    if (!template_.systemMenu) {
        throw ScriptError(state_.name + " has no close box");
    }
    log("user close box");
    sendCommand(resources::kCancelCommand);
}

// Replaces the whole text and sends the procedure no command. The log shows the text as typed, not
// as kept: with a limit of 3, typing "abcde" leaves "abc" in the control but logs "abcde".
void TemplateDialog::type(int id, std::string_view text)
{
    fake::Control& edit = control(id, "typing");
    if (edit.kind != ControlKind::Edit) {
        throw ScriptError(state_.name + ": control " + std::to_string(id) + " is no edit box to type into");
    }
    // The limit counts characters while substr counts bytes, hence the conversion.
    edit.text = text.substr(0, edit.limit ? bytesOfCharacters(text, *edit.limit) : text.size());
    log("user types " + inQuotes(text) + " into " + std::to_string(id));
}

WindowRef Dialog::window() const { return WindowRef(&dialog_.native()); }

// An edit box's limit is not applied here; it binds only what the user types.
void Dialog::setItemText(int id, std::string_view text)
{
    fake::Control& c = dialog_.control(id, "setItemText");
    if (c.kind == ControlKind::ListBox) {
        throw ScriptError(dialog_.state().name + ": setItemText on list box " + std::to_string(id));
    }
    c.text = text;
    dialog_.log("setItemText(" + std::to_string(id) + ", " + inQuotes(text) + ")");
}

// Reading is logged too, so an added or dropped read in the program changes the log that tests
// see.
std::string Dialog::itemText(int id) const
{
    const fake::Control& c = dialog_.control(id, "itemText");
    dialog_.log("itemText(" + std::to_string(id) + ") = " + inQuotes(c.text));
    return c.text;
}

void Dialog::enableItem(int id, bool enabled)
{
    dialog_.control(id, "enableItem").enabled = enabled;
    dialog_.log("enableItem(" + std::to_string(id) + ", " + (enabled ? "true" : "false") + ")");
}

// Text already in the box is left as it is, even if longer; the limit takes effect at the next
// typing.
void Dialog::limitText(int id, int characters)
{
    fake::Control& edit = dialog_.control(id, "limitText");
    if (edit.kind != ControlKind::Edit) {
        throw ScriptError(dialog_.state().name + ": limitText on control " + std::to_string(id) +
                          ", which is no edit box");
    }
    edit.limit = characters;
    dialog_.log("limitText(" + std::to_string(id) + ", " + std::to_string(characters) + ")");
}

void Dialog::insertListItem(int id, int index, std::string_view programBytes)
{
    fake::Control& list = dialog_.listControl(id, "insertListItem");
    checkPosition(dialog_, list, index, 1, "insertListItem");
    // An index equal to the size appends. emplace builds the string in place, which insert could
    // not do from a string_view, as that conversion is explicit.
    list.items.emplace(list.items.begin() + index, programBytes);
    dialog_.log("insertListItem(" + std::to_string(id) + ", " + std::to_string(index) + ", " +
                bytesInQuotes(programBytes) + ")");
}

void Dialog::deleteListItem(int id, int index)
{
    fake::Control& list = dialog_.listControl(id, "deleteListItem");
    checkPosition(dialog_, list, index, 0, "deleteListItem");
    list.items.erase(list.items.begin() + index);
    // The selection goes whichever item was deleted, so a caller that wants one must select again.
    list.selected = -1;
    dialog_.log("deleteListItem(" + std::to_string(id) + ", " + std::to_string(index) + ")");
}

void Dialog::clearList(int id)
{
    fake::Control& list = dialog_.listControl(id, "clearList");
    list.items.clear();
    list.selected = -1;
    list.shown = -1;
    dialog_.log("clearList(" + std::to_string(id) + ")");
}

void Dialog::replaceListItems(int id, std::span<const std::string> programBytes)
{
    fake::Control& list = dialog_.listControl(id, "replaceListItems");
    // As after clearing the list and appending each item: no selection.
    list.items.assign(programBytes.begin(), programBytes.end());
    list.selected = -1;
    dialog_.log("replaceListItems(" + std::to_string(id) + ", " + std::to_string(programBytes.size()) + " items)");
}

// The selection survives, unlike with deleteListItem followed by insertListItem.
void Dialog::replaceListItem(int id, int index, std::string_view programBytes)
{
    fake::Control& list = dialog_.listControl(id, "replaceListItem");
    checkPosition(dialog_, list, index, 0, "replaceListItem");
    list.items[static_cast<std::size_t>(index)].assign(programBytes);
    dialog_.log("replaceListItem(" + std::to_string(id) + ", " + std::to_string(index) + ")");
}

int Dialog::listCount(int id) const
{
    const int count = static_cast<int>(dialog_.listControl(id, "listCount").items.size());
    dialog_.log("listCount(" + std::to_string(id) + ") = " + std::to_string(count));
    return count;
}

// A position outside the list clears the selection instead of throwing, which makes -1 the way to
// deselect. In a list of three, 2 sets both `selected` and `shown` to 2, while 3 or -1 sets
// `selected` to -1 and leaves `shown` alone.
void Dialog::selectListItem(int id, int index)
{
    fake::Control& list = dialog_.listControl(id, "selectListItem");
    const bool inRange = index >= 0 && index < static_cast<int>(list.items.size());
    list.selected = inRange ? index : -1;
    if (inRange) {
        list.shown = index;
    }
    dialog_.log("selectListItem(" + std::to_string(id) + ", " + std::to_string(index) + ")");
}

void Dialog::showListItem(int id, int index)
{
    fake::Control& list = dialog_.listControl(id, "showListItem");
    checkPosition(dialog_, list, index, 0, "showListItem");
    list.shown = index;
    dialog_.log("showListItem(" + std::to_string(id) + ", " + std::to_string(index) + ")");
}

void Dialog::end(int result) { dialog_.endWith(result); }

void DialogProcedure::initialize(Dialog&) {}

// The opening is logged before the procedure initializes, so the calls it makes there come after
// the "open" line. It may already end the dialog at this point.
OpenDialog::OpenDialog(const resources::DialogTemplate& dialogTemplate, WindowRef owner, DialogProcedure& procedure)
    : dialog_(std::make_unique<TemplateDialog>(dialogTemplate, owner, procedure))
{
    write("open " + std::string(dialogTemplate.name) + " over " + fake::detail::nameOf(owner));
    procedure.initialize(dialog_->handle());
}

// Copies the final state into the record, because the dialog itself is destroyed next. A dialog
// opened from within another closes first and so is recorded first.
OpenDialog::~OpenDialog() { fake::detail::recorder().closed.push_back(dialog_->state()); }

WindowRef OpenDialog::window() const { return WindowRef(&dialog_->native()); }

void OpenDialog::command(int id) { dialog_->sendCommand(id); }

void OpenDialog::show() { dialog_->log("show()"); }

// Nothing waits for a user: the next scripted answer must be a script for this very dialog, which
// is then played to its end. The answer is held in a local, so the script stays valid while its
// steps open further dialogs that take answers of their own.
int OpenDialog::exec()
{
    const std::string name(dialog_->dialogTemplate().name);
    fake::detail::Answer answer = fake::detail::takeAnswer("dialog " + name);
    const auto* script = std::get_if<fake::DialogScript>(&answer);
    if (script == nullptr || script->name() != name) {
        throw ScriptError("dialog " + name + " opened where the script expected " +
                          (script ? "dialog " + script->name() : std::string("another kind of window")));
    }
    return script->play(*dialog_);
}

int runModalDialog(const resources::DialogTemplate& dialogTemplate, WindowRef owner, DialogProcedure& procedure)
{
    // The temporary lives until exec has returned its result, and only then is the dialog recorded
    // as closed.
    return OpenDialog(dialogTemplate, owner, procedure).exec();
}

}  // namespace tavlo::platform

namespace tavlo::fake {

const Control& DialogState::control(int id) const
{
    const auto found = controls.find(id);
    if (found == controls.end()) {
        throw ScriptError(name + " has no control " + std::to_string(id));
    }
    return found->second;
}

// Steps are only stored here and run later by play; the description serves its error messages.
DialogScript& DialogScript::click(int id)
{
    steps_.push_back({"click " + std::to_string(id), [id](platform::TemplateDialog& d) { d.click(id); }});
    return *this;
}

DialogScript& DialogScript::enter()
{
    steps_.push_back({"Enter", [](platform::TemplateDialog& d) { d.pressEnter(); }});
    return *this;
}

DialogScript& DialogScript::escape()
{
    steps_.push_back({"Escape", [](platform::TemplateDialog& d) { d.pressEscape(); }});
    return *this;
}

DialogScript& DialogScript::close()
{
    steps_.push_back({"the close box", [](platform::TemplateDialog& d) { d.closeBox(); }});
    return *this;
}

DialogScript& DialogScript::type(int id, std::string_view text)
{
    // The text is copied into the step, since the view's characters may be gone by the time the
    // script plays.
    steps_.push_back({"typing into " + std::to_string(id),
                      [id, typed = std::string(text)](platform::TemplateDialog& d) { d.type(id, typed); }});
    return *this;
}

DialogScript& DialogScript::check(std::function<void(const DialogState&)> look)
{
    steps_.push_back({"a check", [look = std::move(look)](platform::TemplateDialog& d) { look(d.state()); }});
    return *this;
}

// The step that ends the dialog must be the last one. If a click ends it and an Enter follows, the
// script fails with "ended before the script's Enter"; a check after the end fails likewise. A
// script without steps passes only if the dialog ended while initializing.
int DialogScript::play(platform::TemplateDialog& dialog) const
{
    for (const Step& step : steps_) {
        if (dialog.state().result) {
            throw ScriptError(name_ + " ended before the script's " + step.description);
        }
        step.act(dialog);
    }
    if (!dialog.state().result) {
        throw ScriptError("the script ran out while " + name_ + " is still open");
    }
    return *dialog.state().result;
}

}  // namespace tavlo::fake
