// CommandRouter runs the commands a page sends: it refuses a wrong invoke key before anything else,
// then a command the permission table does not grant to the calling window, then a name no module
// handles; otherwise it hands the arguments to the module's handler. It knows no transport.
#pragma once

#include "host/invoke_key.h"
#include "host/permission_table.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace cambrel::host {

// A command answers with a JSON value or an error text, now or later (the updater answers later).
struct CommandReply {
  bool ok = true;
  nlohmann::json value;  // the result when ok, the error text (a JSON string) when not
  static CommandReply success(nlohmann::json v = nullptr) { return {true, std::move(v)}; }
  static CommandReply failure(std::string message) { return {false, std::move(message)}; }
};

using Respond = std::function<void(CommandReply)>;
using CommandHandler = std::function<void(const nlohmann::json& args, Respond respond)>;

struct InvokeRequest {
  std::string command;  // "plugin:opener|open_url"
  std::string key;
  nlohmann::json args = nlohmann::json::object();
  std::string windowLabel;
};

inline constexpr std::string_view kInvalidKeyMessage = "Refused: the request does not carry this launch's invoke key";

class CommandRouter {
 public:
  CommandRouter(InvokeKey key, PermissionTable permissions)
      : key_(std::move(key)), permissions_(std::move(permissions)) {}

  void handle(std::string command, CommandHandler handler) { handlers_[std::move(command)] = std::move(handler); }
  bool handles(std::string_view command) const { return handlers_.find(command) != handlers_.end(); }
  // Every path calls respond exactly once, unless the handler ends the process.
  void dispatch(const InvokeRequest& request, const Respond& respond) const;

  const InvokeKey& key() const { return key_; }
  const PermissionTable& permissions() const { return permissions_; }

 private:
  InvokeKey key_;
  PermissionTable permissions_;
  std::map<std::string, CommandHandler, std::less<>> handlers_;
};

}  // namespace cambrel::host
