// What the fake backend's parts share: the log, the answers still to give
// and the records of what was shown. Internal to the fake.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fake_platform.h"

namespace tavlo::fake::detail {

struct MessageBoxAnswer {};

struct FileAnswer {
    FileDialogKind kind;
    std::optional<std::string> path;  // none: the user cancels
};

using Answer = std::variant<DialogScript, MessageBoxAnswer, FileAnswer>;

struct Recorder {
    std::vector<std::string> log;
    std::deque<Answer> answers;
    std::vector<MessageBoxRecord> boxes;
    std::vector<FileDialogRecord> files;
    std::vector<DialogState> closed;
    platform::MainWindowWidget* mainWindow = nullptr;
};

Recorder& recorder();
void write(std::string line);
// Takes the next answer, which must exist: `what` says what is waiting for it.
Answer takeAnswer(const std::string& what);

// Texts as the log shows them: UTF-8 texts as they are, program bytes with
// every byte outside printable ASCII in hexadecimal, and line breaks escaped
// in both, so that each call keeps to one line.
std::string inQuotes(std::string_view utf8);
std::string bytesInQuotes(std::string_view programBytes);
std::string nameOf(platform::WindowRef window);

}  // namespace tavlo::fake::detail
