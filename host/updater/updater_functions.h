// UpdaterFunctions is the updater's surface for the host, as one table of entry points. The shipped
// program reaches it through a module it opens on its first update command (host/updater_module.h),
// so that libcurl, libzip and their own dependencies are not loaded at every start; the tests take
// the linked table.
#pragma once

#include "host/updater/install_file.h"
#include "host/updater/update_check.h"

namespace cambrel::updater {

struct UpdaterFunctions {
  decltype(&updater::checkForUpdate) check;
  decltype(&updater::downloadUpdate) download;
  decltype(&updater::prepareInstaller) prepare;
  decltype(&updater::installCommand) command;
  decltype(&updater::currentTarget) target;
};

// This library's own functions.
const UpdaterFunctions& linkedUpdater();

// The module exports one C symbol of this type and name. It hands its table only to a host of its own
// version: the table's types are those of the build it came from, and a package upgrade can replace the
// module under a program that is still running.
using UpdaterModuleEntry = const UpdaterFunctions* (*)(const char* hostVersion);
inline constexpr const char* kUpdaterModuleEntry = "cambrelUpdaterFunctions";

}  // namespace cambrel::updater
