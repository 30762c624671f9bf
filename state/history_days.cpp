/*
 * Remembers which past day's rates a history entry used, in a map from the entry's time to a day
 * number. The constructor loads the map from storage; from then on observe compares two store
 * states, adds a day for a new entry, prunes and saves. Storage holds the days as ISO text under
 * decimal keys, and dayOf answers from memory alone.
 */
#include "state/history_days.h"

#include "rates/civil_day.h"
#include "rates/json_input.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <string>

namespace cambrel {

HistoryDays::HistoryDays(Storage& storage) : storage_(storage) {
  const auto text = storage_.read(kHistoryDaysKey);
  if (!text) return;
  const auto value = parseJsonInput(*text, JsonBounds{1u << 20, 2});
  if (!value || !value->is_object()) return;
  for (const auto& [key, day] : value->items()) {
    std::int64_t at = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), at);
    // The whole key must be a number: "12x" parses as 12 but stops before its end, so that item is
    // skipped and the others still load.
    if (error != std::errc() || end != key.data() + key.size() || !day.is_string()) continue;
    if (const auto parsed = parseIsoDay(day.get_ref<const std::string&>())) days_[at] = *parsed;
  }
}

void HistoryDays::observe(const AppState& next, const AppState& previous) {
  if (!next.pastDay || next.history == previous.history || !next.history || next.history->empty()) return;
  const HistoryEntry& head = next.history->front();
  // Deleting the newest entry also changes the head, but the new head's time was already in the
  // previous list, so it gets no day.
  const bool recorded = !previous.history || std::none_of(previous.history->begin(), previous.history->end(),
                                                          [&](const HistoryEntry& e) { return e.at == head.at; });
  if (!recorded) return;
  days_[head.at] = next.pastDay->day;
  std::erase_if(days_, [&](const auto& item) {
    return std::none_of(next.history->begin(), next.history->end(), [&](const HistoryEntry& e) { return e.at == item.first; });
  });
  write();
}

std::optional<std::int64_t> HistoryDays::dayOf(std::int64_t at) const {
  const auto it = days_.find(at);
  return it == days_.end() ? std::nullopt : std::optional(it->second);
}

void HistoryDays::write() {
  nlohmann::ordered_json record = nlohmann::ordered_json::object();
  for (const auto& [at, day] : days_) record[std::to_string(at)] = isoDay(day);
  storage_.write(kHistoryDaysKey, record.dump());
}

}  // namespace cambrel
