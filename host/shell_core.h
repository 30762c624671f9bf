// ShellCore is the half of the desktop shell that no window system needs: it installs the plug-ins and
// the shell's own commands, answers the bridge's command messages (key first, then name, then the
// arguments, parsed with a depth limit), serves the application origin (the entry document with the
// screen the user left), decides where the view may navigate, how the window closes (the page hands
// over what it has not saved yet) and when a crashed page is loaded again, and owns the host's copy of
// the saved record, the host-side resources and the background workers, which it stops and joins when
// the shell closes. A platform backend (host/gtk/) glues its web view to these calls and implements
// Platform; it decides nothing.
#pragma once

#include "host/command_router.h"
#include "host/host_context.h"
#include "host/platform.h"
#include "host/plugins.h"
#include "host/record_commands.h"
#include "host/resolve_asset.h"
#include "host/resource_table.h"
#include "host/shell.h"
#include "host/workers.h"

#include <chrono>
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

// The address a window's view opens: its entry asset on the application origin ("cambrel://localhost/"
// for index.html).
std::string entryUri(const WindowDefinition& window);

// The languages the web view should tell the page in place of the desktop's, when the desktop's first
// names none: the C and POSIX locales ("C", "C.UTF-8", "POSIX") would have the page format 1236.5
// without its grouping, and a LANG that names no language at all nothing sensible, so they become
// English (United States), which the terminal shows then too.
std::optional<std::vector<std::string>> pageLanguages(const std::vector<std::string>& desktopLanguages);

// A page that does not answer does not hold the close for longer.
inline constexpr std::chrono::milliseconds kCloseWait{1000};
// A page that keeps crashing its process is left as it is rather than loaded again forever.
inline constexpr int kMaxReloads = 3;

class ShellCore {
 public:
  // Looks at the web view's storage in builder.dataFolder (never empty), so it must come before the
  // platform opens it: a damaged one is moved aside and the page then takes the host's copy.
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
  // deployment settings, each plug-in's, then the expression the window opens on, unless empty.
  std::vector<std::string> pageScripts(std::string_view openExpression = {}, std::string_view openCurrency = {}) const;
  // What the web view tells the page in place of the desktop's languages (pageLanguages).
  const std::optional<std::vector<std::string>>& pageLanguages() const { return pageLanguages_; }

  // The asset of the application origin at `path`, as the view gets it: a returning user's entry
  // document holds the screen they left, drawn before any script has run.
  Result<AssetResponse> serveAsset(std::string_view path) const;

  // Whether the view may go where `request` leads; a link the user followed out of the application
  // has gone to the desktop's browser when not.
  bool allowNavigation(const NavigationRequest& request);

  // The close button, window.close() or a restart: the page is asked for the record it has not sent to
  // the host's copy yet, which is written before the platform destroys the window, after at most
  // kCloseWait. Main thread; a second request while one runs changes nothing.
  void requestClose();
  // The window is gone (closed here or by the desktop): background work stops before the loop ends.
  void windowClosed();
  // The page's web process ended; `requested` when the platform ended it on purpose.
  void pageProcessEnded(bool requested);
  // The clipboard's text, read for the paste key the user pressed: the page gets it as pastedText
  // makes it (desktop_manners.h).
  void paste(std::string_view clipboardText);

  // Stops the workers and drops their pending replies. Main thread; idempotent; the destructor calls it.
  void close();

  const HostContext& context() const { return context_; }
  const CommandRouter& router() const { return router_; }
  const std::filesystem::path& dataFolder() const { return builder_.dataFolder; }

 private:
  void finishClose(std::optional<std::string> pageAnswer);

  AppBuilder builder_;
  HostContext context_;
  Platform& platform_;
  CommandRouter router_;
  ResourceTable resources_;
  Workers workers_;
  RecordCopyKeeper record_;
  PluginServices services_;
  std::vector<std::string> languages_;
  std::optional<std::vector<std::string>> pageLanguages_;
  bool closing_ = false, closed_ = false;
  int crashes_ = 0;
};

}  // namespace cambrel::host
