#include "host/window/open_window.h"

#include "base/version.h"
#include "host/program_module.h"
#include "host/window/window_entry.h"

#include <cstdio>
#include <string>

namespace cambrel::host::window {

namespace {

constexpr int kFatalExitStatus = 101;

int fail(const std::string& why) {
  std::fprintf(stderr, "cambrel: the window is not available: %s\n", why.c_str());
  return kFatalExitStatus;
}

}  // namespace

std::filesystem::path installedWindowModule() { return programModuleFile("cambrel-window.so"); }

int openWindow(const std::filesystem::path& module, int argc, char** argv) {
  // Lazy binding, as the toolkit's libraries were bound when the program linked them itself, so the
  // window starts as fast.
  Result<ProgramModule> opened = openProgramModule(module, kWindowModuleEntry, Binding::Lazy);
  if (!opened) return fail(opened.error().message);
  auto entry = reinterpret_cast<WindowModuleEntry>(opened->entry);
  const std::string version(kProgramVersion);
  const WindowRun run = entry ? entry(version.c_str()) : nullptr;
  if (!run) return fail(module.string() + " is not the window of version " + version);
  return run(argc, argv);
}

}  // namespace cambrel::host::window
