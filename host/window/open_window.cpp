#include "host/window/open_window.h"

#include "base/version.h"
#include "host/window/window_entry.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <system_error>

namespace cambrel::host::window {

namespace {

constexpr int kFatalExitStatus = 101;

int fail(const std::string& why) {
  std::fprintf(stderr, "cambrel: the window is not available: %s\n", why.c_str());
  return kFatalExitStatus;
}

}  // namespace

std::filesystem::path installedWindowModule() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return exe.parent_path().parent_path() / "lib/cambrel/cambrel-window.so";
}

int openWindow(const std::filesystem::path& module, int argc, char** argv) {
  if (module.empty()) return fail("the program's own folder is not known");
  // By its full path only, never through the library search path. Lazy binding, as the toolkit's
  // libraries were bound when the program linked them itself, so the window starts as fast.
  void* handle = ::dlopen(module.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    return fail(why ? why : module.string() + " cannot be opened");
  }
  auto entry = reinterpret_cast<WindowModuleEntry>(::dlsym(handle, kWindowModuleEntry));
  const std::string version(kProgramVersion);
  const WindowRun run = entry ? entry(version.c_str()) : nullptr;
  if (!run) return fail(module.string() + " is not the window of version " + version);
  return run(argc, argv);
}

}  // namespace cambrel::host::window
