// Reads an ECB file of many days (the full history since 1999, or the last 90 days: the daily file's
// shape with one <Cube time='…'> per day, newest first) into one table per day, each read and
// rebased by the daily adapter's own code. A day that cannot be read is left out and named; a file
// that is not well-formed XML is refused whole, since a cut download would otherwise pass for a
// shorter history.
#pragma once

#include "base/result.h"
#include "relay/upstream.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cambrel::relay {

struct DatedTable {
  std::int64_t day = 0;  // days since 1970-01-01 (rates/civil_day.h)
  UpstreamTable table;
};

struct EcbHistory {
  std::vector<DatedTable> days;       // oldest first, one per day
  std::vector<std::string> skipped;   // "2024-03-15: the table holds no rates"
};

Result<EcbHistory> parseEcbHistory(std::string_view body);

}  // namespace cambrel::relay
