// cambrel-webdriver: the host with WebKit automation allowed, for WebKitWebDriver in the end-to-end
// tests. It is never shipped. "--automation" (which the tests pass through the driver's browser
// options) makes the web view controllable; without it the program behaves as the shipped one.
// It also takes the window's own words (--open EXPRESSION --in CODE). CAMBREL_TEST_CORE_DELAY_MS serves
// the core's module that much later.
#include "host/embedded_assets.h"
#include "host/run_host.h"
#include "host/window/window_words.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
  cambrel::host::HostOptions options;
  std::vector<std::string> windowWords;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--automation") {
      options.automation = true;
    } else {
      windowWords.emplace_back(argv[i]);
    }
    options.restartArguments.emplace_back(argv[i]);
  }
  std::string message;
  if (!cambrel::host::readWindowWords(windowWords, options, message)) {
    std::fprintf(stderr, "cambrel-webdriver: %s\n", message.c_str());
    return 2;
  }
  if (const char* delay = std::getenv("CAMBREL_TEST_CORE_DELAY_MS")) options.coreDelayMs = static_cast<unsigned>(std::atoi(delay));
  return cambrel::host::runHost(cambrel::host::embeddedAssets(), options);
}
