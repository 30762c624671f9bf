// cambrel-bench-host: the real host and embedded page with the paint probe of the start-up benchmark.
// It prints "first-paint <ms since the epoch>" once; the benchmark measures from its own spawn time.
#include "host/embedded_assets.h"
#include "host/run_host.h"
#include "probe_script.h"

#include <cstdio>
#include <string>

int main() {
  cambrel::host::HostOptions options;
  options.probeScript = CAMBREL_PROBE_SCRIPT;
  options.onProbe = [reported = false](std::string_view ms) mutable {
    if (reported) return;
    reported = true;
    std::printf("first-paint %.*s\n", static_cast<int>(ms.size()), ms.data());
    std::fflush(stdout);
  };
  return cambrel::host::runHostWith(cambrel::host::embeddedAssets(), options);
}
