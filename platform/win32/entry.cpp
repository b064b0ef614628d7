// The program's entry on Windows. The system starts a program of the GUI
// subsystem at wWinMain; the start-up itself is the same on every system
// (shell/main.cpp, whose main is compiled under the name below for this
// build), so the entry only hands it the arguments as UTF-8 and keeps the
// show command for the main window.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "startup.h"
#include "wide_text.h"

int tavloMain(int argc, char** argv);

extern "C" int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand)
{
    tavlo::platform::win32::setStartupShowCommand(showCommand);
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; wide != nullptr && i < count; ++i) {
        arguments.push_back(tavlo::platform::utf8FromWide(wide[i]));
    }
    LocalFree(wide);
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    return tavloMain(static_cast<int>(arguments.size()), argv.data());
}
