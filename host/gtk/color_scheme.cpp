#include "host/gtk/color_scheme.h"

#include "host/gtk/compat.h"

namespace cambrel::host::gtk {

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";

// What the theme said before any portal value: restored when the desktop states no preference.
gboolean themeDefault = FALSE;

// 0 no preference, 1 prefer dark, 2 prefer light.
void apply(GVariant* value) {
  // Read wraps the value in one more variant than SettingChanged does.
  g_autoptr(GVariant) inner = value ? g_variant_ref(value) : nullptr;
  while (inner && g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
    GVariant* next = g_variant_get_variant(inner);
    g_variant_unref(inner);
    inner = next;
  }
  if (!inner || !g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) return;
  const guint32 scheme = g_variant_get_uint32(inner);
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
               scheme == 1 ? TRUE : scheme == 2 ? FALSE : themeDefault, nullptr);
}

void onSettingChanged(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                      gpointer) {
  const char* ns = nullptr;
  const char* key = nullptr;
  g_autoptr(GVariant) value = nullptr;
  g_variant_get(parameters, "(&s&sv)", &ns, &key, &value);
  if (g_strcmp0(ns, kAppearance) == 0 && g_strcmp0(key, "color-scheme") == 0) apply(value);
}

void onRead(GObject* source, GAsyncResult* result, gpointer) {
  g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  if (!reply) return;
  g_autoptr(GVariant) value = nullptr;
  g_variant_get(reply, "(v)", &value);
  apply(value);
}

void onBus(GObject*, GAsyncResult* result, gpointer) {
  // The connection lives as long as the process, to keep receiving changes.
  auto* bus = static_cast<GDBusConnection*>(g_task_propagate_pointer(G_TASK(result), nullptr));
  if (!bus) return;
  g_dbus_connection_signal_subscribe(bus, kPortal, kSettings, "SettingChanged", kPortalPath, kAppearance,
                                     G_DBUS_SIGNAL_FLAGS_NONE, onSettingChanged, nullptr, nullptr);
  g_dbus_connection_call(bus, kPortal, kPortalPath, kSettings, "Read", g_variant_new("(ss)", kAppearance, "color-scheme"),
                         G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr, onRead, nullptr);
}

// g_bus_get finds the bus's address before it returns, and with no session bus running that means
// starting dbus-launch: here it waits on a thread of its own rather than before the window.
void findBus(GTask* task, gpointer, gpointer, GCancellable*) {
  g_task_return_pointer(task, g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr), nullptr);
}

}  // namespace

void followSystemColorScheme() {
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &themeDefault, nullptr);
  g_autoptr(GTask) task = g_task_new(nullptr, nullptr, onBus, nullptr);
  g_task_run_in_thread(task, findBus);
}

}  // namespace cambrel::host::gtk
