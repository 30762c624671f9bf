// GtkShell is the desktop shell on Linux: one GTK 3 window per window definition with a WebKitGTK web
// view, the application origin served from the asset table, the bridge's command messages and the
// navigation requests handed to the shell core, and the Platform hooks the commands use. What to answer
// and what to allow is the core's decision (host/shell_core.h); this class only glues.
#pragma once

#include "host/desktop_manners.h"
#include "host/gtk/compat.h"
#include "host/shell.h"
#include "host/shell_core.h"

#include <memory>
#include <string>

namespace cambrel::host::gtk {

class GtkShell final : public Platform {
 public:
  GtkShell(AppBuilder builder, HostContext context, const HostOptions& options);
  ~GtkShell() override;
  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;

  int run();

  std::optional<std::string> openWithDefaultHandler(const std::string& url) override;
  std::optional<std::string> restart() override;
  void startDragging() override;
  void toggleMaximize() override;
  std::optional<std::string> writeClipboard(const std::string& text) override;
  void postToMain(std::function<void()> task) override;
  std::optional<std::string> runInstaller(const std::string& file, const std::vector<std::string>& arguments) override;
  std::vector<std::string> languageNames() const override;
  void evaluateInPage(const std::string& script, std::function<void(std::optional<std::string>)> done) override;
  void postToMainAfter(std::chrono::milliseconds delay, std::function<void()> task) override;
  void loadPage(const std::string& uri) override;
  void destroyWindow() override;

  // Signal and scheme callbacks (C linkage through static trampolines in gtk_shell.cpp).
  void serveAsset(WebKitURISchemeRequest* request);
  void refuseEndpointRequest(WebKitURISchemeRequest* request);
  void serveCommand(JSCValue* message, WebKitScriptMessageReply* reply);
  bool decidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
  void rememberPress(const GdkEventButton* event);
  void pointerMoved(const GdkEventMotion* event);
  void pointerReleased();
  // True when the host answered the key itself.
  bool keyPressed(const GdkEventKey* event);
  WebKitWebView* view() const { return view_; }
  // The window is gone: the core stops its work, then the loop ends.
  void windowDestroyed();
  ShellCore& core() { return core_; }
  const HostOptions& options() const { return options_; }
  const AppIdentity& identity() const { return core_.context().identity; }

 private:
  void createContext();
  void createWindow(const WindowDefinition& window);
  void installScripts(WebKitUserContentManager* manager);
  void trustTestCertificate();

  HostOptions options_;
  // Made while this object is: it asks languageNames(), which reads no member.
  ShellCore core_;

  WebKitWebContext* webContext_ = nullptr;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::string windowLabel_;
  // Read at start: once an update has replaced the file, /proc/self/exe names the deleted old one.
  std::string executable_;
  int exitStatus_ = 0;

  // The last primary press on the view: a drag started by the page begins from it.
  struct Press {
    bool valid = false;
    int button = 0, x = 0, y = 0;
    guint32 time = 0;
  } press_;
  HeaderDrag headerDrag_;
};

}  // namespace cambrel::host::gtk
