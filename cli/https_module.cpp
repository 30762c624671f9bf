/*
 * Loads the network module on the first request and passes each URL to its C functions, turning
 * the buffer and status they give back into a text or an error.
 */
#include "cli/https_module.h"

#include "base/version.h"

#include <dlfcn.h>

#include <filesystem>
#include <memory>

namespace cambrel::cli {
namespace {

// A day's table is a few kilobytes; nothing the terminal asks for is near this.
constexpr unsigned long kMaxBytes = 4 * 1024 * 1024;
constexpr long kTimeoutMs = 15000;

Result<const HttpsModule*> openModule() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return Error{"the program's own folder is not known"};
  // For /opt/cambrel/bin/cambrel this is /opt/cambrel/lib/cambrel/cambrel-net.so.
  const std::filesystem::path file = exe.parent_path().parent_path() / "lib/cambrel/cambrel-net.so";
  // By its full path only, never through the library search path.
  void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return Error{file.string() + " cannot be opened"};
  auto entry = reinterpret_cast<HttpsModuleEntry>(::dlsym(module, kHttpsModuleEntry));
  const HttpsModule* functions = entry ? entry(std::string(kProgramVersion).c_str()) : nullptr;
  if (!functions) {
    ::dlclose(module);
    return Error{file.string() + " is not the network module of this version"};
  }
  // The handle is left open on success, since the functions returned here live in the module.
  return functions;
}

}  // namespace

HttpsGetter moduleGetter(std::optional<std::string> caBundle) {
  // Shared by the getter's copies, so openModule runs once and its outcome, a failure included,
  // answers later calls.
  auto opened = std::make_shared<std::optional<Result<const HttpsModule*>>>();
  return [opened, caBundle = std::move(caBundle)](const std::string& url) -> Result<std::string> {
    if (!*opened) opened->emplace(openModule());
    if (!**opened) return (**opened).error();
    const HttpsModule* module = ***opened;
    char* body = nullptr;
    unsigned long length = 0;
    const int status = module->get(url.c_str(), caBundle ? caBundle->c_str() : nullptr, kMaxBytes, kTimeoutMs, &body, &length);
    // Copied by length before the module frees the buffer; a null body gives an empty text.
    std::string text(body ? body : "", body ? length : 0);
    module->release(body);
    if (status != 0) return Error{text};
    return text;
  };
}

}  // namespace cambrel::cli
