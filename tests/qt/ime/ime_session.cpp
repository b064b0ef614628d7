#include "ime_session.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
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
#include <string_view>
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
constexpr std::size_t kReadChunk = 256;

// The anthy engine is a Python program run by whichever python3 comes first
// on PATH; only Debian's own has the bindings it imports.
constexpr const char* kDebianPython = "/usr/bin/python3";
constexpr const char* kAnthyEngine = "/usr/libexec/ibus-engine-anthy";
constexpr const char* kAnthyComponent = "/usr/share/ibus/component/anthy.xml";
constexpr const char* kAnthyName = "anthy";
// Anthy's conversion library finds its learning record in ~/.anthy of the
// user's passwd entry, whatever HOME says. Shared by every run on the
// machine, it carried what one run (or a person typing) had taught it into
// the next: a learned candidate order changes what the space key converts
// to. The wrapper answers the engine's passwd look-ups from a file of the
// session's own, which names the session's home.
constexpr const char* kNssWrapper = TAVLO_NSS_WRAPPER;
constexpr const char* kMozcServer = "/usr/lib/mozc/mozc_server";

// Anthy starts in hiragana input, so the first letter typed composes; the
// default would be Latin input, which passes keys through.
constexpr const char* kIbusSettings =
    "[org/freedesktop/ibus/engine/anthy/common]\n"
    "input-mode=0\n";

// One group: the US keyboard while fcitx5 is off, mozc once Ctrl+Space, its
// default trigger, switches it on.
constexpr const char* kFcitx5Profile =
    "[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=mozc\n\n"
    "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
    "[Groups/0/Items/1]\nName=mozc\nLayout=\n\n"
    "[GroupOrder]\n0=Default\n";

// The rules of Debian's own session bus, and every user let in: fcitx5 may
// run as another user than the application it serves.
constexpr const char* kBusConfig =
    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
    "<busconfig>\n"
    "  <type>session</type>\n"
    "  <listen>unix:path=@SOCKET@</listen>\n"
    "  <auth>EXTERNAL</auth>\n"
    "  <policy context=\"default\">\n"
    "    <allow user=\"*\"/>\n"
    "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
    "    <allow eavesdrop=\"true\"/>\n"
    "    <allow own=\"*\"/>\n"
    "  </policy>\n"
    "</busconfig>\n";

// The addons fcitx5 would load that serve desktops and protocols the
// session has none of.
constexpr const char* kFcitx5Disabled =
    "--disable=wayland,waylandim,xim,ibusfrontend,fcitx4frontend,kimpanel,notificationitem,notifications,clipboard";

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

// Runs `argv` to its end with its stdout in `output`; true when it
// succeeded.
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
        char buffer[kReadChunk];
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

std::vector<std::string> ImeSession::missingPrograms(InputMethod method)
{
    std::vector<std::string> programs = {"Xvfb", "xdotool"};
    std::vector<std::string> files;
    std::vector<std::string> readable;
    if (method == InputMethod::IbusAnthy) {
        programs.insert(programs.end(), {"ibus-daemon", "ibus", "env"});
        files = {kDebianPython, kAnthyEngine};
        readable = {kAnthyComponent, kNssWrapper};
    } else if (method == InputMethod::Fcitx5Mozc) {
        programs.insert(programs.end(), {"fcitx5", "fcitx5-remote", "dbus-daemon"});
        if (getuid() == 0) {
            programs.emplace_back("setpriv");
        }
        files = {kMozcServer};
    }
    std::vector<std::string> missing;
    for (const std::string& program : programs) {
        if (!onPath(program)) {
            missing.push_back(program);
        }
    }
    for (const std::string& file : files) {
        if (access(file.c_str(), X_OK) != 0) {
            missing.push_back(file);
        }
    }
    for (const std::string& file : readable) {
        if (access(file.c_str(), R_OK) != 0) {
            missing.push_back(file);
        }
    }
    return missing;
}

std::unique_ptr<ImeSession> ImeSession::start(InputMethod method, std::string& error)
{
    std::unique_ptr<ImeSession> session(new ImeSession(method));
    std::string pattern = (std::filesystem::temp_directory_path() / "tavlo-ime-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        error = "cannot make a temporary folder";
        return nullptr;
    }
    session->root_ = pattern;
    const std::filesystem::path root(pattern);
    const std::filesystem::path home = root / "home";
    // Another user may have to find its home and the bus in here.
    chmod(root.c_str(), S_IRWXU | S_IRGRP | S_IXGRP | S_IROTH | S_IXOTH);
    std::error_code ignored;
    for (const char* folder : {".config", ".cache", ".local/share"}) {
        std::filesystem::create_directories(home / folder, ignored);
    }
    std::filesystem::create_directories(root / "runtime", ignored);
    chmod((root / "runtime").c_str(), S_IRWXU);

    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
    const char* path = std::getenv("PATH");
    setenv("PATH", (std::string("/usr/bin:/bin:") + (path != nullptr ? path : "")).c_str(), 1);
    // Nothing of the session may reach a desktop's own bus or input method.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("XMODIFIERS");
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);

    const int log = open((root / "session.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (log < 0) {
        error = "cannot open the session's log";
        return nullptr;
    }
    const bool started = session->startDisplay(log, error) &&
                         (method == InputMethod::IbusAnthy    ? session->startIbus(log, error)
                          : method == InputMethod::Fcitx5Mozc ? session->startFcitx5(log, error)
                                                              : true);
    close(log);
    if (!started) {
        error += ":\n" + session->log();
        return nullptr;
    }
    return session;
}

bool ImeSession::startDisplay(int log, std::string& error)
{
    int displayPipe[2];
    if (pipe2(displayPipe, O_CLOEXEC) != 0) {
        error = "no pipe for Xvfb";
        return false;
    }
    display_ = spawnProcess({"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"},
                            displayPipe[1], log, false);
    close(displayPipe[1]);
    std::string display;
    const bool up = display_ > 0 && readDisplayNumber(displayPipe[0], display);
    close(displayPipe[0]);
    if (!up) {
        error = "Xvfb did not start";
        return false;
    }
    setenv("DISPLAY", (":" + display).c_str(), 1);
    return true;
}

namespace {

// The passwd and group files the wrapper answers from: this process's user
// and group, with the session's home.
void writeUserFiles(const std::filesystem::path& home, const std::filesystem::path& passwdFile,
                    const std::filesystem::path& groupFile)
{
    const passwd* user = getpwuid(getuid());
    const group* userGroup = getgrgid(getgid());
    const std::string name = user != nullptr ? user->pw_name : "tavlo";
    const std::string shell = user != nullptr ? user->pw_shell : "/bin/sh";
    std::ofstream(passwdFile) << name << ":x:" << getuid() << ':' << getgid() << "::" << home.string() << ':' << shell
                              << '\n';
    std::ofstream(groupFile) << (userGroup != nullptr ? userGroup->gr_name : "tavlo") << ":x:" << getgid() << ":\n";
}

}  // namespace

bool ImeSession::startIbus(int log, std::string& error)
{
    const std::filesystem::path root(root_);
    const std::filesystem::path home = root / "home";
    std::error_code ignored;
    std::filesystem::create_directories(home / ".config/glib-2.0/settings", ignored);
    std::ofstream(home / ".config/glib-2.0/settings/keyfile") << kIbusSettings;
    setenv("GSETTINGS_BACKEND", "keyfile", 1);
    const std::string address = "unix:path=" + (root / "ibus.socket").string();
    setenv("IBUS_ADDRESS", address.c_str(), 1);
    setenv("QT_IM_MODULE", "ibus", 1);

    // The daemon knows only the anthy engine, from a component folder of
    // the session's own, and reads no registry cache: whatever other input
    // methods and caches the machine has, the same engine starts. It and
    // the engine run in a UTF-8 locale, without which anthy offers fewer
    // candidates, and see the session's home as the user's.
    std::filesystem::create_directories(root / "components", ignored);
    std::filesystem::copy_file(kAnthyComponent, root / "components/anthy.xml", ignored);
    writeUserFiles(home, root / "passwd", root / "group");
    daemon_ = spawnProcess({"env", std::string("LD_PRELOAD=") + kNssWrapper,
                            "NSS_WRAPPER_PASSWD=" + (root / "passwd").string(),
                            "NSS_WRAPPER_GROUP=" + (root / "group").string(),
                            "IBUS_COMPONENT_PATH=" + (root / "components").string(), "LC_ALL=C.UTF-8",
                            // Only the daemon and the engine: no panel, no
                            // settings service and no emoji picker, which
                            // would need a desktop.
                            "ibus-daemon", "--replace", "--cache=none", "--config=disable", "--panel=disable",
                            "--emoji-extension=disable", "--address=" + address},
                           log, log, true);
    // Choosing the engine answers failure until the daemon is up and while
    // the engine is still starting, so it is asked again until the daemon
    // names it as its engine: then the engine runs and has made its
    // conversion context.
    std::string engine;
    const bool up = daemon_ > 0 && waitUntil([&] {
        if (runToEnd({"ibus", "engine"}, log, engine) && engine == std::string(kAnthyName) + "\n") {
            return true;
        }
        runToEnd({"ibus", "engine", kAnthyName}, log, engine);
        return false;
    });
    if (!up) {
        error = "ibus-daemon did not start with the anthy engine within " + std::to_string(kStartTimeout.count()) +
                " s";
    }
    return up;
}

bool ImeSession::startFcitx5(int log, std::string& error)
{
    const std::filesystem::path root(root_);
    const std::filesystem::path home = root / "home";
    std::error_code ignored;
    std::filesystem::create_directories(home / ".config/fcitx5", ignored);
    std::ofstream(home / ".config/fcitx5/profile") << kFcitx5Profile;
    // A runtime folder of its own, as it may be another user's.
    std::filesystem::create_directories(home / "runtime", ignored);
    chmod((home / "runtime").c_str(), S_IRWXU);

    std::string config = kBusConfig;
    const std::string socket = (root / "bus.socket").string();
    config.replace(config.find("@SOCKET@"), std::string_view("@SOCKET@").size(), socket);
    std::ofstream(root / "bus.conf") << config;
    bus_ = spawnProcess({"dbus-daemon", "--nofork", "--config-file=" + (root / "bus.conf").string()}, log, log, false);
    const std::string address = "unix:path=" + socket;
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    setenv("QT_IM_MODULE", "fcitx", 1);
    if (bus_ <= 0 || !waitUntil([&] { return std::filesystem::exists(socket); })) {
        error = "dbus-daemon did not start";
        return false;
    }

    std::vector<std::string> argv;
    if (getuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (nobody == nullptr) {
            error = "there is no user nobody to run mozc as";
            return false;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home, ignored)) {
            lchown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid);
        }
        lchown(home.c_str(), nobody->pw_uid, nobody->pw_gid);
        argv = {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid), "--regid=" + std::to_string(nobody->pw_gid),
                "--clear-groups"};
    }
    argv.insert(argv.end(), {"env", "XDG_RUNTIME_DIR=" + (home / "runtime").string(), "fcitx5", kFcitx5Disabled});
    daemon_ = spawnProcess(argv, log, log, true);
    std::string state;
    const bool up = daemon_ > 0 && waitUntil([&] { return runToEnd({"fcitx5-remote"}, log, state); });
    if (!up) {
        error = "fcitx5 did not start";
    }
    return up;
}

bool ImeSession::composing() const
{
    if (method_ == InputMethod::IbusAnthy) {
        return true;
    }
    // fcitx5-remote answers 2 while an input method is on.
    std::string state;
    return runToEnd({"fcitx5-remote"}, -1, state) && state == "2\n";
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
    if (bus_ > 0) {
        kill(bus_, SIGTERM);
        if (!reap(bus_, kStopTimeout)) {
            kill(bus_, SIGKILL);
            reap(bus_, kStopTimeout);
        }
    }
    if (display_ > 0) {
        kill(display_, SIGTERM);
        if (!reap(display_, kStopTimeout)) {
            kill(display_, SIGKILL);
            reap(display_, kStopTimeout);
        }
    }
    if (!root_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
}

pid_t ImeSession::spawn(const std::vector<std::string>& argv) const
{
    return spawnProcess(argv, -1, -1, false);
}

std::string ImeSession::home() const { return (std::filesystem::path(root_) / "home").string(); }

std::string ImeSession::log() const
{
    std::ifstream file(std::filesystem::path(root_) / "session.log");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace tavlo::test

// libdbus, which Qt talks to the session's buses through (ibus, and the
// desktop's services that Qt on X looks for), keeps an allocation of its own
// until the process ends: no leak of the code under test. Every executable
// that runs a session links this file.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
