// Drives modal dialogs as a user would while the code under test sits in a
// dialog's exec(): a timer watches for each expected dialog and runs its
// script once it is shown. Scripts may open further dialogs; those are
// answered by the scripts queued after them.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <vector>

namespace tavlo::test {

class ModalDriver : public QObject {
public:
    using Script = std::function<void(QWidget* dialog)>;

    // After `timeoutMs` every open dialog is closed so that the test fails
    // instead of hanging. It only bounds a failing test, so it is generous:
    // a loaded machine (the sanitizer build beside the fuzzers) is slow.
    explicit ModalDriver(int timeoutMs = 30000);
    ~ModalDriver() override;

    // Queues a script for the next modal widget that inherits `className`
    // and, when `objectName` is not empty, has that object name.
    void expect(const char* className, const QString& objectName, Script script);

    bool finished() const { return expected_.empty() && running_ == 0; }
    bool timedOut() const { return timedOut_; }

private:
    struct Expectation {
        const char* className;
        QString objectName;
        Script script;
    };

    void poll();

    std::deque<Expectation> expected_;
    QPointer<QWidget> lastAnswered_;
    // The dialogs whose scripts are running. Between a nested dialog closing
    // and the next one opening, such a dialog is the active modal widget
    // again, but it is in the middle of its script, not waiting for one.
    std::vector<QPointer<QWidget>> busy_;
    QTimer timer_;
    QElapsedTimer clock_;
    int timeoutMs_;
    int running_ = 0;
    bool timedOut_ = false;
};

// The widget of a template control, found by its id.
QWidget* controlOf(QWidget* dialog, int id);
// The text a label, button or edit box shows.
QString textOf(QWidget* dialog, int id);
// Clicks a push button of a dialog, as the mouse would.
void clickControl(QWidget* dialog, int id);

}  // namespace tavlo::test
