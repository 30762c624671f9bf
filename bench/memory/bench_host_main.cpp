// cambrel-memory-bench-host: the WebDriver host (automation with "--automation") whose web process
// also loads the benchmark's collector extension, so that the benchmark can force a full JavaScript
// collection from outside the page.
#include "host/embedded_assets.h"
#include "host/run_host.h"

#include <string_view>

int main(int argc, char** argv) {
  cambrel::host::HostOptions options;
  options.webExtensionsDirectory = CAMBREL_BENCH_EXTENSIONS_DIR;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--automation") options.automation = true;
    options.restartArguments.emplace_back(argv[i]);
  }
  return cambrel::host::runHost(cambrel::host::embeddedAssets(), options);
}
