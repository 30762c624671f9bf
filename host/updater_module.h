// The updater's module, opened on the first update command rather than at start: the program's start-up
// then loads none of what the updater needs (libcurl, libzip and their own dependencies). It opens on
// the command's worker, at most once; the module stays loaded for the life of the process.
#pragma once

#include "base/result.h"
#include "host/updater/updater_functions.h"

#include <filesystem>
#include <functional>

namespace cambrel::host {

// Where the updater's commands get its functions from.
using UpdaterSource = std::function<Result<const updater::UpdaterFunctions*>()>;

// lib/cambrel/cambrel-updater.so one folder above the running executable's (/usr/bin/cambrel →
// /usr/lib/cambrel/cambrel-updater.so); the build tree has the same layout.
std::filesystem::path installedUpdaterModule();

// Opens `file` on its first call; every later call answers as the first did.
UpdaterSource updaterModule(std::filesystem::path file);

}  // namespace cambrel::host
