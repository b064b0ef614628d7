// Building a dialog from its template: a control for each of the template's
// controls, placed in pixels and widened where a text would not fit.
#include "template_dialog.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "base_units.h"
#include "dialog_layout.h"
#include "list_box.h"
#include "fonts.h"
#include "program_strings.h"
#include "zoom_scale.h"

namespace tavlo::platform {

namespace {

using resources::ControlKind;
using resources::ControlTemplate;

QFont templateFont(const resources::DialogTemplate& t)
{
    QFont font(fromUtf8(t.fontFace));
    font.setPointSize(zoomed(t.fontPointSize, zoomPercent()));
    return font;
}

// A push button that the arrow keys leave alone (dialog_keys.h): they
// neither move the focus on to a neighbour, as the toolkit's buttons do, nor
// press it.
class PushButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
            event->accept();
            return;
        default:
            QPushButton::keyPressEvent(event);
        }
    }
};

QWidget* createControl(const ControlTemplate& c, QWidget* parent)
{
    const QString text = fromUtf8(c.text);
    switch (c.kind) {
    case ControlKind::PushButton: {
        auto* button = new PushButton(text, parent);
        // Push buttons are ordinary buttons: Enter is the dialog's OK
        // command (dialog_keys.h), never a click on whichever button is the
        // default or has the focus.
        button->setAutoDefault(false);
        button->setDefault(false);
        return button;
    }
    case ControlKind::ListBox:
        return new ListBox(c.styles, parent);
    case ControlKind::Static: {
        auto* label = new QLabel(text, parent);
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
    const QFontMetrics metrics = label->fontMetrics();
    return std::max(metrics.horizontalAdvance(label->text()), metrics.horizontalAdvance(fromUtf8(c.widestText))) + 1;
}

}  // namespace

TemplateDialog::TemplateDialog(const resources::DialogTemplate& dialogTemplate, QWidget* owner,
                               DialogProcedure& procedure)
    : QDialog(owner), template_(dialogTemplate), procedure_(procedure)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (dialogTemplate.systemMenu) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    setWindowFlags(flags);
    setObjectName(fromUtf8(dialogTemplate.name));
    setWindowTitle(fromUtf8(dialogTemplate.caption));
    setFont(templateFont(dialogTemplate));
    buildControls();
}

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
        if (c.id != resources::kUnaddressed) {
            widget->setObjectName(QString::number(c.id));
            controls_.insert(c.id, widget);
        }
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            const int id = c.id;
            connect(button, &QPushButton::clicked, this, [this, id] { sendCommand(id); });
        }
        if (c.kind == ControlKind::GroupBox) {
            // A group box only frames the controls it surrounds; it must not
            // cover them.
            widget->lower();
        } else if (c.styles & resources::TabStop) {
            widget->setFocusPolicy(Qt::StrongFocus);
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
    const int width = widthToHold(layout, makeRoomForTexts(layout, size.width, gap));
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        const PixelRect& r = layout[i].rect;
        widgets[i]->setGeometry(r.x, r.y, r.width, r.height);
    }
    setFixedSize(width, heightToHold(layout, size.height));
}

QWidget* TemplateDialog::control(int id) const { return controls_.value(id, nullptr); }

}  // namespace tavlo::platform
