// What the Win32 backend's application, entry and main window share for the
// life of the process: the main window's class, how the program was asked
// to show its window, the projector view's zoom, and whether the message
// loop runs.
#pragma once

#include <windows.h>

#include <string>

namespace tavlo::platform::win32 {

// Registers the main window's class under `name`, once per process; true
// when the class exists afterwards.
bool registerMainWindowClass(const std::wstring& name);
// The class registered last, or empty when none was.
const std::wstring& mainWindowClass();

// The show command the program was started with (wWinMain's), used the first
// time the main window is shown.
void setStartupShowCommand(int command);
int startupShowCommand();

// The projector view's zoom, in percent, that the main window's editor and
// every dialog built from now on show their text at; the main window's
// setZoom sets it.
void setZoomPercent(int percent);
int zoomPercent();

// Main windows that exist now; Application::run ends when the last one goes.
int liveMainWindows();
void mainWindowCreated();
void mainWindowDestroyed();
// True while Application::run runs the loop, which the quit message ends.
bool messageLoopRunning();

}  // namespace tavlo::platform::win32
