/*
 * Answers modal dialogs from a timer while the code under test is blocked in exec(). A tick that
 * finds the active modal widget matching the front expectation removes that expectation and runs
 * its script in an event of its own. The helpers at the end let scripts find controls by id, read
 * them and click them.
 */
#include "modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <algorithm>

namespace tavlo::test {

ModalDriver::ModalDriver(int timeoutMs) : timeoutMs_(timeoutMs)
{
    clock_.start();
    connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
    timer_.start(5);
}

ModalDriver::~ModalDriver() { timer_.stop(); }

void ModalDriver::expect(const char* className, const QString& objectName, Script script)
{
    expected_.push_back({className, objectName, std::move(script)});
}

void ModalDriver::poll()
{
    // The limit counts from construction, not per dialog.
    if (clock_.elapsed() > timeoutMs_) {
        if (!QApplication::topLevelWidgets().isEmpty()) {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) {
                    timedOut_ = true;
                    dialog->done(0);
                }
            }
        }
        return;
    }
    if (expected_.empty()) {
        return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    const Expectation& next = expected_.front();
    const bool busy = std::find(busy_.begin(), busy_.end(), modal) != busy_.end();
    // lastAnswered_ covers the gap before the script starts, when busy_ does not list the dialog
    // yet; busy_ takes over once a nested dialog has replaced lastAnswered_.
    if (modal == nullptr || !modal->isVisible() || modal == lastAnswered_ || busy || !modal->inherits(next.className) ||
        (!next.objectName.isEmpty() && modal->objectName() != next.objectName)) {
        return;
    }
    lastAnswered_ = modal;
    Script script = std::move(expected_.front().script);
    expected_.pop_front();
    // Counted here, not in the event, so finished() stays false while the script is waiting to
    // start.
    ++running_;
    // The script runs from its own timer event so that this poller stays
    // free to answer the dialogs the script itself opens.
    QTimer::singleShot(0, this, [this, script = std::move(script), dialog = QPointer<QWidget>(modal)] {
        if (dialog) {
            busy_.push_back(dialog);
            script(dialog);
            // The script may have deleted its dialog, so null entries go too.
            std::erase_if(busy_, [&dialog](const QPointer<QWidget>& one) { return one.isNull() || one == dialog; });
        }
        --running_;
    });
}

QWidget* controlOf(QWidget* dialog, int id) { return dialog->findChild<QWidget*>(QString::number(id)); }

QString textOf(QWidget* dialog, int id)
{
    QWidget* widget = controlOf(dialog, id);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return label->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return button->text();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        return edit->text();
    }
    // A missing control also ends here, as the casts pass null on.
    return {};
}

void clickControl(QWidget* dialog, int id)
{
    QWidget* widget = controlOf(dialog, id);
    if (widget != nullptr) {
        QTest::mouseClick(widget, Qt::LeftButton);
    }
}

}  // namespace tavlo::test
