// The relay's list of the days it holds a table for (history/index.json): the first day, the last,
// and one character per calendar day between them, "1" where that day's file exists. A client picks
// the day to load from it and never probes for files.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace cambrel {

struct DayIndex {
  std::int64_t first = 0;  // days since 1970-01-01
  std::string days;        // '1' or '0' per day from `first`, never empty, ending in '1'
  std::int64_t last() const { return first + static_cast<std::int64_t>(days.size()) - 1; }
  bool has(std::int64_t day) const {
    return day >= first && day <= last() && days[static_cast<std::size_t>(day - first)] == '1';
  }
};

// An index whose `days` covers `first` to `last` exactly, holds only "0" and "1" and has data on
// both ends; anything else is no index. Longer than a few centuries is refused too.
std::optional<DayIndex> dayIndexFromJson(const nlohmann::ordered_json& value);
nlohmann::ordered_json toJson(const DayIndex& index);

enum class DayRefusal { Malformed, BeforeFirst, AfterToday };

// The day whose table stands for `asked`: the last day with data at or before it; a day after the
// index's last but not after `today` takes the last. Refused: a day after `today`, and one before
// the first day with data.
struct DayChoice {
  std::optional<std::int64_t> day;
  DayRefusal refusal = DayRefusal::Malformed;
};
DayChoice chooseDay(const DayIndex& index, std::int64_t asked, std::int64_t today);

}  // namespace cambrel
