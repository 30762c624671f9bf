// Loads the tables of past days from the relay's origin (history/index.json, then
// history/YYYY-MM-DD.json) and keeps the last kPastDaysKept of them, with the index, under their own
// storage key, so that a day looked at once shows again without a network. It asks only when called:
// the live table's schedule knows nothing of it.
#pragma once

#include "base/result.h"
#include "rates/day_index.h"
#include "services/clock.h"
#include "services/http.h"
#include "services/storage.h"
#include "state/kept_files.h"
#include "state/past_day.h"
#include "state/relay_files.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace cambrel {

inline constexpr std::string_view kPastDaysKey = "cambrel.pastDays";
inline constexpr std::size_t kPastDaysKept = 60;
// The index grows by a day each day; within this much of the last fetch the held one is used.
inline constexpr std::int64_t kDayIndexFreshMs = 3600000;

enum class PastDayFailure {
  Malformed,    // not a day
  BeforeFirst,  // before the first day with rates
  AfterToday,   // still to come
  Unavailable,  // neither the relay nor the kept copies have it
};

// The last calendar day that has begun anywhere on earth (UTC+14): a day the user may ask for.
std::int64_t latestDay(std::int64_t nowMs);

class PastDayLoader {
 public:
  using Done = std::function<void(Result<PastDayPtr, PastDayFailure>)>;

  // The services and `endpoint` (the store's live table's address, which its host may change) must
  // outlive the loader.
  PastDayLoader(HttpClient& http, Storage& storage, Clock& clock, const std::string& endpoint);
  ~PastDayLoader();
  PastDayLoader(const PastDayLoader&) = delete;
  PastDayLoader& operator=(const PastDayLoader&) = delete;

  // `asked` is "YYYY-MM-DD". `done` runs once: at once for a malformed or future day and for a day
  // kept already, else when the relay has answered. A loader gone by then calls nothing.
  void load(std::string_view asked, Done done);

  // The index as last fetched or kept, when there is one.
  const std::optional<DayIndex>& index();

 private:
  void withIndex(std::function<void(const std::optional<DayIndex>&)> next);
  void finish(std::int64_t asked, std::int64_t day, const Done& done);
  RatesDocumentPtr keptDay(std::int64_t day);
  void keep(std::int64_t day, const RatesDocument& table);
  void loadKept();
  void writeKept();

  RelayFiles relay_;
  Clock& clock_;
  // Kept as {"index": ..., "days": [["2024-03-14", table], ...]}.
  KeptFiles days_;
  std::optional<DayIndex> index_;
  std::int64_t indexFetchedAt_ = 0;
  bool indexFetched_ = false;
};

}  // namespace cambrel
