// The shipped executable. Without arguments it opens the window; with arguments it answers in the
// terminal (--help, --version, calc, rates) and never touches GTK, WebKit or a display.
#include "cli/command_line.h"
#include "host/build_settings.h"
#include "host/record_copy.h"
#include "host/run_host.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc <= 1) return cambrel::host::runHost();
  namespace host = cambrel::host;
  cambrel::cli::Environment environment;
  environment.readRecord = [] {
    return host::readRecordCopy(host::recordCopyPath(host::dataFolderOf(host::settings::kIdentifier)));
  };
  environment.localeTag = cambrel::cli::localeTagFromEnvironment(std::getenv("LC_ALL"), std::getenv("LC_NUMERIC"),
                                                                  std::getenv("LANG"));
  environment.nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
  return cambrel::cli::runCommandLine(std::vector<std::string>(argv + 1, argv + argc), environment, std::cout,
                                      std::cerr);
}
