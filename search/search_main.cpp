// cambrel-search-provider: the desktop search's service, started by the session bus (its service
// file) and gone again after a minute without a query. It links the core and GIO, never the toolkit.
//
//   cambrel-search-provider [--idle-seconds N] [--program PATH] [--flags FOLDER]
#include "cli/command_line.h"
#include "host/build_settings.h"
#include "host/record_copy.h"
#include "search/search_service.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  namespace host = cambrel::host;
  std::error_code error;
  // /usr/lib/cambrel/cambrel-search-provider: the program is /usr/bin/cambrel, the flags are under /usr/share.
  const fs::path prefix = fs::read_symlink("/proc/self/exe", error).parent_path().parent_path().parent_path();
  cambrel::search::ServiceOptions options;
  options.busName = std::string(host::settings::kIdentifier) + ".SearchProvider";
  options.objectPath = cambrel::search::objectPathOf(host::settings::kIdentifier);
  options.recordFile = host::recordCopyPath(host::dataFolderOf(host::settings::kIdentifier));
  options.localeTag = cambrel::cli::localeTagFromEnvironment(std::getenv("LC_ALL"), std::getenv("LC_NUMERIC"),
                                                             std::getenv("LANG"));
  if (!error) {
    options.program = prefix / "bin/cambrel";
    options.flagsFolder = prefix / "share/cambrel/flags";
  }
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    const bool hasValue = i + 1 < argc;
    if (word == "--idle-seconds" && hasValue) {
      const std::string_view value = argv[++i];
      unsigned seconds = 0;
      const auto [end, failed] = std::from_chars(value.data(), value.data() + value.size(), seconds);
      if (failed != std::errc{} || end != value.data() + value.size() || seconds == 0) {
        std::fprintf(stderr, "cambrel-search-provider: --idle-seconds takes a whole number above 0\n");
        return 2;
      }
      options.idleSeconds = seconds;
    } else if (word == "--program" && hasValue) {
      options.program = argv[++i];
    } else if (word == "--flags" && hasValue) {
      options.flagsFolder = argv[++i];
    } else {
      std::fprintf(stderr, "usage: cambrel-search-provider [--idle-seconds N] [--program PATH] [--flags FOLDER]\n");
      return 2;
    }
  }
  return cambrel::search::runSearchService(options);
}
