// Calendar days as the relay names its past tables: "2024-03-14", counted as days since 1970-01-01
// (proleptic Gregorian, UTC), so that stepping back a day or a week is plain arithmetic.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cambrel {

struct CivilDate {
  int year = 1970;
  unsigned month = 1;  // 1 to 12
  unsigned day = 1;    // 1 to 31
  bool operator==(const CivilDate&) const = default;
};

std::int64_t daysFromCivil(CivilDate date);
CivilDate civilFromDays(std::int64_t days);

// Exactly "YYYY-MM-DD" of a real date (no 30 February), years 1000 to 9999; no value otherwise.
std::optional<std::int64_t> parseIsoDay(std::string_view text);
std::string isoDay(std::int64_t days);

// 0 for Sunday to 6 for Saturday.
unsigned weekdayOf(std::int64_t days);

// The UTC calendar day a time in milliseconds since the epoch falls on.
std::int64_t utcDayOf(std::int64_t ms);

// English names as the window's texts use them: "Fri", "Mar".
std::string_view weekdayShortName(std::int64_t days);
std::string_view monthShortName(unsigned month);

}  // namespace cambrel
