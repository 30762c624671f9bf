// `cambrel` with arguments: --help, --version, calc and rates, answered in the terminal before any
// window or display exists. The user's list, rates and adjustments come from the saved record
// through the store's own restore, so the terminal and the window agree; nothing is ever written.
#pragma once

#include "cli/past_files.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace cambrel::cli {

// Exit statuses: 0 answered, 1 the expression or a currency was refused, 2 the words were.
inline constexpr int kExitRefused = 1;
inline constexpr int kExitUsage = 2;

struct Environment {
  // The saved record's text, none when there is none; asked only by calc and rates.
  std::function<std::optional<std::string>()> readRecord;
  std::string localeTag;  // BCP 47, such as "de-DE"
  std::int64_t nowMs = 0;
  // Past days and series (--on, --series): the relay's address (empty: the one compiled in), the
  // folder for copies of what was fetched (empty: none kept) and the getter (empty: the network
  // module, opened on first use) with the CA it trusts instead of the system's (test builds only).
  std::string ratesAddress;
  std::filesystem::path cacheFolder;
  HttpsGetter httpsGet;
  std::optional<std::string> caBundle;
};

// `args` are the words after the program's name, at least one.
int runCommandLine(const std::vector<std::string>& args, const Environment& environment, std::ostream& out,
                   std::ostream& err);

// The usage text --help prints, and its first lines, which follow the message of a refused word.
std::string usageText();
std::string usageSynopsis();

// The user's locale for numbers from the POSIX variables, the first one set of LC_ALL, LC_NUMERIC
// and LANG: "de_DE.UTF-8@euro" gives "de-DE"; unset, "C", "POSIX" and names of no language give
// "en-US", as the window's web view reports them.
std::string localeTagFromEnvironment(const char* lcAll, const char* lcNumeric, const char* lang);

}  // namespace cambrel::cli
