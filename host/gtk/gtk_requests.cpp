// The requests of the web view, glued to the shell core: assets of the application origin, command
// messages from the bridge, and navigation decisions.
#include "host/gtk/gtk_shell.h"

#include <libsoup/soup.h>

#include <memory>

namespace cambrel::host::gtk {

namespace {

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

}  // namespace

void GtkShell::serveAsset(WebKitURISchemeRequest* request) {
  Result<AssetResponse> asset = core_.serveAsset(webkit_uri_scheme_request_get_path(request));
  if (!asset) {
    g_autoptr(GError) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, asset.error().message.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    return;
  }
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy", asset->policy.c_str());
  if (options_.coreDelayMs > 0 && asset->contentType == "application/wasm") {
    struct Later {
      WebKitURISchemeRequest* request;
      AssetResponse asset;
      SoupMessageHeaders* headers;
    };
    auto* later = new Later{WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), std::move(asset.value()), headers};
    g_timeout_add(options_.coreDelayMs, [](gpointer data) -> gboolean {
      std::unique_ptr<Later> held(static_cast<Later*>(data));
      finish(held->request, 200, held->asset.contentType.c_str(), std::move(held->asset.body), held->headers);
      g_object_unref(held->request);
      return G_SOURCE_REMOVE;
    }, later);
    return;
  }
  finish(request, 200, asset->contentType.c_str(), std::move(asset.value().body), headers);
}

void GtkShell::refuseEndpointRequest(WebKitURISchemeRequest* request) {
  // Commands arrive as script messages only. Whatever a page sends here is answered without its body
  // ever being read: reading a Blob or file body is where WebKit itself can fail.
  finish(request, 403, "application/json", R"("Refused: commands go through the bridge")", nullptr);
}

void GtkShell::serveCommand(JSCValue* message, WebKitScriptMessageReply* reply) {
  // Only a string can be a command; any other value is refused unread, as a message without the key.
  std::string text;
  if (jsc_value_is_string(message)) {
    g_autofree char* chars = jsc_value_to_string(message);
    if (chars) text = chars;
  }
  // The reply may come later (after the page has gone, too): it and its context stay alive until then.
  auto held = std::shared_ptr<WebKitScriptMessageReply>(webkit_script_message_reply_ref(reply),
                                                         &webkit_script_message_reply_unref);
  auto context = std::shared_ptr<JSCContext>(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))),
                                             [](JSCContext* c) { g_object_unref(c); });
  const char* document = view_ ? webkit_web_view_get_uri(view_) : nullptr;
  core_.handleCommand(document ? document : "", text, windowLabel_, [held, context](std::string answer) {
    g_autoptr(JSCValue) value = jsc_value_new_string(context.get(), answer.c_str());
    webkit_script_message_reply_return_value(held.get(), value);
  });
}

bool GtkShell::decidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return false;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  NavigationRequest request;
  request.uri = uri ? uri : "";
  request.kind = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ? NavigationRequest::Kind::NewWindow
                                                                      : NavigationRequest::Kind::Navigation;
  request.userGesture = webkit_navigation_action_is_user_gesture(action);
  request.linkClicked = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  if (core_.allowNavigation(request)) return false;
  webkit_policy_decision_ignore(decision);
  return true;
}

}  // namespace cambrel::host::gtk
