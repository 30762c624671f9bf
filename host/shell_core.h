// ShellCore is the half of the desktop shell that no window system needs: it installs the plug-ins and
// the shell's own commands, answers the bridge's command messages (key first, then name, then the
// arguments, parsed with a depth limit), decides where the view may navigate, and owns the host-side
// resources and the background workers, which it stops and joins when the shell closes. A platform
// backend (host/gtk/) glues its web view to these calls and implements Platform; it decides nothing.
#pragma once

#include "host/command_router.h"
#include "host/host_context.h"
#include "host/platform.h"
#include "host/plugins.h"
#include "host/resource_table.h"
#include "host/shell.h"
#include "host/workers.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cambrel::host {

// The bridge sends each command as one text: this launch's key, the command name as a JSON string and
// the JSON text of its arguments, separated by line feeds
// ("3f…\n\"plugin:opener|open_url\"\n{\"url\":\"https://x.example\"}"). The key comes first so that it is
// checked before anything else of the message is read; the quoted name cannot hold a line feed.
inline constexpr std::size_t kMaxCommandMessage = 16 * 1024 * 1024;
inline constexpr std::size_t kMaxCommandName = 256;

// The answer the bridge reads: {"ok":true,"value":<result>} or {"ok":false,"value":"<error text>"}.
std::string replyText(const CommandReply& reply);

struct NavigationRequest {
  enum class Kind { Navigation, NewWindow };
  std::string_view uri;
  Kind kind = Kind::Navigation;
  bool userGesture = false;
  bool linkClicked = false;
};

enum class NavigationVerdict {
  Allow,          // an address of the application origin, in this view
  Ignore,         // anything else stays out of the view
  OpenInBrowser,  // ... and a link the user followed to an address the opener may open goes to the desktop
};

NavigationVerdict decideNavigation(const NavigationRequest& request);

// Whether a document address belongs to the application origin ("cambrel://localhost/..." but not
// "cambrel://localhost.evil/").
bool isAppUri(std::string_view uri);

class ShellCore {
 public:
  ShellCore(AppBuilder builder, HostContext context, Platform& platform);
  ~ShellCore();
  ShellCore(const ShellCore&) = delete;
  ShellCore& operator=(const ShellCore&) = delete;

  // Main thread. Answers one command message sent by the document at `documentUri` in the window
  // `windowLabel`: `reply` gets the reply text exactly once, now or later, unless the command ends
  // the process or the shell closes first. No exception leaves it.
  void handleCommand(std::string_view documentUri, std::string_view message, std::string_view windowLabel,
                     std::function<void(std::string)> reply);

  // The scripts to inject into the top frame before the page's own, in order: the bridge, the page's
  // deployment settings, then each plug-in's.
  std::vector<std::string> pageScripts() const;

  // Stops the workers and drops their pending replies. Main thread; idempotent; the destructor calls it.
  void close();

  const HostContext& context() const { return context_; }
  const CommandRouter& router() const { return router_; }

 private:
  AppBuilder builder_;
  HostContext context_;
  CommandRouter router_;
  ResourceTable resources_;
  Workers workers_;
  PluginServices services_;
};

}  // namespace cambrel::host
