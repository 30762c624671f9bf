// Every GTK and WebKitGTK version check of the host lives here.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

// Script-message handlers that reply (the command transport) arrived in WebKitGTK 2.40.
#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "the host needs WebKitGTK 2.40 or newer (webkit2gtk-4.1)"
#endif

namespace cambrel::host::gtk {

// The script-message signal hands over a WebKitJavascriptResult in the 4.1 API.
inline JSCValue* scriptMessageValue(WebKitJavascriptResult* result) {
  return webkit_javascript_result_get_js_value(result);
}

}  // namespace cambrel::host::gtk
