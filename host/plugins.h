// The plug-ins the host registers (link opener, process control; the updater in updater_plugin.h) and the
// shell's own commands the page uses (resources, clipboard, window). Each installs its handlers into the router;
// each may bring a script that runs in the page before the page's own scripts.
#pragma once

#include "host/command_router.h"
#include "host/platform.h"
#include "host/resource_table.h"
#include "host/workers.h"
#include "host/updater/updater_settings.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace cambrel::host {

struct PluginServices {
  Platform& platform;
  ResourceTable& resources;
  const updater::UpdaterSettings& updater;
  // Long work runs here, never on a thread of its own: the shell stops and joins it on close.
  Workers& workers;
};

struct Plugin {
  std::string name;
  std::string initScript;
  std::function<void(CommandRouter&, PluginServices&)> install;
};

// The addresses the opener may hand to the desktop; "*" matches any rest of the text.
inline constexpr std::array<std::string_view, 4> kOpenerScope = {"mailto:*", "tel:*", "http://*", "https://*"};
bool inOpenerScope(std::string_view url);

// The reply to a command argument of the wrong form, in the shell's wording.
CommandReply invalidArgument(std::string_view command, std::string_view name, std::string_view want);
// The resource id a command names in args[name]: a non-negative integer, or none.
std::optional<std::uint64_t> resourceIdArgument(const nlohmann::json& args, std::string_view name);

// "plugin:opener|open_url" with { url, with }.
CommandReply openUrl(const nlohmann::json& args, Platform& platform);

// "plugin:clipboard|write_text" with { text }: the page's only way to the clipboard, and it only writes,
// so page script never sees what another program copied.
inline constexpr std::size_t kMaxClipboardText = 64 * 1024;
CommandReply writeClipboardText(const nlohmann::json& args, Platform& platform);

// The opener, with its click handler for page links.
Plugin openerPlugin();
// Process control: restart only.
Plugin processPlugin();
// "plugin:resources|close", "plugin:clipboard|write_text", "plugin:window|start_dragging" and
// "plugin:window|internal_toggle_maximize".
void installShellCommands(CommandRouter& router, PluginServices& services);

}  // namespace cambrel::host
