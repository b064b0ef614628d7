// What the tests on a real X display share: the user's own input, sent
// through the X server as a keyboard and a mouse would send it, and waiting
// for the desktop to answer.
#pragma once

#include <QPoint>
#include <QString>
#include <functional>

namespace tavlo::test {

// Presses and releases keys by their X names ("alt", "Right", "ctrl+s"),
// one after another.
void pressKeys(const QString& keys);
// Types text as key strokes.
void typeText(const QString& text);
// Moves the pointer to a point on the screen and clicks a button there.
void clickAt(QPoint global, int button = 1);
// Lets the toolkit work until the condition holds or `timeoutMs` passes.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 15000);

}  // namespace tavlo::test
