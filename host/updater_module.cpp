/*
 * Turns the path of the updater's shared library into a function that yields its table of entry
 * points. The library is loaded, its one entry is looked up, and that entry is called with this
 * program's version; a missing entry and a refused version give the same error. The outcome is
 * stored on the first call, so a source whose first call failed keeps failing.
 */
#include "host/updater_module.h"

#include "base/version.h"

#include <dlfcn.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

namespace cambrel::host {

namespace {

Result<const updater::UpdaterFunctions*> open(const std::filesystem::path& file) {
  const auto unavailable = [&](std::string why) {
    return Error{"The updater is not available: " + std::move(why)};
  };
  if (file.empty()) return unavailable("the program's own folder is not known");
  // By its full path only, never through the library search path; everything resolved now, on the worker.
  void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* why = ::dlerror();
    return unavailable(why ? why : file.string() + " cannot be opened");
  }
  auto entry = reinterpret_cast<updater::UpdaterModuleEntry>(::dlsym(module, updater::kUpdaterModuleEntry));
  const std::string version(kProgramVersion);
  const updater::UpdaterFunctions* functions = entry ? entry(version.c_str()) : nullptr;
  if (!functions) {
    ::dlclose(module);
    return unavailable(file.string() + " is not the updater of version " + version);
  }
  // The handle is deliberately left open: the table and the functions it points to live inside the
  // module.
  return functions;
}

}  // namespace

std::filesystem::path installedUpdaterModule() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  // The empty path is what open reports as an unknown program folder.
  if (error) return {};
  return exe.parent_path().parent_path() / "lib/cambrel/cambrel-updater.so";
}

UpdaterSource updaterModule(std::filesystem::path file) {
  struct Opened {
    std::filesystem::path file;
    std::once_flag once;
    std::optional<Result<const updater::UpdaterFunctions*>> result;
  };
  // Shared because copies of the returned function must use the same flag and result, and a
  // once_flag cannot be copied.
  auto opened = std::make_shared<Opened>();
  opened->file = std::move(file);
  return [opened] {
    std::call_once(opened->once, [&] { opened->result.emplace(open(opened->file)); });
    return *opened->result;
  };
}

}  // namespace cambrel::host
