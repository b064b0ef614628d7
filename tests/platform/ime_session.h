// A private X display with a real Japanese input method on it: Xvfb, and
// the ibus daemon with its anthy engine composing hiragana from the first
// key. Everything the daemon and the engine write goes to a temporary home,
// and the display and the daemon's socket are this session's own, so that
// several sessions can run side by side.
#pragma once

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tavlo::test {

class ImeSession {
public:
    // The programs a session runs that are not on this machine, by name;
    // empty when everything is there.
    static std::vector<std::string> missingPrograms();

    // Starts the display and the input method and points this process at
    // them (DISPLAY, QT_QPA_PLATFORM, QT_IM_MODULE and the daemon's
    // address), so it must come before the application object. On failure
    // the answer is empty and `error` says what went wrong.
    static std::unique_ptr<ImeSession> start(std::string& error);

    // Stops the daemon with its engine, then the display, and removes the
    // home.
    ~ImeSession();
    ImeSession(const ImeSession&) = delete;
    ImeSession& operator=(const ImeSession&) = delete;

    // Starts a program with the session's environment; it runs on its own.
    pid_t spawn(const std::vector<std::string>& argv) const;
    // What the daemon and the engine have said so far, for a failing test.
    std::string log() const;

private:
    ImeSession() = default;

    std::string home_;
    pid_t display_ = -1;
    pid_t daemon_ = -1;
};

}  // namespace tavlo::test
