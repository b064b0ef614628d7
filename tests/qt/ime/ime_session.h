// A private X display with a real Japanese input method on it: Xvfb, and
// either the ibus daemon with its anthy engine or fcitx5 with mozc (or the
// display alone, with xdotool to press keys and move the pointer).
// Everything the daemons write goes to a temporary home, anthy's learning
// record included, and the display, the buses and their sockets are this
// session's own, so that several sessions can run side by side and none
// learns from another.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavlo::test {

enum class InputMethod : std::uint8_t {
    // ibus with anthy, composing hiragana from the first key.
    IbusAnthy,
    // fcitx5 with mozc, which Ctrl+Space switches on for the window with
    // the focus. Mozc's server refuses to run as root, so a session started
    // by root runs fcitx5 as the user nobody.
    Fcitx5Mozc,
    // No input method: the display alone, for tests that move the pointer.
    None,
};

class ImeSession {
public:
    // The programs a session runs that are not on this machine, by name;
    // empty when everything is there.
    static std::vector<std::string> missingPrograms(InputMethod method);

    // Starts the display and the input method and points this process at
    // them (DISPLAY, QT_QPA_PLATFORM, QT_IM_MODULE and the input method's
    // bus), so it must come before the application object. On failure the
    // answer is empty and `error` says what went wrong.
    static std::unique_ptr<ImeSession> start(InputMethod method, std::string& error);

    // Stops the input method, its bus and the display, and removes the home.
    ~ImeSession();
    ImeSession(const ImeSession&) = delete;
    ImeSession& operator=(const ImeSession&) = delete;

    // Starts a program with the session's environment; it runs on its own.
    pid_t spawn(const std::vector<std::string>& argv) const;
    // Whether the input method composes for the window with the focus.
    bool composing() const;
    // What the display and the input method have said so far.
    std::string log() const;
    // The home the input method sees as the user's, where it keeps what it
    // learns.
    std::string home() const;

private:
    explicit ImeSession(InputMethod method) : method_(method) {}

    bool startDisplay(int log, std::string& error);
    bool startIbus(int log, std::string& error);
    bool startFcitx5(int log, std::string& error);

    InputMethod method_;
    std::string root_;
    pid_t display_ = -1;
    pid_t bus_ = -1;
    pid_t daemon_ = -1;
};

}  // namespace tavlo::test
