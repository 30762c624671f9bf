/*
 * Converts between calendar dates and day counts from 1970-01-01, and reads and writes the ISO
 * text form. daysFromCivil() and civilFromDays() are inverses, and parseIsoDay() relies on that to
 * reject dates that do not exist. The remaining functions work on the plain count and round
 * downwards, so days before 1970 work too.
 */
#include "rates/civil_day.h"

#include <array>
#include <cstdio>

namespace cambrel {

// Howard Hinnant's days-from-civil and civil-from-days, over eras of 400 years.
std::int64_t daysFromCivil(CivilDate date) {
  // Years are counted from March, which puts the leap day at the very end: January 2024 belongs to
  // year 2023 here.
  const std::int64_t y = date.year - (date.month <= 2 ? 1 : 0);
  // Division truncates towards zero, so negative years are shifted first: -1 gives era -1, not 0.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = (date.month + 9) % 12;
  // Five months from March have 153 days (31, 30, 31, 30, 31). For 1 April mp is 1, and (153 + 2)
  // / 5 = 31 days have passed.
  const std::int64_t doy = (153 * mp + 2) / 5 + date.day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era has 146097 days, and 719468 is the count from 0000-03-01 to 1970-01-01, so that
  // 1970-01-01 gives 0.
  return era * 146097 + doe - 719468;
}

CivilDate civilFromDays(std::int64_t days) {
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing by 365, otherwise the last days of a long run would
  // slip into the next year.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const auto day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
  const auto month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  return {static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0)), month, day};
}

std::optional<std::int64_t> parseIsoDay(std::string_view text) {
  // The length is checked first because the fixed positions below are read without further bounds
  // checks.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto number = [&](std::size_t from, std::size_t count) -> std::optional<int> {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  const auto year = number(0, 4), month = number(5, 2), day = number(8, 2);
  if (!year || !month || !day || *year < 1000 || *month < 1 || *month > 12 || *day < 1) return std::nullopt;
  const CivilDate date{*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day)};
  // The day has no upper limit yet: "2023-02-29" gives the same count as 1 March 2023.
  const std::int64_t days = daysFromCivil(date);
  // A day past the month's end comes back as another date.
  if (civilFromDays(days) != date) return std::nullopt;
  return days;
}

std::string isoDay(std::int64_t days) {
  const CivilDate date = civilFromDays(days);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", date.year, date.month, date.day);
  return text;
}

// The remainder of a negative count is negative, hence the added 7: day -1 gives (-1 + 7 + 4) % 7
// = 3, Wednesday.
unsigned weekdayOf(std::int64_t days) {
  // 1970-01-01 was a Thursday.
  return static_cast<unsigned>(((days % 7) + 7 + 4) % 7);
}

std::int64_t utcDayOf(std::int64_t ms) {
  constexpr std::int64_t kDayMs = 86400000;
  // Rounds down before the epoch as well: -1 ms is day -1, and so is -86400000 ms exactly.
  return ms >= 0 ? ms / kDayMs : -((-ms + kDayMs - 1) / kDayMs);
}

std::string_view weekdayShortName(std::int64_t days) {
  static constexpr std::array<std::string_view, 7> names{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  return names[weekdayOf(days)];
}

std::string_view monthShortName(unsigned month) {
  static constexpr std::array<std::string_view, 12> names{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return month >= 1 && month <= 12 ? names[month - 1] : std::string_view();
}

}  // namespace cambrel
