/*
 * Turns the page's commands into calls on the platform and the resource table. Handlers that use
 * arguments check their JSON form first and reply with a failure before anything is handed on. The
 * opener's pace and the restart flag are created at install and shared by the copies of their
 * handler, so they carry over from call to call. Handlers refer to the platform and resources
 * themselves, not to PluginServices, so those two must outlive the router's use of the handlers.
 */
#include "host/plugins.h"

#include "host/bridge_script.h"
#include "host/url_to_open.h"

#include <atomic>
#include <memory>

namespace cambrel::host {

using nlohmann::json;

CommandReply invalidArgument(std::string_view command, std::string_view name, std::string_view want) {
  return CommandReply::failure("invalid args `" + std::string(name) + "` for command `" + std::string(command) +
                               "`: expected " + std::string(want));
}

std::optional<std::uint64_t> resourceIdArgument(const json& args, std::string_view name) {
  if (!args.is_object()) return std::nullopt;
  const auto it = args.find(name);
  if (it == args.end() || !it->is_number_integer()) return std::nullopt;
  // Read as unsigned first: an id above the signed 64-bit maximum would not survive the signed
  // read below.
  if (it->is_number_unsigned()) return it->get<std::uint64_t>();
  const auto value = it->get<std::int64_t>();
  // A json made from a C++ int is signed even when it holds 5, so the sign is judged by value: 5
  // passes, -1 gives none.
  if (value < 0) return std::nullopt;
  return static_cast<std::uint64_t>(value);
}

bool OpenerPace::admit(Clock::time_point now) {
  // The first call always passes. After one admitted at 0 ms, 999 ms is refused and 1000 ms
  // admitted; a refusal leaves last_ alone, so repeated tries do not lengthen the wait.
  if (last_ && now < *last_ + kGap) return false;
  last_ = now;
  return true;
}

CommandReply openUrl(const json& args, Platform& platform, OpenerPace& pace, OpenerPace::Clock::time_point now) {
  // The member is looked up before it is read, because operator[] on a const json must not be
  // given a missing key.
  if (!args.is_object() || !args.contains("url") || !args["url"].is_string()) {
    return invalidArgument("open_url", "url", "a text");
  }
  // Naming the program would let the page start any program on the machine; the interface never does.
  if (args.contains("with") && !args["with"].is_null()) {
    return CommandReply::failure("Opening a url with a named program is not allowed");
  }
  Result<std::string> url = urlToOpen(args["url"].get<std::string>());
  if (!url) return CommandReply::failure(url.error().message);
  // Asked after the other checks because admit() records the time. An address the desktop then
  // fails to open has still used up its second.
  if (!pace.admit(now)) return CommandReply::failure("Links are opened at most one a second");
  if (auto error = platform.openWithDefaultHandler(*url)) return CommandReply::failure(*error);
  return CommandReply::success();
}

bool isCopiedAmount(std::string_view text) {
  const auto digits = [](std::string_view part) {
    return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (text.starts_with('-')) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  // Without a point the whole rest must be digits, so "-" fails on its empty rest. With one, both
  // sides must be: "1." and ".5" fail on an empty side, "1.2.3" on the second point left in "2.3".
  if (point == std::string_view::npos) return digits(text);
  return digits(text.substr(0, point)) && digits(text.substr(point + 1));
}

CommandReply writeClipboardText(const json& args, Platform& platform) {
  if (!args.is_object() || !args.contains("text") || !args["text"].is_string()) {
    return invalidArgument("write_text", "text", "a text");
  }
  const std::string& text = args["text"].get_ref<const std::string&>();
  // Counts bytes, and comes before the scan so that an overlong text is not read through.
  if (text.size() > kMaxClipboardText) return CommandReply::failure("The text is too long for the clipboard");
  if (!isCopiedAmount(text)) return CommandReply::failure("Only an amount can be copied");
  if (auto error = platform.writeClipboard(text)) return CommandReply::failure(*error);
  return CommandReply::success();
}

Plugin openerPlugin() {
  return {"opener", linkClickScript(), [](CommandRouter& router, PluginServices& services) {
            // One pace per install, held by shared pointer because a copied handler must go on
            // using the same one.
            auto pace = std::make_shared<OpenerPace>();
            router.handle("plugin:opener|open_url", [&platform = services.platform, pace](const json& args, Respond respond) {
              respond(openUrl(args, platform, *pace));
            });
          }};
}

Plugin processPlugin() {
  return {"process", "", [](CommandRouter& router, PluginServices& services) {
            // Five calls at once would start five programs on one data folder: once a restart is under
            // way, later calls do nothing, as the process is about to end.
            auto underWay = std::make_shared<std::atomic<bool>>(false);
            router.handle("plugin:process|restart", [&platform = services.platform, underWay](const json&, Respond respond) {
              // exchange() sets the flag and tells its old value in one step, so of several calls
              // only one gets past. The others return without a reply.
              if (underWay->exchange(true)) return;
              // Returns only when the new process could not be started; another try may then run.
              if (auto error = platform.restart()) {
                *underWay = false;
                respond(CommandReply::failure(*error));
              }
            });
          }};
}

void installShellCommands(CommandRouter& router, PluginServices& services) {
  router.handle("plugin:resources|close", [&resources = services.resources](const json& args, Respond respond) {
    const auto rid = resourceIdArgument(args, "rid");
    if (!rid) return respond(invalidArgument("close", "rid", "a resource id"));
    // An id that is not in the table, such as one closed before, is reported to the page rather
    // than ignored.
    if (!resources.close(*rid)) {
      return respond(CommandReply::failure("resource id " + std::to_string(*rid) + " is not valid"));
    }
    respond(CommandReply::success());
  });
  router.handle("plugin:clipboard|write_text", [&platform = services.platform](const json& args, Respond respond) {
    respond(writeClipboardText(args, platform));
  });
  router.handle("plugin:window|start_dragging", [&platform = services.platform](const json&, Respond respond) {
    // startDragging() returns nothing, so the success reply says only that the request was passed
    // on.
    platform.startDragging();
    respond(CommandReply::success());
  });
  router.handle("plugin:window|internal_toggle_maximize",
                [&platform = services.platform](const json&, Respond respond) {
                  platform.toggleMaximize();
                  respond(CommandReply::success());
                });
}

}  // namespace cambrel::host
