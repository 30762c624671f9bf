// The host's plug-ins, the one list: start-up, the shell core's tests and the command fuzzer all
// install it, so every command the page may call is reached by all three.
#pragma once

#include "host/plugins.h"
#include "host/updater_module.h"

#include <vector>

namespace cambrel::host {

// In the order they are registered: opener, process control, updater, record copy.
std::vector<Plugin> hostPlugins(UpdaterSource updater = updaterModule(installedUpdaterModule()));

}  // namespace cambrel::host
