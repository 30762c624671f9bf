// cambrel-bench-host: the real host and embedded page with the start-up benchmark's probe. It prints
// "probe <json>" once. CAMBREL_BENCH_SETUP_SCRIPT, when set, runs before the probe (the benchmark
// uses it once to give the data folder a returning user's saved record).
#include "host/embedded_assets.h"
#include "host/run_host.h"
#include "probe_script.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main() {
  cambrel::host::HostOptions options;
  const char* setup = std::getenv("CAMBREL_BENCH_SETUP_SCRIPT");
  options.probeScript = std::string(setup ? setup : "") + "\n" + CAMBREL_PROBE_SCRIPT;
  options.onProbe = [reported = false](std::string_view text) mutable {
    if (reported) return;
    reported = true;
    std::printf("probe %.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(stdout);
  };
  return cambrel::host::runHost(cambrel::host::embeddedAssets(), options);
}
