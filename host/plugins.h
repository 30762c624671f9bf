// What a plug-in is, the link opener and process control (the updater's in updater_plugin.h, the
// record copy's in record_commands.h; host_plugins.h lists them all), and the shell's own commands the
// page uses (resources, clipboard, window). Each installs its handlers into the router; each may bring
// a script that runs in the page before the page's own scripts.
#pragma once

#include "host/command_router.h"
#include "host/platform.h"
#include "host/resource_table.h"
#include "host/workers.h"
#include "host/updater/updater_settings.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace cambrel::host {

class RecordCopyKeeper;

struct PluginServices {
  Platform& platform;
  ResourceTable& resources;
  const updater::UpdaterSettings& updater;
  // Long work runs here, never on a thread of its own: the shell stops and joins it on close.
  Workers& workers;
  // The host's copy of the saved record, in the data folder the shell runs with.
  RecordCopyKeeper& record;
};

struct Plugin {
  std::string name;
  std::string initScript;
  std::function<void(CommandRouter&, PluginServices&)> install;
};

// The reply to a command argument of the wrong form, in the shell's wording.
CommandReply invalidArgument(std::string_view command, std::string_view name, std::string_view want);
// The resource id a command names in args[name]: a non-negative integer, or none.
std::optional<std::uint64_t> resourceIdArgument(const nlohmann::json& args, std::string_view name);

// At most one address a second goes to the desktop, so that a page gone wrong cannot open twenty
// browser tabs; the bridge also refuses to ask without a click or key press in the page.
class OpenerPace {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kGap = std::chrono::seconds(1);
  // Whether an address may be opened at `now`; one admitted starts the next gap.
  bool admit(Clock::time_point now);

 private:
  std::optional<Clock::time_point> last_;
};

// "plugin:opener|open_url" with { url, with }: an address refused by the rules or the pace is never
// handed on, and a refused one does not count against the pace.
CommandReply openUrl(const nlohmann::json& args, Platform& platform, OpenerPace& pace,
                     OpenerPace::Clock::time_point now = OpenerPace::Clock::now());

// "plugin:clipboard|write_text" with { text }: the page's only way to the clipboard, and it only writes,
// so page script never sees what another program copied. It takes an amount as the copy makes it
// ("-1234.5"), so nothing copied can carry control characters into a terminal it is pasted into.
inline constexpr std::size_t kMaxClipboardText = 64 * 1024;
bool isCopiedAmount(std::string_view text);
CommandReply writeClipboardText(const nlohmann::json& args, Platform& platform);

// The opener, with its click handler for page links.
Plugin openerPlugin();
// Process control: restart only.
Plugin processPlugin();
// "plugin:resources|close", "plugin:clipboard|write_text", "plugin:window|start_dragging" and
// "plugin:window|internal_toggle_maximize".
void installShellCommands(CommandRouter& router, PluginServices& services);

}  // namespace cambrel::host
