/*
 * Runs the GTK window and its web view, and carries events between them and the shell core. Free
 * functions receive the GTK and WebKit signals and pass them to the GtkShell given as user data.
 * run() fixes the order: GTK is initialised, then the web context is made, then the windows that
 * use it, then the main loop runs until the window's destruction ends it. view_ and window_ become
 * null once the window is gone, and the methods that may be called later test them first.
 * Operations that can fail return an error text, or nothing on success.
 */
#include "host/gtk/gtk_shell.h"

#include "host/bridge_script.h"
#include "host/desktop_manners.h"
#include "host/gtk/color_scheme.h"

#include <cstdio>
#include <memory>
#include <utility>

namespace cambrel::host::gtk {

namespace {

// Signal handlers, named after their signals.

void onAssetRequest(WebKitURISchemeRequest* request, gpointer shell) {
  static_cast<GtkShell*>(shell)->serveAsset(request);
}

void onCommandRequest(WebKitURISchemeRequest* request, gpointer shell) {
  static_cast<GtkShell*>(shell)->refuseEndpointRequest(request);
}

gboolean onScriptMessageWithReplyReceived(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                          gpointer shell) {
  static_cast<GtkShell*>(shell)->serveCommand(value, reply);
  // TRUE tells WebKit that the message is handled; the answer itself may follow later through the
  // reply object.
  return TRUE;
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer shell) {
  return static_cast<GtkShell*>(shell)->decidePolicy(decision, type);
}

gboolean onButtonPressEvent(GtkWidget*, GdkEventButton* event, gpointer shell) {
  static_cast<GtkShell*>(shell)->rememberPress(event);
  // FALSE lets the event go on to the web view, so that the page still sees the press. The motion
  // and release handlers do the same.
  return FALSE;
}

gboolean onMotionNotifyEvent(GtkWidget*, GdkEventMotion* event, gpointer shell) {
  static_cast<GtkShell*>(shell)->pointerMoved(event);
  return FALSE;
}

gboolean onButtonReleaseEvent(GtkWidget*, GdkEventButton*, gpointer shell) {
  static_cast<GtkShell*>(shell)->pointerReleased();
  return FALSE;
}

gboolean onKeyPressEvent(GtkWidget*, GdkEventKey* event, gpointer shell) {
  return static_cast<GtkShell*>(shell)->keyPressed(event);
}

void onClipboardText(GtkClipboard*, const gchar* text, gpointer shell) {
  // GTK passes null when the clipboard holds no text, and the core then gets an empty string.
  static_cast<GtkShell*>(shell)->core().paste(text ? text : "");
}

// The browser's menu (back, reload, inspect) is no part of the program; a text field keeps its own.
gboolean onContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult* hit, gpointer) {
  // TRUE suppresses the menu, FALSE lets WebKit show it.
  return webkit_hit_test_result_context_is_editable(hit) ? FALSE : TRUE;
}

// window.close() from the page, or the end of a WebDriver session.
void onClose(WebKitWebView*, gpointer shell) { static_cast<GtkShell*>(shell)->core().requestClose(); }

// Reached however the window is destroyed, so the clean-up sits in windowDestroyed and not with
// the callers of destroyWindow.
void onDestroy(GtkWidget*, gpointer shell) { static_cast<GtkShell*>(shell)->windowDestroyed(); }

// The close button: the core decides when the window goes.
gboolean onDeleteEvent(GtkWidget*, GdkEvent*, gpointer shell) {
  static_cast<GtkShell*>(shell)->core().requestClose();
  // TRUE stops GTK's default handler, which would destroy the window at once.
  return TRUE;
}

// The value's JSON text, or none when it has no JSON form.
std::optional<std::string> jsonOf(JSCValue* value) {
  if (!value) return std::nullopt;
  g_autofree char* text = jsc_value_to_json(value, 0);
  return text ? std::optional<std::string>(text) : std::nullopt;
}

// Completes evaluateInPage. It takes ownership of the heap-allocated callback, which is freed on
// return. A script that fails yields a null value, so the callback receives nullopt rather than an
// error text.
void onScriptEvaluated(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::function<void(std::optional<std::string>)>> done(
      static_cast<std::function<void(std::optional<std::string>)>*>(data));
  g_autoptr(GError) error = nullptr;
  g_autoptr(JSCValue) value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  (*done)(jsonOf(value));
}

void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer shell) {
  // Tells the core whether the web process was ended through the WebKit API, as opposed to a crash
  // or exceeding its memory limit.
  static_cast<GtkShell*>(shell)->core().pageProcessEnded(reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API);
}

// The driver's new browsing context is the main window's view, made for automation at creation.
WebKitWebView* onCreateWebView(WebKitAutomationSession*, gpointer shell) {
  return static_cast<GtkShell*>(shell)->view();
}

// Gives the new automation session the program's name and version, then connects the signal
// through which the driver obtains its view.
void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer shell) {
  const AppIdentity& identity = static_cast<GtkShell*>(shell)->identity();
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, identity.productName.c_str());
  const SemanticVersion& v = identity.version;
  webkit_application_info_set_version(info, static_cast<guint64>(v.major), static_cast<guint64>(v.minor),
                                      static_cast<guint64>(v.patch));
  webkit_automation_session_set_application_info(session, info);
  // The session keeps its own reference to the info, so the one made here can go.
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(onCreateWebView), shell);
}

// Connected only when a probe script is configured. The message is turned into a string, whatever
// its type, and handed to the onProbe callback of the options.
void onProbeMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer shell) {
  g_autofree char* text = jsc_value_to_string(scriptMessageValue(result));
  if (text) static_cast<GtkShell*>(shell)->options().onProbe(text);
}

// The joined path is copied into the returned string before g_autofree releases GLib's buffer.
std::string dataFolder(const char* base, const std::string& identifier) {
  g_autofree char* path = g_build_filename(base, identifier.c_str(), nullptr);
  return path;
}

}  // namespace

GtkShell::GtkShell(AppBuilder builder, HostContext context, const HostOptions& options)
    : options_(options), core_(std::move(builder), std::move(context), *this) {
  // Resolved at start and kept for restart(): on Linux, once the running file is replaced or
  // removed, this link reads as its old path with " (deleted)" appended.
  g_autofree char* exe = g_file_read_link("/proc/self/exe", nullptr);
  if (exe) executable_ = exe;
}

// The core is closed while the web context still exists. The context is null if run() stopped
// before createContext, which g_clear_object accepts.
GtkShell::~GtkShell() {
  core_.close();
  g_clear_object(&webContext_);
}

// Both pointers are cleared before the core hears of it, so a call it makes back into
// evaluateInPage, loadPage or destroyWindow finds null instead of a dead widget. Quitting the main
// loop then lets run() return.
void GtkShell::windowDestroyed() {
  view_ = nullptr;
  window_ = nullptr;
  core_.windowClosed();
  gtk_main_quit();
}

// Builds the web context that createWindow hands to the view. It must run first, with the schemes
// registered before the entry page is loaded.
void GtkShell::createContext() {
  // The web view keeps its data (and so the page's localStorage) in a per-user folder named by the
  // identifier, so that saved state survives restarts.
  const std::string& id = core_.context().identity.identifier;
  const std::string data = core_.dataFolder().string();
  const std::string cache = dataFolder(g_get_user_cache_dir(), id);
  g_autoptr(WebKitWebsiteDataManager) manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  webContext_ = webkit_web_context_new_with_website_data_manager(manager);
  // This model turns WebKit's caches off, which lowers memory use.
  webkit_web_context_set_cache_model(webContext_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  if (const auto& languages = core_.pageLanguages()) {
    // The array borrows its characters from the core's strings and ends with a null, as WebKit
    // expects of a string list.
    std::vector<const gchar*> names;
    for (const std::string& l : *languages) names.push_back(l.c_str());
    names.push_back(nullptr);
    webkit_web_context_set_preferred_languages(webContext_, names.data());
  }

  const std::string appScheme(kAppScheme), commandScheme(kCommandScheme);
  webkit_web_context_register_uri_scheme(webContext_, appScheme.c_str(), onAssetRequest, this, nullptr);
  webkit_web_context_register_uri_scheme(webContext_, commandScheme.c_str(), onCommandRequest, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(webContext_);
  // Without the secure mark, WebKit would treat requests to these schemes from a secure page as
  // insecure content.
  webkit_security_manager_register_uri_scheme_as_secure(security, appScheme.c_str());
  webkit_security_manager_register_uri_scheme_as_secure(security, commandScheme.c_str());
  // The page reaches the endpoint cross-origin; its answers carry the application origin as allowed.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, commandScheme.c_str());
  trustTestCertificate();

  // Set before anything is loaded, since the directory takes effect when a web process starts.
  if (!options_.webExtensionsDirectory.empty()) {
    webkit_web_context_set_web_extensions_directory(webContext_, options_.webExtensionsDirectory.c_str());
  }
  // Automation needs two settings that agree: permission on the context here, and the view's own
  // automation flag in createWindow.
  if (options_.automation) {
    webkit_web_context_set_automation_allowed(webContext_, TRUE);
    g_signal_connect(webContext_, "automation-started", G_CALLBACK(onAutomationStarted), this);
  }
}

// Test builds name the loopback relay's certificate; shipped builds leave it empty and trust the system.
void GtkShell::trustTestCertificate() {
  const HostContext& context = core_.context();
  if (context.testTlsCertificate.empty()) return;
  g_autoptr(GError) error = nullptr;
  g_autoptr(GTlsCertificate) certificate = g_tls_certificate_new_from_file(context.testTlsCertificate.c_str(), &error);
  g_autoptr(GUri) uri = g_uri_parse(context.ratesUrl.c_str(), G_URI_FLAGS_NONE, nullptr);
  // If the certificate cannot be loaded or the URL has no host, nothing is added and the system's
  // trust decides alone.
  if (!certificate || !uri || !g_uri_get_host(uri)) return;
  // The exception covers this one certificate on the host of the rates URL; other hosts keep the
  // normal checks.
  webkit_web_context_allow_tls_certificate_for_host(webContext_, certificate, g_uri_get_host(uri));
}

// Fills the content manager before the view is made with it, so that the handlers and scripts are
// there when the first document starts.
void GtkShell::installScripts(WebKitUserContentManager* manager) {
  // The top frame only: child frames never get the bridge, so only the application document can call.
  auto add = [manager](const std::string& source) {
    // An empty source means there is nothing to inject.
    if (source.empty()) return;
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    // The manager holds its own reference to the script.
    webkit_user_script_unref(script);
  };
  const std::string handler(kCommandHandler);
  // The part after "::" is the handler's name, so this callback sees only messages sent to that
  // handler. It is connected before the handler is registered, so that no message can arrive
  // unheard.
  g_signal_connect(manager, ("script-message-with-reply-received::" + handler).c_str(),
                   G_CALLBACK(onScriptMessageWithReplyReceived), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, handler.c_str(), nullptr);
  for (const std::string& script : core_.pageScripts(options_.openExpression, options_.openCurrency)) add(script);
  // The probe's handler is set up before its script is added, so that the script can post as soon
  // as it runs.
  if (!options_.probeScript.empty()) {
    g_signal_connect(manager, "script-message-received::cambrelProbe", G_CALLBACK(onProbeMessage), this);
    webkit_user_content_manager_register_script_message_handler(manager, "cambrelProbe");
    add(options_.probeScript);
  }
}

// Makes the view with its scripts and settings, wraps it in a top-level window sized for the text
// scale, and loads the entry page last. The label is stored because serveCommand passes it to the
// core with each command.
void GtkShell::createWindow(const WindowDefinition& def) {
  windowLabel_ = def.label;
  g_autoptr(WebKitUserContentManager) manager = webkit_user_content_manager_new();
  installScripts(manager);

  // Page script gets no clipboard access of its own: that setting would let it read whatever another
  // program copied, without a gesture. Copies go through the host's write-only command instead, which
  // also serves the long press and the right click, neither of which WebKit counts as a user gesture.
  WebKitSettings* settings = webkit_settings_new_with_settings(
      "enable-developer-extras", def.devtools, "enable-javascript", TRUE, "javascript-can-open-windows-automatically",
      FALSE, "enable-back-forward-navigation-gestures", FALSE, "enable-write-console-messages-to-stdout", FALSE,
      "javascript-can-access-clipboard", FALSE, nullptr);
  // One small window of text and flat shapes is painted on the CPU sooner and in less memory than the
  // GL compositor takes: its context, threads and buffers cost the web process ~40 MiB idle under
  // software GL and ~70 ms before the first frame. Without layers, backdrop-filter draws nothing, so
  // the page blurs what lies behind a sheet itself.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // The context, content manager and automation flag can be given only at construction, so they
  // are passed here and not set afterwards.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", webContext_, "user-content-manager",
                                       manager, "settings", settings, "is-controlled-by-automation",
                                       options_.automation ? TRUE : FALSE, nullptr));
  // The view holds its own reference to the settings.
  g_object_unref(settings);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(onButtonPressEvent), this);
  g_signal_connect(view_, "motion-notify-event", G_CALLBACK(onMotionNotifyEvent), this);
  g_signal_connect(view_, "button-release-event", G_CALLBACK(onButtonReleaseEvent), this);
  g_signal_connect(view_, "close", G_CALLBACK(onClose), this);
  g_signal_connect(view_, "context-menu", G_CALLBACK(onContextMenu), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, def.title.c_str());
  // GTK sizes are logical pixels: on a scaled display the window grows with the scale. The text
  // scale (GDK_DPI_SCALE, the desktop's font resolution) zooms the page instead, so the window grows
  // by it too.
  const double resolution = gdk_screen_get_resolution(gdk_screen_get_default());
  // GDK reports a negative resolution when none is set, which counts as scale 1. At 120 dpi the
  // scale is 120 / 96 = 1.25, and a width of 420 becomes 525.
  const WindowSize size = windowSizeAt(def, resolution > 0 ? resolution / 96.0 : 1.0);
  gtk_window_set_default_size(window, size.width, size.height);
  GdkGeometry geometry{};
  geometry.min_width = size.minWidth;
  geometry.min_height = size.minHeight;
  // Only the fields named by the hint mask count, so the zeros left in the geometry set no other
  // limit.
  gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(window, def.resizable);
  gtk_window_set_deletable(window, def.closable);
  gtk_window_set_decorated(window, def.decorations);
  gtk_window_set_position(window, def.centred ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
  gtk_window_set_focus_on_map(window, def.focused);
  gtk_window_set_role(window, def.label.c_str());
  // The window now owns the view, and destroying the window destroys both.
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_signal_connect(window_, "destroy", G_CALLBACK(onDestroy), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(onDeleteEvent), this);
  // Before the window hands the key to the web view.
  g_signal_connect(window_, "key-press-event", G_CALLBACK(onKeyPressEvent), this);

  // Loaded after the handlers are connected, so that decide-policy sees this first navigation too.
  webkit_web_view_load_uri(view_, entryUri(def).c_str());
  if (def.visible) gtk_widget_show_all(window_);
  if (def.focused) gtk_widget_grab_focus(GTK_WIDGET(view_));
}

// Returns the exit status for the process, once the window is gone or at once if GTK cannot start.
int GtkShell::run() {
  // The checking form returns false without a display, where gtk_init would end the process
  // itself.
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fputs("error while building the application: cannot open the display\n", stderr);
    return kFatalExitStatus;
  }
  g_set_prgname(core_.context().identity.packageName.c_str());
  g_set_application_name(core_.context().identity.productName.c_str());
  // Needs GTK's settings object, so it comes after initialisation; the portal's answers arrive
  // once the main loop runs.
  followSystemColorScheme();
  createContext();
  for (const WindowDefinition& def : core_.context().windows) createWindow(def);
  gtk_main();
  return exitStatus_;
}

// GLib owns the list, which is ordered from most to least wanted and ends with a null; the names
// are copied out.
std::vector<std::string> GtkShell::languageNames() const {
  std::vector<std::string> names;
  for (const gchar* const* l = g_get_language_names(); l && *l; ++l) names.emplace_back(*l);
  return names;
}

// A callback that is given runs once. With no view it runs before this method returns, with
// nullopt; otherwise onScriptEvaluated runs it later from the main loop.
void GtkShell::evaluateInPage(const std::string& script, std::function<void(std::optional<std::string>)> done) {
  if (!view_) {
    if (done) done(std::nullopt);
    return;
  }
  if (!done) {
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
    return;
  }
  // The callback moves to the heap because it must outlive this call; onScriptEvaluated deletes
  // it.
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, onScriptEvaluated,
                                      new std::function<void(std::optional<std::string>)>(std::move(done)));
}

void GtkShell::loadPage(const std::string& uri) {
  if (view_) webkit_web_view_load_uri(view_, uri.c_str());
}

void GtkShell::destroyWindow() {
  // window_ is emptied before the destroy signal runs, so a repeated or nested call does nothing.
  // The signal leads on to windowDestroyed.
  if (window_) gtk_widget_destroy(std::exchange(window_, nullptr));
}

// Keeps the latest press, because the page's command to drag arrives later, without the event that
// caused it. The coordinates are relative to the screen's root, as GTK's window move expects.
void GtkShell::rememberPress(const GdkEventButton* event) {
  // GDK adds separate double and triple click events to the plain presses; those are skipped.
  if (event->type != GDK_BUTTON_PRESS) return;
  press_ = {true, static_cast<int>(event->button), static_cast<int>(event->x_root), static_cast<int>(event->y_root),
            event->time};
}

// Only arms the drag. The move itself begins in pointerMoved, once the pointer has gone far enough
// from the stored press.
void GtkShell::startDragging() {
  if (!window_ || !press_.valid || press_.button != GDK_BUTTON_PRIMARY) return;
  headerDrag_.press(press_.x, press_.y);
}

void GtkShell::pointerMoved(const GdkEventMotion* event) {
  if (!window_ || !headerDrag_.armed()) return;
  // The press may have ended before the page's command arrived.
  if (!(event->state & GDK_BUTTON1_MASK)) return headerDrag_.release();
  // Replaced by the desktop's own setting on the next line.
  gint threshold = 8;
  g_object_get(gtk_settings_get_default(), "gtk-dnd-drag-threshold", &threshold, nullptr);
  const int x = static_cast<int>(event->x_root), y = static_cast<int>(event->y_root);
  if (headerDrag_.moved(x, y, threshold)) {
    gtk_window_begin_move_drag(GTK_WINDOW(window_), GDK_BUTTON_PRIMARY, headerDrag_.pressX(), headerDrag_.pressY(), event->time);
  }
}

void GtkShell::pointerReleased() { headerDrag_.release(); }

bool GtkShell::keyPressed(const GdkEventKey* event) {
  // The mask leaves out Caps Lock, Num Lock and the mouse buttons, so they do not affect a
  // shortcut.
  const guint held = event->state & gtk_accelerator_get_default_mod_mask();
  // Lower-casing makes Ctrl+W match with Caps Lock on as well. Keys without a character give 0,
  // which is no shortcut.
  const DesktopKey key = desktopKeyFor(gdk_keyval_to_unicode(gdk_keyval_to_lower(event->keyval)), held & GDK_CONTROL_MASK,
                                       held & GDK_SHIFT_MASK, held & GDK_MOD1_MASK, held & (GDK_SUPER_MASK | GDK_META_MASK));
  switch (key) {
    case DesktopKey::Close:
      core_.requestClose();
      // True stops the key here, so the web view does not get it.
      return true;
    case DesktopKey::Paste:
      // Read for this key press only; the web view still gets the key, for a text field's own paste.
      gtk_clipboard_request_text(gtk_clipboard_get_for_display(gdk_display_get_default(), GDK_SELECTION_CLIPBOARD),
                                 onClipboardText, this);
      return false;
    case DesktopKey::None:
      return false;
  }
  return false;
}

void GtkShell::toggleMaximize() {
  if (!window_) return;
  GtkWindow* window = GTK_WINDOW(window_);
  if (gtk_window_is_maximized(window)) {
    gtk_window_unmaximize(window);
  } else {
    gtk_window_maximize(window);
  }
}

std::optional<std::string> GtkShell::writeClipboard(const std::string& text) {
  GtkClipboard* clipboard = gtk_clipboard_get_for_display(gdk_display_get_default(), GDK_SELECTION_CLIPBOARD);
  if (!clipboard) return std::string("The clipboard is not available");
  // The length is passed, so the text needs no terminating zero, and GTK keeps a copy of its own.
  gtk_clipboard_set_text(clipboard, text.data(), static_cast<gint>(text.size()));
  return std::nullopt;
}

std::optional<std::string> GtkShell::openWithDefaultHandler(const std::string& url) {
  // The launch context carries the display, so that the handler opens on the same one.
  g_autoptr(GdkAppLaunchContext) launch = gdk_display_get_app_launch_context(gdk_display_get_default());
  g_autoptr(GError) error = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), G_APP_LAUNCH_CONTEXT(launch), &error)) {
    return std::string("Failed to open url: ") + (error ? error->message : "no handler");
  }
  return std::nullopt;
}

// Starts a second instance first and asks this one to close afterwards. If the start fails, this
// instance stays open and the caller gets the error text.
std::optional<std::string> GtkShell::restart() {
  if (executable_.empty()) return "Failed to restart: the executable cannot be found";
  // The first entry is the program's own path, followed by the configured arguments and the
  // closing null. The pointers borrow from strings that outlive the call.
  std::vector<char*> argv{executable_.data()};
  for (const std::string& a : options_.restartArguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  g_autoptr(GError) error = nullptr;
  if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error)) {
    return std::string("Failed to restart: ") + error->message;
  }
  exitStatus_ = 0;
  core_.requestClose();
  return std::nullopt;
}

namespace {

gboolean runHeldTask(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  // Removing the source after one run makes the task a single shot; GLib then calls
  // deleteHeldTask.
  return G_SOURCE_REMOVE;
}

// Runs when GLib drops the source, so the task is freed even if it was removed before it ran.
void deleteHeldTask(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

// May be called from any thread: GLib queues the task on the default main context, which gtk_main
// serves. It returns before the task has run there. The default priority puts the task ahead of
// idle work such as redrawing.
void GtkShell::postToMain(std::function<void()> task) {
  g_idle_add_full(G_PRIORITY_DEFAULT, runHeldTask, new std::function<void()>(std::move(task)), deleteHeldTask);
}

// Works like postToMain, but the task waits at least the given time; a busy main loop can delay it
// further.
void GtkShell::postToMainAfter(std::chrono::milliseconds delay, std::function<void()> task) {
  g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()), runHeldTask,
                     new std::function<void()>(std::move(task)), deleteHeldTask);
}

// Blocks the calling thread until the installer exits. The path is used exactly as given, and the
// error texts tell a failed start from a failed run.
std::optional<std::string> GtkShell::runInstaller(const std::string& file, const std::vector<std::string>& arguments) {
  // Never looked up through PATH: whoever can change the user's PATH must not choose what runs.
  if (!g_path_is_absolute(file.c_str())) return "The installer could not be started: " + file + " is not an absolute path";
  std::vector<char*> argv{const_cast<char*>(file.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  g_autoptr(GError) error = nullptr;
  int status = 0;
  if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr, &status,
                    &error)) {
    return std::string("The installer could not be started: ") + error->message;
  }
  // Fails for a non-zero exit code or an end by signal. The error variable is still null here, as
  // the start succeeded.
  if (!g_spawn_check_wait_status(status, &error)) return std::string("The installer did not finish: ") + error->message;
  return std::nullopt;
}

}  // namespace cambrel::host::gtk
