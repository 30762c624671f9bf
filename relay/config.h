// RelayConfig is the relay's configuration file read into values: the upstream sources, the origins
// allowed to read the table and the thresholds of the round's checks. parseConfig refuses a file that
// would make the relay do something other than it reads, naming the member ("sources[1].url").
#pragma once

#include "base/result.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cambrel::relay {

enum class SourceKind { EcbXml, UsdJson, Json };

struct SourceConfig {
  std::string name;
  SourceKind kind = SourceKind::Json;
  std::string url;       // https only
  std::string homepage;  // shown by the program as the table's source link
  int priority = 1;      // 1 is the first choice
  long timeoutMs = 20000;
  double maxAgeHours = 96;
  std::size_t maxBytes = 2 * 1024 * 1024;
  // Generic JSON sources only: where the base code, the rates object and the time stand.
  std::string baseMember = "base";
  std::string ratesMember = "rates";
  std::string timeMember = "date";
  // ECB sources only: a file of past days in the same format (the full history or the last 90 days),
  // read by `backfill`; empty when the source publishes none.
  std::string historyUrl;
  std::size_t historyMaxBytes = 64 * 1024 * 1024;
  long historyTimeoutMs = 300000;
};

struct RelayConfig {
  std::vector<SourceConfig> sources;  // by priority, first choice first
  // Origins whose pages may read the table across origins; the desktop program's page by default.
  std::vector<std::string> allowOrigins = {"cambrel://localhost"};
  double jumpPercent = 20;
  double agreePercent = 1.5;
  // More unconfirmed jumps than this in one round look like a broken source: nothing is published.
  int maxJumps = 5;
  int intervalMinutes = 30;
  // Tests only: a CA file trusted instead of the system's.
  std::optional<std::string> caBundle;
};

Result<RelayConfig> parseConfig(std::string_view text);
Result<RelayConfig> loadConfig(const std::filesystem::path& path);

std::string_view kindName(SourceKind kind);

}  // namespace cambrel::relay
