/*
 * Builds a fixed-size Qt window from a dialog template and passes commands between it and the
 * procedure that drives it. Construction creates the controls, converts dialog units to pixels and
 * files each addressed control in controls_, where the Dialog calls later find it by id. A call
 * whose id is unknown, or names a control of an unsuitable kind, changes nothing. Clicks, Enter,
 * Escape and close requests all go through sendCommand, and the procedure answers by calling
 * Dialog::end, which sets ending_ and lets the window close. OpenDialog fixes the order: build,
 * initialize, position, then show or exec.
 */
#include "dialog.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "dialog_layout.h"
#include "dialog_units.h"
#include "list_box.h"
#include "program_strings.h"
#include "qt_window.h"
#include "template_dialog.h"

namespace tavlo::platform {

namespace {

using resources::ControlKind;
using resources::ControlTemplate;

QFont templateFont(const resources::DialogTemplate& t)
{
    QFont font(fromUtf8(t.fontFace));
    font.setPointSize(t.fontPointSize);
    return font;
}

// The owner's client area: below the menu bar for a main window, the whole
// inside of anything else.
QPoint clientOrigin(QWidget* owner)
{
    // Without an owner the dialog goes to the origin of the desktop coordinates.
    if (owner == nullptr) {
        return {0, 0};
    }
    // A main window that has no central widget yet falls through to its own top left corner.
    if (auto* mainWindow = qobject_cast<QMainWindow*>(owner); mainWindow && mainWindow->centralWidget()) {
        return mainWindow->centralWidget()->mapToGlobal(QPoint(0, 0));
    }
    return owner->mapToGlobal(QPoint(0, 0));
}

// The parent owns the new widget. Each kind a template uses needs a case here, since buildControls
// uses the returned pointer without a check.
QWidget* createControl(const ControlTemplate& c, QWidget* parent)
{
    const QString text = fromUtf8(c.text);
    switch (c.kind) {
    case ControlKind::PushButton: {
        auto* button = new QPushButton(text, parent);
        // Push buttons are ordinary buttons: Enter is the dialog's OK
        // command, never a click on whichever button is the default.
        button->setAutoDefault(false);
        button->setDefault(false);
        return button;
    }
    case ControlKind::ListBox:
        return new ListBox(c.styles, parent);
    case ControlKind::Static: {
        auto* label = new QLabel(text, parent);
        // By default a QLabel guesses the format, and a text that looks like HTML would be shown
        // as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    case ControlKind::GroupBox:
        return new QGroupBox(text, parent);
    case ControlKind::Edit: {
        auto* edit = new QLineEdit(text, parent);
        edit->setFrame((c.styles & resources::Border) != 0);
        return edit;
    }
    }
    return nullptr;
}

// The width a label needs to show its text, and the widest text the template
// says it will be given, whole.
int neededWidth(const QLabel* label, const ControlTemplate& c)
{
    // An empty widestText measures 0, so the current text then decides. With a text of 40 pixels
    // and a widest text of 55, the result is 56.
    const QFontMetrics metrics = label->fontMetrics();
    return std::max(metrics.horizontalAdvance(label->text()), metrics.horizontalAdvance(fromUtf8(c.widestText))) + 1;
}

// Gives null both for an unknown id and for a control of another class, so one test in the caller
// covers both.
template <class Widget>
Widget* controlAs(const TemplateDialog& dialog, int id)
{
    return qobject_cast<Widget*>(dialog.control(id));
}

}  // namespace

TemplateDialog::TemplateDialog(const resources::DialogTemplate& dialogTemplate, QWidget* owner,
                               DialogProcedure& procedure)
    : QDialog(owner), template_(dialogTemplate), procedure_(procedure)
{
    // CustomizeWindowHint drops Qt's default title bar buttons, so the close button appears only
    // when the template has a system menu.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (dialogTemplate.systemMenu) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    setWindowFlags(flags);
    setObjectName(fromUtf8(dialogTemplate.name));
    setWindowTitle(fromUtf8(dialogTemplate.caption));
    // Must come before buildControls: the base units are computed from this font, and the labels
    // inherit it for measuring their texts.
    setFont(templateFont(dialogTemplate));
    buildControls();
}

// Works in two passes, because a label's needed width is known only once its widget exists. The
// first creates the widgets and collects their rectangles, the second applies the adjusted
// geometry. widgets and layout share one index, so each control must add exactly one entry to
// both.
void TemplateDialog::buildControls()
{
    const BaseUnits base = baseUnitsOf(font());
    const PixelRect size = toPixels({0, 0, template_.width, template_.height}, base);

    std::vector<QWidget*> widgets;
    std::vector<LaidControl> layout;
    widgets.reserve(template_.controls.size());
    layout.reserve(template_.controls.size());
    QWidget* previousTabStop = nullptr;
    for (const ControlTemplate& c : template_.controls) {
        QWidget* widget = createControl(c, this);
        LaidControl laid{toPixels(c.rect, base)};
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            laid.neededWidth = neededWidth(label, c);
        }
        laid.frame = c.kind == ControlKind::GroupBox;
        widgets.push_back(widget);
        layout.push_back(laid);
        // A label's accessible name is the text it shows, the value a
        // screen reader must read out; what the value is goes beside it.
        if (!c.accessibleText.empty()) {
            if (c.kind == ControlKind::Static) {
                widget->setAccessibleDescription(fromUtf8(c.accessibleText));
            } else {
                widget->setAccessibleName(fromUtf8(c.accessibleText));
            }
        }
        // An unaddressed control is still created and laid out, but no lookup by id will find it.
        if (c.id != resources::kUnaddressed) {
            widget->setObjectName(QString::number(c.id));
            controls_.insert(c.id, widget);
        }
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            // The id is captured by value, because the handler runs long after this loop has
            // ended.
            const int id = c.id;
            connect(button, &QPushButton::clicked, this, [this, id] { sendCommand(id); });
        }
        if (c.kind == ControlKind::GroupBox) {
            // A group box only frames the controls it surrounds; it must not
            // cover them.
            widget->lower();
        } else if (c.styles & resources::TabStop) {
            widget->setFocusPolicy(Qt::StrongFocus);
            // Links each tab stop to the one before it, in template order. For an edit box, a
            // label and a button, the label is skipped and Tab goes from the edit box straight to
            // the button.
            if (previousTabStop != nullptr) {
                setTabOrder(previousTabStop, widget);
            }
            previousTabStop = widget;
        } else {
            widget->setFocusPolicy(Qt::NoFocus);
        }
    }

    // Two dialog units keep a text off its neighbour and off a frame's line.
    const int gap = toPixels({0, 0, 2, 0}, base).width;
    // Only the width may differ from the template's; the height is used as converted.
    const int width = makeRoomForTexts(layout, size.width, gap);
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        const PixelRect& r = layout[i].rect;
        widgets[i]->setGeometry(r.x, r.y, r.width, r.height);
    }
    setFixedSize(width, size.height);
}

QWidget* TemplateDialog::control(int id) const { return controls_.value(id, nullptr); }

// The call is synchronous: when it returns, the procedure may already have ended the dialog, and
// closeEvent relies on that.
void TemplateDialog::sendCommand(int id) { procedure_.command(handle_, id); }

void TemplateDialog::endWith(int result)
{
    // Set before done(), so that a close event arriving from then on is accepted without sending
    // another cancel command.
    ending_ = true;
    done(result);
}

void TemplateDialog::keyPressEvent(QKeyEvent* event)
{
    // The Enter key of the numeric keypad carries KeypadModifier, which is masked out so that it
    // counts as plain. Shift+Enter is not plain and goes to QDialog.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        sendCommand(resources::kOkCommand);
        return;
    }
    if (plain && event->key() == Qt::Key_Escape) {
        sendCommand(resources::kCancelCommand);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TemplateDialog::closeEvent(QCloseEvent* event)
{
    // When the procedure calls end() during this command, ending_ is true at the next test and the
    // event is accepted. When it returns without doing so, the window stays open.
    if (!ending_) {
        sendCommand(resources::kCancelCommand);
    }
    // The procedure decides: it either ended the dialog or refused to close.
    if (ending_) {
        event->accept();
    } else {
        event->ignore();
    }
}

// QDialog's own reject() would close the dialog at once; this override leaves the decision to the
// procedure.
void TemplateDialog::reject() { sendCommand(resources::kCancelCommand); }

void TemplateDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The keyboard focus starts in the first edit box, where a user expects
    // to type, and otherwise on the first control the Tab key reaches.
    for (const ControlTemplate& c : template_.controls) {
        // An edit box without an address is passed over, since control() finds nothing for it. The
        // search runs again at every show.
        if (c.kind == ControlKind::Edit && control(c.id)) {
            control(c.id)->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

WindowRef Dialog::window() const { return refTo(&dialog_); }

// List boxes and group boxes match none of the casts and keep what they show.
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

// An empty result can mean an empty text, an unknown id or a control without a text of its own.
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
        widget->setEnabled(enabled);
    }
}

void Dialog::limitText(int id, int characters)
{
    if (auto* edit = controlAs<QLineEdit>(dialog_, id)) {
        // Qt also cuts a text that is already longer: with a limit of 3, "abcde" becomes "abc".
        edit->setMaxLength(characters);
    }
}

void Dialog::insertListItem(int id, int index, std::string_view programBytes)
{
    if (auto* list = controlAs<ListBox>(dialog_, id)) {
        list->insertBytes(index, programBytes);
    }
}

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

void Dialog::replaceListItems(int id, std::span<const std::string> programBytes)
{
    if (auto* list = controlAs<ListBox>(dialog_, id)) {
        list->replaceAll(programBytes);
    }
}

int Dialog::listCount(int id) const
{
    const auto* list = controlAs<ListBox>(dialog_, id);
    // Zero stands for an empty list as well as for an id that is not a list box.
    return list ? list->count() : 0;
}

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

void Dialog::end(int result) { dialog_.endWith(result); }

// Does nothing, so a procedure without any setup need not override it.
void DialogProcedure::initialize(Dialog&) {}

// The window is held here and is also a Qt child of its owner, so this object must be destroyed
// before the owner. The procedure is kept by reference and must outlive the dialog.
OpenDialog::OpenDialog(const resources::DialogTemplate& dialogTemplate, WindowRef owner, DialogProcedure& procedure)
    : dialog_(std::make_unique<TemplateDialog>(dialogTemplate, widgetOf(owner), procedure))
{
    // All controls exist by now and the window is not yet visible, so the procedure can fill them
    // before the user sees them.
    procedure.initialize(dialog_->handle());
    dialog_->move(clientOrigin(widgetOf(owner)));
}

OpenDialog::~OpenDialog() = default;

WindowRef OpenDialog::window() const { return refTo(dialog_.get()); }

// Takes the same path as a button click, without needing a button of that id.
void OpenDialog::command(int id) { dialog_->sendCommand(id); }

void OpenDialog::show() { dialog_->show(); }

// Blocks in a nested event loop until the dialog is done, and returns the result given to endWith.
// show() returns at once instead.
int OpenDialog::exec() { return dialog_->exec(); }

int runModalDialog(const resources::DialogTemplate& dialogTemplate, WindowRef owner, DialogProcedure& procedure)
{
    // The temporary lives until exec() has returned, so the window is destroyed before the caller
    // receives the result.
    return OpenDialog(dialogTemplate, owner, procedure).exec();
}

}  // namespace tavlo::platform
