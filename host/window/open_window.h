// The program's window half, opened only when a window is wanted: `cambrel` without arguments.
#pragma once

#include <filesystem>

namespace cambrel::host::window {

// lib/cambrel/cambrel-window.so one folder above the running executable's (/usr/bin/cambrel →
// /usr/lib/cambrel/cambrel-window.so); the build tree has the same layout.
std::filesystem::path installedWindowModule();

// Opens `module` by its full path and runs the window with `argv` (the words after the program's
// name). A module that is missing or of another version is one line on standard error and status 101,
// as any other start-up failure.
int openWindow(const std::filesystem::path& module, int argc, char** argv);

}  // namespace cambrel::host::window
