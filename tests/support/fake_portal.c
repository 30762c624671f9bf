/* cambrel-test-portal SCHEME: the desktop's settings portal on the session bus for the end-to-end tests.
 * It answers Read("org.freedesktop.appearance", "color-scheme") with SCHEME (0 no preference, 1 dark,
 * 2 light) and prints "ready" once it owns its name. */
#include <gio/gio.h>
#include <stdio.h>
#include <stdlib.h>

/* Answers one D-Bus method from a GLib main loop, with a value fixed at start. Once the loop runs,
   the object is registered as soon as the bus is reached, and the ready line follows only when the
   name is owned, so a test that waits for the line can call at once. If the name cannot be had or
   is lost, the process exits with 1. */
static guint32 scheme;

/* GDBus checks incoming calls against this description, so the handler can unpack two strings
   without testing their types. */
static const char kInterface[] =
    "<node><interface name='org.freedesktop.portal.Settings'>"
    "<method name='Read'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='v' direction='out'/></method>"
    "</interface></node>";

static void on_method_call(GDBusConnection *bus, const char *sender, const char *path, const char *interface,
                           const char *method, GVariant *parameters, GDBusMethodInvocation *invocation, gpointer data) {
  (void)bus, (void)sender, (void)path, (void)interface, (void)data;
  const char *ns = NULL, *key = NULL;
  /* The & forms borrow pointers into the parameters, so nothing is copied or freed here. */
  g_variant_get(parameters, "(&s&s)", &ns, &key);
  if (g_strcmp0(method, "Read") != 0 || g_strcmp0(ns, "org.freedesktop.appearance") != 0 ||
      g_strcmp0(key, "color-scheme") != 0) {
    /* This completes the invocation, which may be answered only once. */
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound", "not set");
    return;
  }
  /* Read wraps the value in one more variant, as the real portal does. */
  g_dbus_method_invocation_return_value(invocation,
                                        g_variant_new("(v)", g_variant_new_variant(g_variant_new_uint32(scheme))));
}

static const GDBusInterfaceVTable kVtable = {on_method_call, NULL, NULL, {0}};

static void on_bus_acquired(GDBusConnection *bus, const char *name, gpointer info) {
  (void)name;
  /* The description declares one interface, hence index 0; it arrives as the user data given to
     g_bus_own_name. */
  g_dbus_connection_register_object(bus, "/org/freedesktop/portal/desktop",
                                    ((GDBusNodeInfo *)info)->interfaces[0], &kVtable, NULL, NULL, NULL);
}

static void on_name_acquired(GDBusConnection *bus, const char *name, gpointer data) {
  (void)bus, (void)name, (void)data;
  puts("ready");
  /* Output to a pipe is buffered in full, so without the flush the reader would wait for a line
     still held here. */
  fflush(stdout);
}

static void on_name_lost(GDBusConnection *bus, const char *name, gpointer data) {
  (void)bus, (void)name, (void)data;
  exit(1);
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: cambrel-test-portal SCHEME\n");
    return 2;
  }
  /* Set before the loop starts, so the first Read already sees it. */
  scheme = (guint32)atoi(argv[1]);
  GDBusNodeInfo *info = g_dbus_node_info_new_for_xml(kInterface, NULL);
  /* Only starts the request; the three handlers run later, from the loop. */
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.portal.Desktop", G_BUS_NAME_OWNER_FLAGS_NONE, on_bus_acquired,
                 on_name_acquired, on_name_lost, info, NULL);
  g_main_loop_run(g_main_loop_new(NULL, FALSE));
  return 0;
}
