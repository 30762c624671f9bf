// The shipped executable. Without arguments, or with the window's own (--open EXPRESSION --in CODE), it
// opens the window, a module it loads only then; with other arguments it answers in the terminal
// (--help, --version, calc, rates) and never loads GTK, WebKit or anything else of the window's.
#include "cli/command_line.h"
#include "host/build_settings.h"
#include "host/record_copy.h"
#include "host/window/open_window.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
  namespace host = cambrel::host;
  // The window's own words are its module's to read.
  const bool windowWanted = argc <= 1 || std::string_view(argv[1]) == "--open" || std::string_view(argv[1]) == "--in";
  if (windowWanted) return host::window::openWindow(host::window::installedWindowModule(), argc - 1, argv + 1);
  cambrel::cli::Environment environment;
  environment.readRecord = [] {
    return host::readRecordCopy(host::recordCopyPath(host::dataFolderOf(host::settings::kIdentifier)));
  };
  environment.localeTag = cambrel::cli::localeTagFromEnvironment(std::getenv("LC_ALL"), std::getenv("LC_NUMERIC"),
                                                                  std::getenv("LANG"));
  environment.cacheFolder =
      cambrel::cli::cacheFolderOf(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"), host::settings::kIdentifier);
  if (!host::settings::kTestTlsCertificate.empty()) environment.caBundle = std::string(host::settings::kTestTlsCertificate);
  environment.nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
  return cambrel::cli::runCommandLine(std::vector<std::string>(argv + 1, argv + argc), environment, std::cout,
                                      std::cerr);
}
