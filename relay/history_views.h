// The views of the published folder's past days that clients read instead of probing for files:
// history/index.json (which days have a table) and, per code, series/CODE/YYYY.json (a year of its
// daily USD rate) and series/CODE/weekly.json (one rate a week since the first day). They are worked
// out from the day files alone, so rebuilding them from scratch gives the same bytes as updating.
// Each file is replaced atomically and only when its bytes change.
#pragma once

#include "base/result.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace cambrel::relay {

struct ViewsWritten {
  std::size_t files = 0;  // index and series files whose bytes changed
};

// Rewrites the index, and the series of the years from `fromYear` on (every year when none) with the
// weekly entries from that year's first day. Years before `today`'s are closed: their files run
// through 31 December. A weekly file that cannot be extended is rebuilt from every day.
Result<ViewsWritten> writeHistoryViews(const std::filesystem::path& dir, std::optional<int> fromYear, std::int64_t today);

// After a round published today's table: the index, and only the series of the years since the
// index's last day before it (this year's, and last year's once at the turn of the year).
Result<ViewsWritten> updateHistoryViews(const std::filesystem::path& dir, std::int64_t nowMs);

}  // namespace cambrel::relay
