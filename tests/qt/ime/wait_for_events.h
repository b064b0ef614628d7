// Waiting for a condition while the application handles its events, for the
// tests on an X display of their own: each wait ends as soon as the
// condition holds, so that only a fault comes near the time it allows.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <chrono>
#include <functional>
#include <thread>

namespace tavlo::test {

inline bool waitForEvents(const std::function<bool()>& done, int timeoutMs)
{
    constexpr std::chrono::milliseconds kPollInterval{5};
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QApplication::processEvents();
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

}  // namespace tavlo::test
