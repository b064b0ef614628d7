// The user of the Qt backend: clicks, keys and close requests sent as the
// window system would send them, and what the widgets show read back.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>
#include <QTextDocumentFragment>

#include "driver.h"
#include "modal.h"
#include "qt/qt_window.h"
#include "qt/template_dialog.h"

namespace tavlo::contract {
namespace {

// The one place that knows how the backend turns a handle into its widget
// and back.
QWidget* widgetFor(WindowRef ref) { return platform::widgetOf(ref); }
WindowRef refFor(QWidget* widget) { return platform::refTo(widget); }


platform::TemplateDialog* dialogOf(WindowRef ref) { return qobject_cast<platform::TemplateDialog*>(widgetFor(ref)); }

QWidget* controlOf(WindowRef dialog, int id)
{
    platform::TemplateDialog* d = dialogOf(dialog);
    return d != nullptr ? d->control(id) : nullptr;
}

template <class Widget>
Widget* controlAs(WindowRef dialog, int id)
{
    return qobject_cast<Widget*>(controlOf(dialog, id));
}

// How long the driver waits for a dialog to become the active window before
// it reads the keyboard focus or presses a key.
constexpr int kActivationTimeoutMs = 2000;

// The text as the user reads it: a widget that takes its text as markup
// shows the markup's plain text.
std::string shown(const QString& text, Qt::TextFormat format)
{
    if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text))) {
        return QTextDocumentFragment::fromHtml(text).toPlainText().toStdString();
    }
    return text.toStdString();
}

// The keys a user presses go to the widget with the keyboard focus, once
// the dialog is the active window that the window system sends them to;
// with no focused widget they go to the window itself.
QWidget* keyTarget(WindowRef dialog)
{
    QWidget* window = widgetFor(dialog);
    // A window that never becomes active still takes the keys sent to it.
    static_cast<void>(QTest::qWaitForWindowActive(window, kActivationTimeoutMs));
    QWidget* focused = QApplication::focusWidget();
    return focused != nullptr && window->isAncestorOf(focused) ? focused : window;
}

class QtDriver final : public Driver {
public:
    void whenDialogShown(std::function<void(WindowRef)> action) override
    {
        modal_.expect(platform::TemplateDialog::staticMetaObject.className(), {},
                      [action = std::move(action)](QWidget* dialog) { action(refFor(dialog)); });
    }

    void answerMessageBox(std::function<void(const MessageBoxSeen&)> check) override
    {
        modal_.expect("QMessageBox", {}, [check = std::move(check)](QWidget* widget) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            MessageBoxSeen seen;
            seen.text = shown(box->text(), box->textFormat());
            seen.caption = box->windowTitle().toStdString();
            seen.buttons = static_cast<int>(box->buttons().size());
            seen.icon = box->icon() != QMessageBox::NoIcon;
            seen.owner = refFor(box->parentWidget());
            check(seen);
            if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
                QTest::mouseClick(ok, Qt::LeftButton);
            } else {
                box->done(0);
            }
        });
    }

    bool allAnswered() const override { return modal_.finished() && !modal_.timedOut(); }

    void click(WindowRef dialog, int id) override
    {
        if (QWidget* control = controlOf(dialog, id)) {
            QTest::mouseClick(control, Qt::LeftButton);
        }
    }

    void press(WindowRef dialog, Key key) override
    {
        struct QtKey {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        };
        const QtKey keys[] = {
            {Qt::Key_Tab, Qt::NoModifier},      {Qt::Key_Backtab, Qt::ShiftModifier},
            {Qt::Key_Return, Qt::NoModifier},   {Qt::Key_Escape, Qt::NoModifier},
            {Qt::Key_Space, Qt::NoModifier},    {Qt::Key_Up, Qt::NoModifier},
            {Qt::Key_Down, Qt::NoModifier},     {Qt::Key_PageUp, Qt::NoModifier},
            {Qt::Key_PageDown, Qt::NoModifier}, {Qt::Key_Home, Qt::NoModifier},
            {Qt::Key_End, Qt::NoModifier},
        };
        const QtKey& k = keys[static_cast<int>(key)];
        QTest::keyClick(keyTarget(dialog), k.key, k.modifiers);
    }

    void requestClose(WindowRef dialog) override { widgetFor(dialog)->close(); }

    void typeHere(WindowRef dialog, std::string_view text) override
    {
        QWidget* control = keyTarget(dialog);
        const QString characters = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        for (const char32_t c : characters.toUcs4()) {
            // A key that is no key of a Latin keyboard still types its character.
            const QString typed = QString::fromUcs4(&c, 1);
            if (c < 0x80) {
                QTest::keyClick(control, static_cast<char>(c));
            } else {
                QTest::sendKeyEvent(QTest::Click, control, Qt::Key_unknown, typed, Qt::NoModifier);
            }
        }
    }

    bool isShown(WindowRef dialog) const override { return widgetFor(dialog)->isVisible(); }

    bool hasCloseBox(WindowRef dialog) const override
    {
        return widgetFor(dialog)->windowFlags().testFlag(Qt::WindowCloseButtonHint);
    }

    std::string caption(WindowRef dialog) const override { return widgetFor(dialog)->windowTitle().toStdString(); }

    WindowRef ownerOf(WindowRef dialog) const override { return refFor(widgetFor(dialog)->parentWidget()); }

    bool sameWindow(WindowRef a, WindowRef b) const override { return widgetFor(a) == widgetFor(b); }

    std::optional<int> focusedControl(WindowRef dialog) const override
    {
        QWidget* window = widgetFor(dialog);
        if (!QTest::qWaitForWindowActive(window, kActivationTimeoutMs)) {
            return std::nullopt;
        }
        QWidget* focused = QApplication::focusWidget();
        const platform::TemplateDialog* d = dialogOf(dialog);
        for (const resources::ControlTemplate& c : d->dialogTemplate().controls) {
            if (c.id != resources::kUnaddressed && d->control(c.id) == focused) {
                return c.id;
            }
        }
        if (focused != nullptr && window->isAncestorOf(focused)) {
            return resources::kUnaddressed;
        }
        return std::nullopt;
    }

    std::string shownText(WindowRef dialog, int id) const override
    {
        QWidget* control = controlOf(dialog, id);
        if (auto* label = qobject_cast<QLabel*>(control)) {
            return shown(label->text(), label->textFormat());
        }
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            return button->text().toStdString();
        }
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            return edit->text().toStdString();
        }
        return {};
    }

    bool isEnabled(WindowRef dialog, int id) const override
    {
        QWidget* control = controlOf(dialog, id);
        return control != nullptr && control->isEnabled();
    }

    std::vector<std::string> listItems(WindowRef dialog, int id) const override
    {
        std::vector<std::string> items;
        if (auto* list = controlAs<QListWidget>(dialog, id)) {
            for (int i = 0; i < list->count(); ++i) {
                items.push_back(list->item(i)->text().toStdString());
            }
        }
        return items;
    }

    int selectedListItem(WindowRef dialog, int id) const override
    {
        auto* list = controlAs<QListWidget>(dialog, id);
        if (list == nullptr || list->selectedItems().isEmpty()) {
            return -1;
        }
        return list->row(list->selectedItems().front());
    }

    bool listItemVisible(WindowRef dialog, int id, int index) const override
    {
        auto* list = controlAs<QListWidget>(dialog, id);
        if (list == nullptr || list->item(index) == nullptr) {
            return false;
        }
        // The user sees the list once it has been laid out and painted.
        QApplication::processEvents();
        const QRect item = list->visualItemRect(list->item(index));
        return !item.isEmpty() && list->viewport()->rect().contains(item);
    }

private:
    test::ModalDriver modal_;
};

}  // namespace

std::unique_ptr<Driver> makeDriver() { return std::make_unique<QtDriver>(); }

}  // namespace tavlo::contract
