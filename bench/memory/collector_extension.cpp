// A web process extension for the memory benchmark only: on each connection to the Unix socket named by
// CAMBREL_BENCH_COLLECT_SOCKET it runs a full, synchronous JavaScript collection and answers with the
// engine's heap statistics as one line of JSON. The page cannot reach it; nothing shipped loads it.
#include <JavaScriptCore/JavaScript.h>
#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>
#include <glib/gstdio.h>
#include <webkit2/webkit-web-extension.h>

#include <chrono>
#include <string>

// Exported by JavaScriptCore for its own tests and tools, but left out of the installed headers.
// JSGarbageCollect only asks for a collection some time later, which is not what the benchmark needs.
extern "C" {
JS_EXPORT void JSSynchronousGarbageCollectForDebugging(JSContextRef context);
JS_EXPORT JSObjectRef JSGetMemoryUsageStatistics(JSContextRef context);
}

namespace {

WebKitWebPage* page = nullptr;

std::string toJson(JSContextRef context, JSValueRef value) {
  JSStringRef json = JSValueCreateJSONString(context, value, 0, nullptr);
  if (!json) return "null";
  std::string out(JSStringGetMaximumUTF8CStringSize(json), '\0');
  out.resize(JSStringGetUTF8CString(json, out.data(), out.size()) - 1);
  JSStringRelease(json);
  return out;
}

std::string collect() {
  if (!page) return R"({"error":"no page"})";
  // A world of its own, so that the statistics object is not left in the page's; the heap is the same.
  static WebKitScriptWorld* const world = webkit_script_world_new();
  // The C API's context, which the collection needs, only comes through these deprecated calls.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  WebKitFrame* frame = webkit_web_page_get_main_frame(page);
  JSGlobalContextRef context = webkit_frame_get_javascript_context_for_script_world(frame, world);
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (!context) return R"({"error":"no context"})";
  const auto start = std::chrono::steady_clock::now();
  JSSynchronousGarbageCollectForDebugging(context);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return R"({"collectMs":)" + std::to_string(ms) + R"(,"heap":)" + toJson(context, JSGetMemoryUsageStatistics(context)) + "}";
}

gboolean onIncoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer) {
  const std::string answer = collect() + "\n";
  GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
  g_output_stream_write_all(out, answer.data(), answer.size(), nullptr, nullptr, nullptr);
  g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
  return TRUE;
}

void onPageCreated(WebKitWebExtension*, WebKitWebPage* created, gpointer) {
  if (page) g_object_remove_weak_pointer(G_OBJECT(page), reinterpret_cast<gpointer*>(&page));
  page = created;
  g_object_add_weak_pointer(G_OBJECT(page), reinterpret_cast<gpointer*>(&page));
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  const char* path = g_getenv("CAMBREL_BENCH_COLLECT_SOCKET");
  if (!path) return;
  g_signal_connect(extension, "page-created", G_CALLBACK(onPageCreated), nullptr);
  g_unlink(path);
  GSocketService* service = g_socket_service_new();
  g_autoptr(GSocketAddress) address = g_unix_socket_address_new(path);
  g_autoptr(GError) error = nullptr;
  if (!g_socket_listener_add_address(G_SOCKET_LISTENER(service), address, G_SOCKET_TYPE_STREAM,
                                     G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, &error)) {
    g_printerr("collector: %s\n", error->message);
    g_object_unref(service);
    return;
  }
  g_signal_connect(service, "incoming", G_CALLBACK(onIncoming), nullptr);
  g_socket_service_start(service);  // kept for the life of the process
}
