// The one entry of cambrel-window.so, the module that holds the window (GTK, WebKitGTK and the
// embedded interface). The terminal's commands never open it, so they start without the toolkit.
#pragma once

namespace cambrel::host::window {

// The window's own words (those after the program's name, possibly none); returns the exit status.
using WindowRun = int (*)(int argc, char** argv);

// The run function, or null when the module is not of `hostVersion`.
using WindowModuleEntry = WindowRun (*)(const char* hostVersion);
inline constexpr const char* kWindowModuleEntry = "cambrelWindowRun";

}  // namespace cambrel::host::window
