// The shell on GTK: host/shell.h's entry, run by the GtkShell of this folder.
#include "host/shell.h"

#include "host/gtk/gtk_shell.h"

namespace cambrel::host {

int runShell(AppBuilder builder, HostContext context, const HostOptions& options) {
  gtk::GtkShell shell(std::move(builder), std::move(context), options);
  return shell.run();
}

}  // namespace cambrel::host
