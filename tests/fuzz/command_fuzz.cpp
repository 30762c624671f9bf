// Feeds arbitrary command messages to the shell core, as page script could post them: mostly behind
// this launch's key, so that names, arguments and every handler are reached. Beyond "no crash, no
// undefined behaviour": every message is answered exactly once with a reply the bridge can read, and
// nothing but an https, http, mailto or tel address ever reaches the desktop's opener.
#include "host/host_plugins.h"
#include "host/permission_table.h"
#include "host/shell_core.h"
#include "host/url_to_open.h"
#include "tests/support/fake_platform.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

using namespace cambrel::host;

void check(bool ok) {
  if (!ok) std::abort();
}

constexpr std::string_view kKey = "00112233445566778899aabbccddeeff";

// The record copy's commands write here; gone when the run ends.
struct DataFolder {
  std::filesystem::path path = [] {
    std::string dir = (std::filesystem::temp_directory_path() / "command-fuzz-XXXXXX").string();
    return std::filesystem::path(::mkdtemp(dir.data()));
  }();
  ~DataFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

struct Shell {
  testing::FakePlatform platform;
  ShellCore core{builder(), context(), platform};

  static AppBuilder builder() {
    static const DataFolder data;
    return AppBuilder{InvokeKey::fromText(std::string(kKey)), hostPlugins(), data.path};
  }
  // No update key: a check answers at once, and download and install find no resources.
  static HostContext context() {
    HostContext c;
    WindowDefinition main;
    main.label = "main";
    c.windows.push_back(main);
    c.permissions = PermissionTable::forMainWindow();
    return c;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Shell* shell = new Shell();
  if (size == 0) return 0;
  // The first byte picks the document and whether the key is put in front.
  const std::uint8_t mode = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string_view document = (mode & 1) ? "cambrel://localhost/" : "cambrel://elsewhere/";
  const std::string message = (mode & 2) ? std::string(rest) : std::string(kKey) + "\n" + std::string(rest);

  int replies = 0;
  shell->core.handleCommand(document, message, "main", [&](std::string text) {
    ++replies;
    const auto reply = nlohmann::json::parse(text, nullptr, false);
    check(reply.is_object() && reply.contains("ok") && reply["ok"].is_boolean() && reply.contains("value"));
    if (!reply["ok"].get<bool>()) check(reply["value"].is_string());
  });
  // A restart "succeeds" on the fake platform without an answer, as the real one ends the process;
  // once one is under way, later ones start nothing and answer nothing either.
  check(shell->platform.restarts <= 1);
  check(replies == 1 || (replies == 0 && shell->platform.restarts == 1));
  for (const std::string& url : shell->platform.opened) check(inOpenerScope(url));
  shell->platform.opened.clear();
  return 0;
}
