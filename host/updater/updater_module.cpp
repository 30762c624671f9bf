// The body of cambrel-updater.so: the linked updater behind the one entry the host looks up.
#include "base/version.h"
#include "host/updater/updater_functions.h"

#include <string_view>
#include <type_traits>

extern "C" __attribute__((visibility("default"))) const cambrel::updater::UpdaterFunctions* cambrelUpdaterFunctions(
    const char* hostVersion) {
  if (hostVersion == nullptr || std::string_view(hostVersion) != cambrel::kProgramVersion) return nullptr;
  return &cambrel::updater::linkedUpdater();
}

static_assert(std::is_same_v<decltype(&cambrelUpdaterFunctions), cambrel::updater::UpdaterModuleEntry>);
