// The body of cambrel-window.so: the host and its embedded interface behind the one entry the
// program looks up.
#include "base/version.h"
#include "host/embedded_assets.h"
#include "host/run_host.h"
#include "host/window/window_entry.h"
#include "host/window/window_words.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

// Separate from the 101 that openWindow returns when the module itself cannot be used.
constexpr int kUsageStatus = 2;

int run(int argc, char** argv) {
  namespace host = cambrel::host;
  host::HostOptions options;
  std::string message;
  if (!host::readWindowWords(std::vector<std::string>(argv, argv + argc), options, message)) {
    std::fprintf(stderr, "cambrel: %s\n", message.c_str());
    return kUsageStatus;
  }
  return host::runHost(host::embeddedAssets(), options);
}

}  // namespace

// C linkage keeps the symbol unmangled, so that looking up the text in kWindowModuleEntry finds
// it; renaming one means renaming the other.
extern "C" __attribute__((visibility("default"))) cambrel::host::window::WindowRun cambrelWindowRun(
    const char* hostVersion) {
  // Null is tested first because a string_view cannot be built from it.
  if (hostVersion == nullptr || std::string_view(hostVersion) != cambrel::kProgramVersion) return nullptr;
  return &run;
}

// The program casts the looked-up symbol to this type unchecked, so a changed signature has to
// fail here.
static_assert(std::is_same_v<decltype(&cambrelWindowRun), cambrel::host::window::WindowModuleEntry>);
