/* bench-bare-webview R G B: the yardstick for the host's start-up. A bare GTK window with a WebKitWebView
 * showing a trivial page from a custom scheme: a line of text in the system font and a block of the
 * given colour (the equals key's) on the page's background, with the same probe as the host. It has none of Cambrel's own costs: no bundle, no
 * wasm, no fonts, no policy, no bridge. It paints as the host does, on the CPU without the GL compositor: the
 * default policy would put the compositor's start and memory into the baseline and hide the host's choice. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "probe_script.h"

static gboolean reported = FALSE;

static void on_request(WebKitURISchemeRequest *request, gpointer page) {
  GInputStream *stream = g_memory_input_stream_new_from_data(g_strdup(page), (gssize)strlen(page), g_free);
  webkit_uri_scheme_request_finish(request, stream, (gint64)strlen(page), "text/html");
  g_object_unref(stream);
}

static void on_probe(WebKitUserContentManager *manager, WebKitJavascriptResult *result, gpointer data) {
  (void)manager;
  (void)data;
  if (reported) return;
  reported = TRUE;
  char *text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  printf("probe %s\n", text);
  fflush(stdout);
  g_free(text);
}

int main(int argc, char **argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: bench-bare-webview R G B\n");
    return 2;
  }
  /* The mark is what the probe waits for in Cambrel's page too: the first full render is done. */
  char *page = g_strdup_printf(
      "<!doctype html><html><head><meta charset=\"utf-8\"><title>Bare</title></head>"
      "<body style=\"margin:0;background:#f4f4f5;font:16px sans-serif\"><p>A trivial page</p><div style=\"margin:40vh auto 0;width:96px;height:64px;"
      "border-radius:16px;background:rgb(%d,%d,%d)\"></div><script>performance.mark(\"cambrel:rendered\")</script>"
      "</body></html>",
      atoi(argv[1]), atoi(argv[2]), atoi(argv[3]));
  gtk_init(NULL, NULL);
  WebKitWebContext *context = webkit_web_context_get_default();
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(context, "bench", on_request, page, NULL);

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
  WebKitSettings *settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  GtkWidget *view = g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", manager,
                                 "settings", settings, NULL);
  g_object_unref(settings);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bench://localhost/");
  gtk_widget_show_all(window);
  gtk_main();
  g_free(page);
  return 0;
}
