// One round of the relay: ask every source at once, merge, check, publish. The report says per source
// what happened and why a round published nothing; the last good latest.json then stays.
#pragma once

#include "relay/config.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cambrel::relay {

struct SourceReport {
  std::string name;
  bool answered = false;  // a readable table came back
  bool fresh = false;
  bool used = false;      // gave at least one rate to the table
  std::string failure;    // when not answered or not fresh: a few fixed words ("timeout", "stale")
  std::optional<std::int64_t> updatedMs;
  std::size_t codes = 0;
};

struct RoundReport {
  std::int64_t startedMs = 0;
  std::int64_t endedMs = 0;
  std::vector<SourceReport> sources;
  bool published = false;  // a table passed and was written (its bytes may be unchanged)
  std::string refusal;     // why nothing was published
  std::vector<std::string> notes;
  std::vector<std::string> keptCodes;
  std::vector<std::string> heldCodes;
  std::vector<std::string> droppedRates;  // "ZZZ from s3: not a code the program knows, ..."
  std::optional<std::string> servedUpdatedAt;  // the table latest.json holds after the round
};

using NowFunction = std::function<std::int64_t()>;

RoundReport runRound(const RelayConfig& config, const std::filesystem::path& dir, const NowFunction& now);

// One line per source, then the notes, then what was published.
std::vector<std::string> logLines(const RoundReport& report);

std::int64_t wallClockMs();

}  // namespace cambrel::relay
