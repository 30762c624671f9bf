// cambrel-webdriver: the host with WebKit automation allowed, for WebKitWebDriver in the end-to-end
// tests. It is never shipped. "--automation" (which the tests pass through the driver's browser
// options) makes the web view controllable; without it the program behaves as the shipped one.
// CAMBREL_TEST_CORE_DELAY_MS serves the core's module that much later.
#include "host/embedded_assets.h"
#include "host/run_host.h"

#include <cstdlib>
#include <string_view>

int main(int argc, char** argv) {
  cambrel::host::HostOptions options;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--automation") options.automation = true;
    options.restartArguments.emplace_back(argv[i]);
  }
  if (const char* delay = std::getenv("CAMBREL_TEST_CORE_DELAY_MS")) options.coreDelayMs = static_cast<unsigned>(std::atoi(delay));
  return cambrel::host::runHost(cambrel::host::embeddedAssets(), options);
}
