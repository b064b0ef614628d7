#include "ime_session.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

extern char** environ;

namespace tavlo::test {

namespace {

using Clock = std::chrono::steady_clock;

// Starting the engine means starting Python, which a busy CI machine can
// take seconds to do.
constexpr std::chrono::seconds kStartTimeout{30};
constexpr std::chrono::seconds kStopTimeout{5};
constexpr std::chrono::milliseconds kPollInterval{50};
constexpr int kMaxDisplayDigits = 16;

// The anthy engine is a Python program run by whichever python3 comes first
// on PATH; only Debian's own has the bindings it imports.
constexpr const char* kDebianPython = "/usr/bin/python3";
constexpr const char* kAnthyEngine = "/usr/libexec/ibus-engine-anthy";
constexpr const char* kEngineName = "anthy";

// Anthy starts in hiragana input, so the first letter typed composes; the
// default would be Latin input, which passes keys through.
constexpr const char* kSettings =
    "[org/freedesktop/ibus/engine/anthy/common]\n"
    "input-mode=0\n";

bool onPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

// Starts `argv` with this process's environment and stdin from /dev/null;
// `out` and `err`, when not negative, become its stdout and stderr. With
// `ownGroup` it leads a process group of its own, which its children join.
pid_t spawnProcess(const std::vector<std::string>& argv, int out, int err, bool ownGroup)
{
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (out >= 0) {
        posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    }
    if (err >= 0) {
        posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    short flags = POSIX_SPAWN_SETSIGMASK;
    if (ownGroup) {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    posix_spawnattr_setflags(&attributes, flags);

    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, args.front(), &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

// Waits up to `timeout` for `pid` to end; true when it did.
bool reap(pid_t pid, std::chrono::milliseconds timeout, int* status = nullptr)
{
    const auto deadline = Clock::now() + timeout;
    int ended = 0;
    while (true) {
        const pid_t done = waitpid(pid, &ended, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) {
            if (status != nullptr) {
                *status = ended;
            }
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

// Runs `argv` to its end and gives its stdout, or nothing when it failed.
bool runToEnd(const std::vector<std::string>& argv, int err, std::string& output)
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return false;
    }
    const pid_t pid = spawnProcess(argv, pipeEnds[1], err, false);
    close(pipeEnds[1]);
    output.clear();
    if (pid > 0) {
        char buffer[256];
        for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                break;
            }
            output.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(pipeEnds[0]);
    int status = 0;
    return pid > 0 && reap(pid, kStartTimeout, &status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Reads the display number Xvfb writes once it accepts connections.
bool readDisplayNumber(int fd, std::string& number)
{
    const auto deadline = Clock::now() + kStartTimeout;
    while (number.size() < kMaxDisplayDigits) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd ready{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        char c = 0;
        if (read(fd, &c, 1) != 1) {
            return false;
        }
        if (c == '\n') {
            return !number.empty();
        }
        number += c;
    }
    return false;
}

bool waitUntil(const std::function<bool()>& done)
{
    const auto deadline = Clock::now() + kStartTimeout;
    while (!done()) {
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

}  // namespace

std::vector<std::string> ImeSession::missingPrograms()
{
    std::vector<std::string> missing;
    for (const char* program : {"Xvfb", "ibus-daemon", "ibus", "xdotool"}) {
        if (!onPath(program)) {
            missing.emplace_back(program);
        }
    }
    for (const char* file : {kDebianPython, kAnthyEngine}) {
        if (access(file, X_OK) != 0) {
            missing.emplace_back(file);
        }
    }
    return missing;
}

std::unique_ptr<ImeSession> ImeSession::start(std::string& error)
{
    std::unique_ptr<ImeSession> session(new ImeSession);
    std::string pattern = (std::filesystem::temp_directory_path() / "tavlo-ime-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        error = "cannot make a temporary home";
        return nullptr;
    }
    session->home_ = pattern;
    const std::filesystem::path home(pattern);
    std::error_code ignored;
    std::filesystem::create_directories(home / ".config/glib-2.0/settings", ignored);
    std::filesystem::create_directories(home / ".cache", ignored);
    std::filesystem::create_directories(home / ".local/share", ignored);
    std::filesystem::create_directories(home / "runtime", ignored);
    chmod((home / "runtime").c_str(), S_IRWXU);
    std::ofstream(home / ".config/glib-2.0/settings/keyfile") << kSettings;

    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    setenv("GSETTINGS_BACKEND", "keyfile", 1);
    const char* path = std::getenv("PATH");
    setenv("PATH", (std::string("/usr/bin:/bin:") + (path != nullptr ? path : "")).c_str(), 1);
    setenv("IBUS_ADDRESS", ("unix:path=" + (home / "ibus.socket").string()).c_str(), 1);
    // Nothing of the session may reach a desktop's own bus or input method.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("XMODIFIERS");
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("QT_IM_MODULE", "ibus", 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);

    const int logFd =
        open((home / "session.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, S_IRUSR | S_IWUSR);
    int displayPipe[2];
    if (logFd < 0 || pipe2(displayPipe, O_CLOEXEC) != 0) {
        error = "cannot open the session's log";
        return nullptr;
    }
    session->display_ = spawnProcess(
        {"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"}, displayPipe[1],
        logFd, false);
    close(displayPipe[1]);
    std::string display;
    const bool displayUp = session->display_ > 0 && readDisplayNumber(displayPipe[0], display);
    close(displayPipe[0]);
    if (!displayUp) {
        close(logFd);
        error = "Xvfb did not start:\n" + session->log();
        return nullptr;
    }
    setenv("DISPLAY", (":" + display).c_str(), 1);

    // Only the daemon and the engine: no panel, no settings service and no
    // emoji picker, which would need a desktop.
    const std::string address = std::getenv("IBUS_ADDRESS");
    session->daemon_ = spawnProcess({"ibus-daemon", "--replace", "--config=disable", "--panel=disable",
                                     "--emoji-extension=disable", "--address=" + address},
                                    logFd, logFd, true);
    // Choosing the engine answers failure until the daemon is up and while
    // the engine is still starting, so it is asked again until the daemon
    // names it as its engine.
    std::string engine;
    const bool engineUp = session->daemon_ > 0 && waitUntil([&] {
        if (runToEnd({"ibus", "engine"}, logFd, engine) && engine == std::string(kEngineName) + "\n") {
            return true;
        }
        runToEnd({"ibus", "engine", kEngineName}, logFd, engine);
        return false;
    });
    close(logFd);
    if (!engineUp) {
        error = "ibus-daemon did not start with the anthy engine:\n" + session->log();
        return nullptr;
    }
    return session;
}

ImeSession::~ImeSession()
{
    // The daemon leads a process group that its engine belongs to.
    if (daemon_ > 0) {
        kill(-daemon_, SIGTERM);
        if (!reap(daemon_, kStopTimeout)) {
            kill(-daemon_, SIGKILL);
            reap(daemon_, kStopTimeout);
        }
    }
    if (display_ > 0) {
        kill(display_, SIGTERM);
        if (!reap(display_, kStopTimeout)) {
            kill(display_, SIGKILL);
            reap(display_, kStopTimeout);
        }
    }
    if (!home_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }
}

pid_t ImeSession::spawn(const std::vector<std::string>& argv) const
{
    return spawnProcess(argv, -1, -1, false);
}

std::string ImeSession::log() const
{
    std::ifstream file(std::filesystem::path(home_) / "session.log");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace tavlo::test
