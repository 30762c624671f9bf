/*
 * Turns the state, the index and the time it is given into the words and dates of the past-day
 * views, without fetching or keeping anything. Days are handled as day numbers and written out
 * last, in two forms: dayText for reading and isoDay for the fields that carry a day as data.
 */
#include "state/past_day_view.h"

#include "rates/civil_day.h"

#include <algorithm>

namespace cambrel {

std::string dayText(std::int64_t day, bool weekday, bool year) {
  const CivilDate date = civilFromDays(day);
  std::string text;
  if (weekday) text.append(weekdayShortName(day)).push_back(' ');
  text += std::to_string(date.day);
  text.push_back(' ');
  text.append(monthShortName(date.month));
  if (year) text += " " + std::to_string(date.year);
  return text;
}

std::optional<PastDayChipModel> pastDayChip(const AppState& state) {
  if (!state.pastDay) return std::nullopt;
  const PastDay& past = *state.pastDay;
  PastDayChipModel chip;
  if (past.day == past.asked) {
    chip.text = "Rates of " + dayText(past.day);
  } else {
    // The asked day's year is left out when both share it. For 1 January 2026 answered by 31
    // December 2025 both years are written.
    const bool sameYear = civilFromDays(past.day).year == civilFromDays(past.asked).year;
    chip.text = "Rates of " + dayText(past.day, true) + ", the last before " + dayText(past.asked, true, !sameYear);
  }
  if (past.rates->source && !past.rates->source->empty()) chip.text += " \u00B7 " + *past.rates->source;
  chip.day = isoDay(past.day);
  chip.back = "Today";
  chip.backLabel = "Back to today's rates";
  return chip;
}

DayPickerModel dayPickerModel(const AppState& state, const std::optional<DayIndex>& index, std::int64_t nowMs) {
  const std::int64_t today = latestDay(nowMs);
  DayPickerModel m;
  m.title = "Rates of another day";
  m.intro = "Every row converts at that day's rates, with your fees and own rates, until you go back to today.";
  m.fieldLabel = "Day";
  m.show = "Show";
  m.loading = "Loading\u2026";
  m.min = index ? isoDay(index->first) : "";
  m.max = isoDay(today);
  // Opens on the day the user asked for, not on the earlier one whose table may stand for it.
  m.value = isoDay(state.pastDay ? state.pastDay->asked : today);
  const CivilDate now = civilFromDays(today);
  auto monthsBack = [&](int months) {
    CivilDate date = now;
    // May fall to zero or below, and the loop then borrows years: one month back from January
    // gives 0, hence December of the year before; twelve back from March gives -9, hence March
    // again.
    int month = static_cast<int>(date.month) - months;
    while (month < 1) month += 12, --date.year;
    date.month = static_cast<unsigned>(month);
    // 31 March a month back is the last of February.
    const CivilDate next = date.month == 12 ? CivilDate{date.year + 1, 1, 1} : CivilDate{date.year, date.month + 1, 1};
    // The length of a month is the distance between its first day and the next month's first,
    // which takes care of leap years. From 31 March 2026 a month back, it is 28 and the day
    // becomes 28 February.
    const auto length = static_cast<unsigned>(daysFromCivil(next) - daysFromCivil({date.year, date.month, 1}));
    date.day = std::min(date.day, length);
    return daysFromCivil(date);
  };
  m.quick = {{"Yesterday", isoDay(today - 1)}, {"A week ago", isoDay(today - 7)}, {"A month ago", isoDay(monthsBack(1))},
             {"A year ago", isoDay(monthsBack(12))}};
  if (state.pastDay) m.back = "Back to today's rates";
  return m;
}

std::string pastDayFailureText(PastDayFailure failure, const std::optional<DayIndex>& index) {
  switch (failure) {
    case PastDayFailure::Malformed: return "Choose a day.";
    case PastDayFailure::AfterToday: return "That day is still to come.";
    case PastDayFailure::BeforeFirst:
      return index ? "The rates go back to " + dayText(index->first) + "." : "There are no rates that far back.";
    // Leaves the switch for the general sentence below, which also serves a value outside the
    // cases.
    case PastDayFailure::Unavailable: break;
  }
  return "The rates of that day cannot be loaded. Check the connection and try again.";
}

HistoryDayModel historyDayModel(std::int64_t day, std::int64_t nowMs) {
  const bool thisYear = civilFromDays(day).year == civilFromDays(utcDayOf(nowMs)).year;
  return {"at rates of " + dayText(day, false, !thisYear), isoDay(day), "At the rates of " + dayText(day),
          "At today's rates"};
}

}  // namespace cambrel
