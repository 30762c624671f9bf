// The requests of the web view: assets of the application origin, commands at the endpoint, and the
// navigation rules that keep the view on the application origin.
#include "host/gtk/gtk_shell.h"

#include "host/resolve_asset.h"

#include <libsoup/soup.h>

#include <nlohmann/json.hpp>

#include <memory>

namespace cambrel::host::gtk {

namespace {

using nlohmann::json;

// Commands carry small JSON objects; anything this large is not from the bridge.
constexpr gsize kMaxCommandBody = 16 * 1024 * 1024;

void finish(WebKitURISchemeRequest* request, guint status, const char* contentType, std::string body,
            SoupMessageHeaders* headers) {
  auto* bytes = new std::string(std::move(body));
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_data(
      bytes->data(), static_cast<gssize>(bytes->size()), [](gpointer) {});
  // The stream does not own the text; free it with the stream.
  g_object_set_data_full(G_OBJECT(stream), "cambrel-body", bytes, [](gpointer p) { delete static_cast<std::string*>(p); });
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(bytes->size()));
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, contentType);
  // Scripts of the page read the type from the headers, so it goes there too.
  if (!headers) headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", contentType);
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
}

std::optional<std::string> readBody(WebKitURISchemeRequest* request) {
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  if (!body) return std::string();
  std::string out;
  char chunk[16384];
  for (;;) {
    gsize read = 0;
    if (!g_input_stream_read_all(body, chunk, sizeof chunk, &read, nullptr, nullptr)) return std::nullopt;
    out.append(chunk, read);
    if (out.size() > kMaxCommandBody) return std::nullopt;
    if (read < sizeof chunk) return out;
  }
}

bool isAppUri(const char* uri) {
  const std::string prefix = std::string(kAppOrigin) + "/";
  return uri && (std::string_view(uri) == kAppOrigin || std::string_view(uri).starts_with(prefix));
}

}  // namespace

void GtkShell::serveAsset(WebKitURISchemeRequest* request) {
  Result<AssetResponse> asset = resolveAsset(*context_.assets, context_.policy,
                                             webkit_uri_scheme_request_get_path(request));
  if (!asset) {
    g_autoptr(GError) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, asset.error().message.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    return;
  }
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (asset->policy) soup_message_headers_append(headers, "Content-Security-Policy", asset->policy->c_str());
  finish(request, 200, asset->contentType.c_str(), std::move(asset.value().body), headers);
}

void GtkShell::serveCommand(WebKitURISchemeRequest* request) {
  SoupMessageHeaders* in = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin = in ? soup_message_headers_get_one(in, "Origin") : nullptr;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // Only the main window's document on the application origin may call; its key is checked next.
  if (webkit_uri_scheme_request_get_web_view(request) != view_ || !origin || std::string_view(origin) != kAppOrigin ||
      !method || std::string_view(method) != "POST") {
    finish(request, 403, "application/json", json("Refused: commands come only from the application").dump(),
           nullptr);
    return;
  }
  auto refuse = [request](std::string_view why) {
    SoupMessageHeaders* out = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(out, "Access-Control-Allow-Origin", std::string(kAppOrigin).c_str());
    finish(request, 400, "application/json", json(std::string(why)).dump(), out);
  };

  InvokeRequest invoke;
  g_autofree char* name = g_uri_unescape_string(webkit_uri_scheme_request_get_path(request), nullptr);
  if (!name || name[0] != '/') return refuse("Refused: the request names no command");
  invoke.command = name + 1;
  invoke.windowLabel = windowLabel_;
  const std::optional<std::string> body = readBody(request);
  if (!body) return refuse("Refused: the request body cannot be read");
  const json message = json::parse(*body, nullptr, false);
  if (!message.is_object()) return refuse("Refused: the request body is not a command");
  if (message.contains("key") && message["key"].is_string()) invoke.key = message["key"].get<std::string>();
  if (message.contains("args") && !message["args"].is_null()) invoke.args = message["args"];

  // The reply may come later (after the page has gone, too): the request stays alive until then.
  g_object_ref(request);
  auto held = std::shared_ptr<WebKitURISchemeRequest>(request, [](WebKitURISchemeRequest* r) { g_object_unref(r); });
  router_.dispatch(invoke, [held](CommandReply reply) {
    SoupMessageHeaders* out = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(out, "Access-Control-Allow-Origin", std::string(kAppOrigin).c_str());
    soup_message_headers_append(out, "Cache-Control", "no-store");
    finish(held.get(), reply.ok ? 200 : 400, "application/json", reply.value.dump(), out);
  });
}

bool GtkShell::decidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return false;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && isAppUri(uri)) return false;
  // Everything else stays out of the view. A link the user followed to an address the opener may
  // open goes to the desktop's browser instead, as a click on a "_blank" link does.
  webkit_policy_decision_ignore(decision);
  const bool userFollowed = webkit_navigation_action_is_user_gesture(action) &&
                            webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  if (uri && userFollowed && inOpenerScope(uri)) openWithDefaultHandler(uri);
  return true;
}

}  // namespace cambrel::host::gtk
