#include "host/run_host.h"

#include "host/context_worker.h"
#include "host/host_plugins.h"
#include "host/record_copy.h"
#include "host/shell.h"

#include <sodium.h>

#include <cstdio>
#include <optional>

namespace cambrel::host {

int runHost(const AssetTable& assets, const HostOptions& options) {
  if (sodium_init() < 0) {
    std::fputs("error while building the application: the secure random source is not available\n", stderr);
    return kFatalExitStatus;
  }
  // 1. The builder draws this launch's invoke key.
  AppBuilder builder;
  // 2. Plug-ins, in this order.
  builder.plugins = hostPlugins();  // the updater's settings come from the context
  // 3. The application's own command handler handles nothing: the router answers every name that no
  //    plug-in or shell module handles with "not found".

  // 4. The context is built on a worker of its own and handed back.
  std::optional<Result<HostContext>> built;
  bool panicked = false;
  const bool ran = runOnContextWorker([&] {
    try {
      built.emplace(buildHostContext(assets));
    } catch (...) {
      panicked = true;
    }
  });
  if (!ran) {
    std::fputs("unable to create thread with 8MiB stack\n", stderr);
    return kFatalExitStatus;
  }
  if (panicked || !built || !built->ok()) {
    const std::string why = built && !built->ok() ? ": " + built->error().message : "";
    std::fprintf(stderr, "the generated context panicked during creation%s\n", why.c_str());
    return kFatalExitStatus;
  }
  // 5. The data folder is the identifier's.
  builder.dataFolder = dataFolderOf(built->value().identity.identifier);
  // 6. The shell opens the window and runs the event loop until it closes.
  return runShell(std::move(builder), std::move(*built).value(), options);
}

}  // namespace cambrel::host
