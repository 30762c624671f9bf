// The body of cambrel-window.so: the host and its embedded interface behind the one entry the
// program looks up.
#include "base/version.h"
#include "host/embedded_assets.h"
#include "host/run_host.h"
#include "host/window/window_entry.h"

#include <string_view>
#include <type_traits>

namespace {

int run(int, char**) { return cambrel::host::runHost(cambrel::host::embeddedAssets()); }

}  // namespace

extern "C" __attribute__((visibility("default"))) cambrel::host::window::WindowRun cambrelWindowRun(
    const char* hostVersion) {
  if (hostVersion == nullptr || std::string_view(hostVersion) != cambrel::kProgramVersion) return nullptr;
  return &run;
}

static_assert(std::is_same_v<decltype(&cambrelWindowRun), cambrel::host::window::WindowModuleEntry>);
