/*
 * Reads, writes and searches the list of days that have a rates table. dayIndexFromJson() accepts
 * only a consistent index, and chooseDay() walks back through its marks to the nearest day with
 * data.
 */
#include "rates/day_index.h"

#include "rates/civil_day.h"

#include <algorithm>

namespace cambrel {

namespace {
// 146400 marks, one for each day of 400 years.
constexpr std::size_t kMaxIndexDays = 400 * 366;
}

std::optional<DayIndex> dayIndexFromJson(const nlohmann::ordered_json& value) {
  if (!value.is_object()) return std::nullopt;
  const auto first = value.find("first");
  const auto last = value.find("last");
  const auto days = value.find("days");
  if (first == value.end() || last == value.end() || days == value.end()) return std::nullopt;
  if (!first->is_string() || !last->is_string() || !days->is_string()) return std::nullopt;
  // get_ref() throws on another JSON type, so the string checks above must come first.
  const auto from = parseIsoDay(first->get_ref<const std::string&>());
  const auto to = parseIsoDay(last->get_ref<const std::string&>());
  const std::string& marks = days->get_ref<const std::string&>();
  if (!from || !to || *to < *from || marks.size() > kMaxIndexDays) return std::nullopt;
  // Both ends count: 9 to 16 March needs 16 - 9 + 1 = 8 marks. This also makes `marks` non-empty
  // for front() and back() below.
  if (static_cast<std::int64_t>(marks.size()) != *to - *from + 1) return std::nullopt;
  if (marks.find_first_not_of("01") != std::string::npos || marks.front() != '1' || marks.back() != '1') {
    return std::nullopt;
  }
  return DayIndex{*from, marks};
}

nlohmann::ordered_json toJson(const DayIndex& index) {
  return {{"first", isoDay(index.first)}, {"last", isoDay(index.last())}, {"days", index.days}};
}

DayChoice chooseDay(const DayIndex& index, std::int64_t asked, std::int64_t today) {
  if (asked > today) return {std::nullopt, DayRefusal::AfterToday};
  if (asked < index.first) return {std::nullopt, DayRefusal::BeforeFirst};
  for (std::int64_t day = std::min(asked, index.last()); day >= index.first; --day) {
    // With a day present the refusal is only a filler and carries no meaning.
    if (index.has(day)) return {day, DayRefusal::Malformed};
  }
  return {std::nullopt, DayRefusal::BeforeFirst};
}

}  // namespace cambrel
