#include "host/command_router.h"

namespace cambrel::host {

void CommandRouter::dispatch(const InvokeRequest& request, const Respond& respond) const {
  // The message must not echo either key: the expected one is this launch's secret.
  if (!key_.matches(request.key)) return respond(CommandReply::failure(std::string(kInvalidKeyMessage)));
  // Plug-in and shell commands need a grant; any other name would be the application's own command,
  // and the application defines none.
  const bool pluginCommand = request.command.starts_with("plugin:");
  if (pluginCommand && !permissions_.allows(request.command, request.windowLabel)) {
    return respond(CommandReply::failure("Command " + request.command + " not allowed by ACL"));
  }
  const auto it = pluginCommand ? handlers_.find(request.command) : handlers_.end();
  if (it == handlers_.end()) return respond(CommandReply::failure("Command " + request.command + " not found"));
  it->second(request.args, respond);
}

}  // namespace cambrel::host
