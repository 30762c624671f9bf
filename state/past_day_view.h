// The texts of the past-day views: the chip that says whose rates the list shows while a past day
// is shown, the day picker, why a day cannot be shown, and a history entry's day. Dates are written
// as the window's English texts write them ("14 Mar 2024", "Fri 13 Mar 2026").
#pragma once

#include "state/app_state.h"
#include "state/past_day_loader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cambrel {

// "14 Mar 2024"; with the weekday "Fri 13 Mar 2026"; without the year "14 Mar".
std::string dayText(std::int64_t day, bool weekday = false, bool year = true);

struct PastDayChipModel {
  // "Rates of 14 Mar 2024 · European Central Bank", or for a day without rates
  // "Rates of Fri 13 Mar 2026, the last before Sun 15 Mar · European Central Bank".
  std::string text;
  std::string day;  // the table's day, "2024-03-14"
  std::string back;       // "Today"
  std::string backLabel;  // "Back to today's rates"
};

// None while the live table is shown.
std::optional<PastDayChipModel> pastDayChip(const AppState& state);

struct QuickDay {
  std::string label;  // "A week ago"
  std::string day;    // "2026-12-26"
};

struct DayPickerModel {
  std::string title;       // "Rates of another day"
  std::string intro;
  std::string fieldLabel;  // "Day"
  std::string show;        // "Show"
  std::string loading;     // "Loading…"
  std::string min;         // the first day with rates, when known
  std::string max;         // today
  std::string value;       // the day shown, else today
  std::vector<QuickDay> quick;
  std::optional<std::string> back;  // "Back to today's rates" while a past day is shown
};

DayPickerModel dayPickerModel(const AppState& state, const std::optional<DayIndex>& index, std::int64_t nowMs);

// "The rates of that day cannot be loaded. Check the connection and try again." and the like.
std::string pastDayFailureText(PastDayFailure failure, const std::optional<DayIndex>& index);

struct HistoryDayModel {
  std::string note;      // "at rates of 14 Mar" (with the year when it is not this year's)
  std::string day;       // "2024-03-14"
  std::string useDay;    // "At the rates of 14 Mar 2024"
  std::string useToday;  // "At today's rates"
};

HistoryDayModel historyDayModel(std::int64_t day, std::int64_t nowMs);

template <class F>
void fields(const PastDayChipModel& m, F&& f) {
  f("text", m.text), f("day", m.day), f("back", m.back), f("backLabel", m.backLabel);
}
template <class F>
void fields(const QuickDay& q, F&& f) {
  f("label", q.label), f("day", q.day);
}
template <class F>
void fields(const DayPickerModel& m, F&& f) {
  f("title", m.title), f("intro", m.intro), f("fieldLabel", m.fieldLabel), f("show", m.show), f("loading", m.loading),
      f("min", m.min), f("max", m.max), f("value", m.value), f("quick", m.quick), f("back", m.back);
}
template <class F>
void fields(const HistoryDayModel& m, F&& f) {
  f("note", m.note), f("day", m.day), f("useDay", m.useDay), f("useToday", m.useToday);
}

}  // namespace cambrel
