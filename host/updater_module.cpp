/*
 * Opens the updater's module at most once and gives that one result to whoever asks. updaterModule
 * only stores the path; the first call of the function it returns runs open, which asks the
 * module's entry for a table matching this program's version. A failure is kept like a success and
 * not retried.
 */
#include "host/updater_module.h"

#include "base/version.h"
#include "host/program_module.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace cambrel::host {

namespace {

Result<const updater::UpdaterFunctions*> open(const std::filesystem::path& file) {
  const auto unavailable = [&](std::string why) {
    return Error{"The updater is not available: " + std::move(why)};
  };
  // Everything resolved now, on the worker.
  Result<ProgramModule> module = openProgramModule(file, updater::kUpdaterModuleEntry, Binding::Now);
  if (!module) return unavailable(module.error().message);
  auto entry = reinterpret_cast<updater::UpdaterModuleEntry>(module->entry);
  const std::string version(kProgramVersion);
  const updater::UpdaterFunctions* functions = entry ? entry(version.c_str()) : nullptr;
  if (!functions) {
    // Closed only on this path: on success the returned table points into the module.
    closeProgramModule(*module);
    return unavailable(file.string() + " is not the updater of version " + version);
  }
  return functions;
}

}  // namespace

std::filesystem::path installedUpdaterModule() { return programModuleFile("cambrel-updater.so"); }

UpdaterSource updaterModule(std::filesystem::path file) {
  struct Opened {
    std::filesystem::path file;
    std::once_flag once;
    std::optional<Result<const updater::UpdaterFunctions*>> result;
  };
  // std::function needs a copyable target and a once_flag cannot be copied, so copies share one
  // state.
  auto opened = std::make_shared<Opened>();
  opened->file = std::move(file);
  return [opened] {
    std::call_once(opened->once, [&] { opened->result.emplace(open(opened->file)); });
    return *opened->result;
  };
}

}  // namespace cambrel::host
