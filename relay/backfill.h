// `cambrel-relay backfill`: fills the folder's past days from the sources that publish a history
// (historyUrl), one history/YYYY-MM-DD.json per day that had rates, then the index and the series.
// A day file already there is kept as it is: a round's table of that day is the one that was served,
// and a second backfill finds every day done, so it changes no byte.
#pragma once

#include "relay/config.h"
#include "relay/round.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cambrel::relay {

struct BackfillReport {
  std::vector<std::string> lines;  // per source, then what was written
  std::size_t written = 0;         // day files written
  std::size_t kept = 0;            // day files already there
  bool ok = false;                 // at least one source gave a history and every file was written
};

// Days before `fromDay` and after the UTC day of `now` are left alone.
BackfillReport runBackfill(const RelayConfig& config, const std::filesystem::path& dir,
                           std::optional<std::int64_t> fromDay, const NowFunction& now);

}  // namespace cambrel::relay
