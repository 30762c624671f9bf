// The rules of the calculation history: what an entry of the current state holds, when a new entry
// is skipped, merged into the newest one or put in front, and the day labels the history sheet
// groups by. All pure; the store's recordHistory action applies them.
#pragma once

#include "services/locale.h"
#include "state/app_state.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cambrel {

inline constexpr std::size_t kHistoryLimit = 100;
// Recordings closer than this that extend or shorten the newest entry replace it.
inline constexpr std::int64_t kHistoryMergeMs = 60000;

// Lower-case base 36 without leading zeros: 1700000000000 is "loyw3v28".
std::string toBase36(std::int64_t value);

// The entry recordHistory would store for this state at `nowMs`: none while the expression is
// fresh or recording is off, and none when the trimmed expression has no value or is worth zero.
// Currencies the rates cannot reach are left out of `values`; the active one is always there.
std::optional<HistoryEntry> historyEntryFor(const AppState& state, std::int64_t nowMs, LocaleService& locale);

// Looks only at the newest entry. Returns `list` itself when the entry is skipped (same expression,
// or a plain number worth the same as the head); replaces the head, keeping its id, when one
// expression extends the other within kHistoryMergeMs; otherwise puts the entry in front and keeps
// kHistoryLimit entries.
HistoryList pushHistory(const HistoryList& list, HistoryEntry entry);

// "Today", "Yesterday", else the local date: "Sat, Oct 31" this year, "Oct 31, 2025" another year.
std::string dayLabel(std::int64_t at, std::int64_t nowMs, LocaleService& locale);

struct HistoryGroup {
  std::string label;
  std::vector<const HistoryEntry*> entries;  // point into the list given
};

// Runs of neighbouring entries with the same label, in list order.
std::vector<HistoryGroup> groupByDay(const std::vector<HistoryEntry>& list, std::int64_t nowMs,
                                     LocaleService& locale);

}  // namespace cambrel
