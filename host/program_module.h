// The program's own modules (the window's and the updater's): files in lib/cambrel one folder above
// the running executable's, opened by their full path when first needed, each with one entry.
#pragma once

#include "base/result.h"

#include <filesystem>
#include <string_view>

namespace cambrel::host {

// lib/cambrel/<name> one folder above the running executable's (/usr/bin/cambrel →
// /usr/lib/cambrel/<name>); the build tree has the same layout. Empty when the executable's own file
// cannot be found.
std::filesystem::path programModuleFile(std::string_view name);

// When the module's own references to other libraries are resolved: all as it opens, or each as it
// is first called.
enum class Binding { Now, Lazy };

struct ProgramModule {
  void* handle = nullptr;
  void* entry = nullptr;  // null when the module has no such entry
};

// Opens `file` by its full path only, never through the library search path, and looks up `entry`.
// The error says why it could not be opened ("the program's own folder is not known" for no file).
Result<ProgramModule> openProgramModule(const std::filesystem::path& file, const char* entry, Binding binding);
// For a module that turned out not to be the one wanted.
void closeProgramModule(const ProgramModule& module);

}  // namespace cambrel::host
