// Reads the relay's ISO 8601 time stamps as points in time. It never formats them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace cambrel {

// Milliseconds since the Unix epoch for the date-time form the page's Date reads:
// "2026-10-31T00:02:31.000Z", "2026-10-31T02:02:31+02:00", "2026-10-31" (midnight UTC), years of
// four digits or a sign and six. A date-time without an offset is read as UTC, so that a table's age
// does not depend on the machine's zone. No value for anything else, an impossible date included.
std::optional<std::int64_t> parseTimestamp(std::string_view text);

}  // namespace cambrel
