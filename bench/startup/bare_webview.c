/* bench-bare-webview: the yardstick for the host's start-up. A bare GTK window with a WebKitWebView
 * showing the same page from a plain custom scheme (files read as they are requested, no policy, no
 * compression, no bridge), with the same paint probe. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <stdio.h>
#include <string.h>

#include "probe_script.h"

static gboolean reported = FALSE;

static void on_request(WebKitURISchemeRequest *request, gpointer folder) {
  const char *path = webkit_uri_scheme_request_get_path(request);
  if (!path || strcmp(path, "/") == 0) path = "/index.html";
  g_autofree char *file = g_build_filename(folder, path, NULL);
  char *bytes = NULL;
  gsize size = 0;
  GError *error = NULL;
  if (!g_file_get_contents(file, &bytes, &size, &error)) {
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const char *type = g_str_has_suffix(path, ".html") ? "text/html"
                     : g_str_has_suffix(path, ".js") ? "text/javascript"
                     : g_str_has_suffix(path, ".css") ? "text/css"
                     : g_str_has_suffix(path, ".svg") ? "image/svg+xml"
                                                       : "application/octet-stream";
  GInputStream *stream = g_memory_input_stream_new_from_data(bytes, (gssize)size, g_free);
  webkit_uri_scheme_request_finish(request, stream, (gint64)size, type);
  g_object_unref(stream);
}

static void on_probe(WebKitUserContentManager *manager, WebKitJavascriptResult *result, gpointer data) {
  (void)manager;
  (void)data;
  if (reported) return;
  reported = TRUE;
  char *text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  printf("first-paint %s\n", text);
  fflush(stdout);
  g_free(text);
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: bench-bare-webview <page folder>\n");
    return 2;
  }
  gtk_init(NULL, NULL);
  WebKitWebContext *context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "bench", on_request, argv[1], NULL);

  WebKitUserContentManager *manager = webkit_user_content_manager_new();
  g_signal_connect(manager, "script-message-received::cambrelProbe", G_CALLBACK(on_probe), NULL);
  webkit_user_content_manager_register_script_message_handler(manager, "cambrelProbe");
  WebKitUserScript *probe = webkit_user_script_new(CAMBREL_PROBE_SCRIPT, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
  webkit_user_content_manager_add_script(manager, probe);
  webkit_user_script_unref(probe);

  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare");
  gtk_window_set_default_size(GTK_WINDOW(window), 420, 780);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  GtkWidget *view = g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", manager, NULL);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bench://localhost/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
