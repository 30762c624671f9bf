/*
 * Finds a module relative to the running executable, loads it and looks up its entry symbol.
 */
#include "host/program_module.h"

#include <dlfcn.h>

#include <string>
#include <system_error>

namespace cambrel::host {

std::filesystem::path programModuleFile(std::string_view name) {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  // Two steps up, from file to folder to prefix: /usr/bin/x leads to /usr/lib/cambrel/name.
  return exe.parent_path().parent_path() / "lib/cambrel" / name;
}

Result<ProgramModule> openProgramModule(const std::filesystem::path& file, const char* entry, Binding binding) {
  if (file.empty()) return Error{"the program's own folder is not known"};
  void* handle = ::dlopen(file.c_str(), (binding == Binding::Now ? RTLD_NOW : RTLD_LAZY) | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    return Error{why ? std::string(why) : file.string() + " cannot be opened"};
  }
  // A missing entry symbol is not an Error: the result then carries a null pointer, which callers
  // must check, and a handle still to be closed.
  return ProgramModule{handle, ::dlsym(handle, entry)};
}

void closeProgramModule(const ProgramModule& module) {
  if (module.handle) ::dlclose(module.handle);
}

}  // namespace cambrel::host
