/*
 * Carries everything that passes between a test and the fake windows, in one Recorder for the
 * whole process. The test queues answers at the back, and each dialog or box that runs takes one
 * from the front, so they must be queued in the order the program will ask. The windows append to
 * the log and the records, which the test reads afterwards. Call reset() between tests, or
 * leftover answers and records carry over.
 */
#include "fake_recorder.h"

#include <cstdio>
#include <utility>

namespace tavlo::fake {

namespace detail {

namespace {

std::string quote(std::string_view text, bool escapeHigh)
{
    std::string out = "\"";
    for (const char c : text) {
        // Plain char may be signed, which would make bytes from 0x80 up negative and spoil the
        // range tests below.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7f || (escapeHigh && byte >= 0x80)) {
            char hex[8];
            // A tab becomes \x09. The two bytes of "é" become \xc3\xa9 when `escapeHigh` is set
            // and otherwise stay as they are.
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

Recorder& recorder()
{
    static Recorder instance;
    return instance;
}

void write(std::string line) { recorder().log.push_back(std::move(line)); }

Answer takeAnswer(const std::string& what)
{
    auto& answers = recorder().answers;
    if (answers.empty()) {
        throw ScriptError("nothing scripted for " + what);
    }
    // The answer leaves the queue before the caller checks its type, so a mismatched one is used
    // up too.
    Answer answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

std::string inQuotes(std::string_view utf8) { return quote(utf8, false); }

std::string bytesInQuotes(std::string_view programBytes) { return quote(programBytes, true); }

std::string nameOf(platform::WindowRef window) { return window ? window.native()->name : "no owner"; }

}  // namespace detail

void reset()
{
    // The main window belongs to whoever made it and outlives a reset.
    platform::MainWindowWidget* window = detail::recorder().mainWindow;
    // This also clears the window pointer, hence the copy saved above.
    detail::recorder() = {};
    detail::recorder().mainWindow = window;
}

DialogScript& whenDialog(std::string_view name)
{
    // Adding at the end of a deque leaves references to its elements valid, so the script can
    // still be extended after more answers are queued, until it is taken or reset.
    return std::get<DialogScript>(detail::recorder().answers.emplace_back(DialogScript(name)));
}

void dismissMessageBox() { detail::recorder().answers.emplace_back(detail::MessageBoxAnswer{}); }

void chooseFile(FileDialogKind kind, std::string path)
{
    detail::recorder().answers.emplace_back(detail::FileAnswer{kind, std::move(path)});
}

void cancelFileDialog(FileDialogKind kind)
{
    detail::recorder().answers.emplace_back(detail::FileAnswer{kind, std::nullopt});
}

std::size_t unusedAnswers() { return detail::recorder().answers.size(); }

const std::vector<std::string>& log() { return detail::recorder().log; }

std::vector<std::string> logLines(std::string_view part)
{
    std::vector<std::string> lines;
    for (const std::string& line : detail::recorder().log) {
        // An empty `part` matches every line.
        if (line.find(part) != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

const std::vector<MessageBoxRecord>& messageBoxes() { return detail::recorder().boxes; }

const std::vector<FileDialogRecord>& fileDialogs() { return detail::recorder().files; }

const std::vector<DialogState>& closedDialogs() { return detail::recorder().closed; }

platform::MainWindowWidget& mainWindow()
{
    if (detail::recorder().mainWindow == nullptr) {
        throw ScriptError("no main window exists");
    }
    return *detail::recorder().mainWindow;
}

}  // namespace tavlo::fake
