// The desktop shell's entry: it opens the windows of a HostContext with their web views, serves the
// application origin and the bridge's command messages, and runs the event loop. One implementation per
// platform (host/gtk/shell.cpp); this header is all the rest of the host sees of it.
#pragma once

#include "host/host_context.h"
#include "host/invoke_key.h"
#include "host/plugins.h"
#include "host/run_host.h"

#include <filesystem>
#include <vector>

namespace cambrel::host {

// What start-up hands the shell besides the context: the per-launch key, the plug-ins in order, and
// the data folder, where the web view keeps its storage and the host its copy of the saved record.
struct AppBuilder {
  InvokeKey key = InvokeKey::generate();
  std::vector<Plugin> plugins;
  std::filesystem::path dataFolder;
};

// Returns the exit status: 0 once the last window has closed.
int runShell(AppBuilder builder, HostContext context, const HostOptions& options);

}  // namespace cambrel::host
