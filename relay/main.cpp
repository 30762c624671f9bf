// cambrel-relay: builds the rates document from the configured upstream sources and publishes it
// (fetch), or does so on a schedule while serving the folder (serve).
#include "rates/civil_day.h"
#include "relay/backfill.h"
#include "relay/config.h"
#include "relay/round.h"
#include "relay/serve.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace {

constexpr const char* kUsage =
    "usage: cambrel-relay fetch --config FILE --out DIR\n"
    "       cambrel-relay backfill --config FILE --out DIR [--from YYYY-MM-DD]\n"
    "       cambrel-relay serve --config FILE --dir DIR --listen ADDR:PORT [--tls-cert FILE --tls-key FILE]\n"
    "                           [--threads N] [--max-connections N] [--max-per-address N]\n"
    "\n"
    "fetch  asks every configured source once, checks and merges their rates and publishes\n"
    "       DIR/latest.json, DIR/history/YYYY-MM-DD.json, DIR/history/index.json and DIR/series/;\n"
    "       exit status 0 when a table was published, 1 when nothing was (the last good latest.json\n"
    "       stays), 2 for a bad command line or config.\n"
    "backfill  writes DIR/history/YYYY-MM-DD.json of every past day (from --from on) that the sources\n"
    "       with a historyUrl publish, keeping the days already there, then the index and series;\n"
    "       exit status 0 when done, 1 when no source gave a history or a file could not be written.\n"
    "serve  does the same every intervalMinutes and serves DIR over HTTP (HTTPS with --tls-cert):\n"
    "       /latest.json, /history/..., /series/... and /healthz, with N threads (default: one per\n"
    "       processor), at most --max-connections at once (default 4096, fewer when ulimit -n is\n"
    "       lower) and --max-per-address from one client address (default 64; 0 for no cap).\n";

// A null `problem` means the help was asked for and goes to stdout; otherwise the problem and the
// text go to stderr. It returns 2 either way, so a caller can return the call directly.
int usage(const char* problem) {
  if (problem) std::fprintf(stderr, "cambrel-relay: %s\n", problem);
  std::fputs(kUsage, problem ? stderr : stdout);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // The comma operator discards usage's 2, because asking for help is a success.
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) return usage(nullptr), 0;
  if (argc < 2) return usage("a command is needed");
  const std::string command = argv[1];
  if (command != "fetch" && command != "serve" && command != "backfill") return usage(("unknown command " + command).c_str());
  std::map<std::string, std::string> options;
  // Every option takes exactly one value, so the arguments are walked in pairs. A repeated option
  // keeps its last value, and an option that belongs to another command is accepted but not read.
  for (int i = 2; i < argc; i += 2) {
    const std::string name = argv[i];
    static const char* known[] = {"--config",   "--out",     "--dir",     "--listen",          "--tls-cert",
                                  "--tls-key",  "--threads", "--from",    "--max-connections", "--max-per-address"};
    if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return name == k; }) == std::end(known)) {
      return usage(("unknown option " + name).c_str());
    }
    // With an odd number of arguments the last name has nothing after it, and argv[i + 1] would be
    // the null that ends argv.
    if (i + 1 >= argc) return usage((name + " needs a value").c_str());
    options[name] = argv[i + 1];
  }
  if (!options.contains("--config")) return usage("--config is needed");
  // Loaded before the command's own options are checked, so a bad config is reported first, with
  // the same exit status 2 as a bad command line.
  auto config = cambrel::relay::loadConfig(options["--config"]);
  if (!config) {
    std::fprintf(stderr, "cambrel-relay: %s\n", config.error().message.c_str());
    return 2;
  }
  // libcurl's global set-up belongs before any thread uses the library, so it comes ahead of all
  // three commands.
  curl_global_init(CURL_GLOBAL_DEFAULT);

  if (command == "backfill") {
    if (!options.contains("--out")) return usage("--out is needed");
    // Stays empty without --from, which asks for every past day.
    std::optional<std::int64_t> from;
    if (options.contains("--from")) {
      from = cambrel::parseIsoDay(options["--from"]);
      if (!from) return usage("--from takes a day such as 1999-01-04");
    }
    const auto report = cambrel::relay::runBackfill(*config, options["--out"], from, cambrel::relay::wallClockMs);
    // The report is printed on failure too, so the log shows what was done before the exit status
    // tells the outcome.
    for (const std::string& line : report.lines) std::printf("%s\n", line.c_str());
    return report.ok ? 0 : 1;
  }

  if (command == "fetch") {
    if (!options.contains("--out")) return usage("--out is needed");
    const auto report = cambrel::relay::runRound(*config, options["--out"], cambrel::relay::wallClockMs);
    for (const std::string& line : cambrel::relay::logLines(report)) std::printf("%s\n", line.c_str());
    return report.published ? 0 : 1;
  }

  // Only serve gets this far: the other two commands have returned and unknown names were refused
  // at the start.
  if (!options.contains("--dir")) return usage("--dir is needed");
  if (!options.contains("--listen")) return usage("--listen is needed");
  const std::string listen = options["--listen"];
  // The last colon is the separator because an IPv6 address has colons of its own: "[::1]:8080"
  // splits into "[::1]" and "8080".
  const std::size_t colon = listen.rfind(':');
  cambrel::relay::ListenOptions where;
  where.host = listen.substr(0, colon);
  // The brackets only set the address apart from the port, so "[::1]" is passed on as "::1".
  if (where.host.size() > 2 && where.host.front() == '[') where.host = where.host.substr(1, where.host.size() - 2);
  char* end = nullptr;
  // Without a colon the port becomes -1 and `end` stays null, so the test below refuses the value.
  // For "80x" `end` stops at the x, which is refused as well.
  const long port = colon == std::string::npos ? -1 : std::strtol(listen.c_str() + colon + 1, &end, 10);
  if (port < 0 || port > 65535 || !end || *end != '\0' || where.host.empty()) {
    return usage("--listen takes ADDR:PORT, such as 127.0.0.1:8080");
  }
  where.port = static_cast<int>(port);
  where.tlsCertificate = options["--tls-cert"];
  where.tlsKey = options["--tls-key"];
  // Looking up a missing option gives an empty string, so this catches one being named without the
  // other. Both empty means plain HTTP.
  if (where.tlsCertificate.empty() != where.tlsKey.empty()) return usage("--tls-cert and --tls-key go together");
  // Ties each count option to the field it sets and its least value. The fields keep their
  // defaults when an option is absent, and 0 is allowed only for the per-address cap, where it
  // means no cap.
  struct {
    const char* name;
    unsigned* value;
    unsigned least;
  } counts[] = {{"--threads", &where.threads, 1}, {"--max-connections", &where.maxConnections, 1},
                {"--max-per-address", &where.maxPerAddress, 0}};
  for (const auto& count : counts) {
    if (!options.contains(count.name)) continue;
    const std::string& text = options[count.name];
    char* last = nullptr;
    const unsigned long n = std::strtoul(text.c_str(), &last, 10);
    // strtoul skips blanks and takes a sign, turning "-1" into a huge number, so the first
    // character must be a digit. A value too large for it comes back as its maximum and fails the
    // upper bound.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])) || *last != '\0' || n < count.least ||
        n > 1000000) {
      return usage((std::string(count.name) + " takes a whole number from " + std::to_string(count.least)).c_str());
    }
    *count.value = static_cast<unsigned>(n);
  }
  // Whatever runServe returns becomes the exit status.
  return cambrel::relay::runServe(*config, options["--dir"], where);
}
