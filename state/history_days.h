// The day of the rates a history entry was recorded at, for entries recorded while a past day was
// shown. Kept beside the saved record under its own storage key, joined by the entry's time (`at`),
// so that the record itself stays as it is. It watches the store: a new newest entry recorded while
// a past day is shown gets that day; entries that have left the history are dropped when the next
// day is written.
#pragma once

#include "services/storage.h"
#include "state/app_state.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

namespace cambrel {

inline constexpr std::string_view kHistoryDaysKey = "cambrel.historyDays";

class HistoryDays {
 public:
  // Reads what an earlier run kept; the storage must outlive this.
  explicit HistoryDays(Storage& storage);

  // A store listener's work (AppStore::subscribe).
  void observe(const AppState& next, const AppState& previous);

  // Days since 1970-01-01 of the entry's rates, none for an entry at the rates of its time.
  std::optional<std::int64_t> dayOf(std::int64_t at) const;

 private:
  void write();

  Storage& storage_;
  std::map<std::int64_t, std::int64_t> days_;
};

}  // namespace cambrel
