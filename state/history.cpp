/*
 * Turns the current calculation into a history record, folds that record into the list and splits
 * the list into day groups. historyEntryFor makes the entry that pushHistory then compares with
 * the front of the list, which has to be the newest one. pushHistory builds a new vector for a
 * change instead of editing the old one, so getting the same pointer back means that nothing
 * changed.
 */
#include "state/history.h"

#include "engine/alphabet.h"
#include "engine/expression.h"
#include "rates/conversion.h"

#include <algorithm>
#include <cmath>

namespace cambrel {

std::string toBase36(std::int64_t value) {
  if (value == 0) return "0";
  const bool negative = value < 0;
  // Through the unsigned magnitude so that the smallest int64 has one too.
  std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string digits;
  while (magnitude > 0) {
    digits += "0123456789abcdefghijklmnopqrstuvwxyz"[magnitude % 36];
    magnitude /= 36;
  }
  // Digits come out lowest first, so the sign is added last and the reversal brings it to the
  // front: -35 gives "z-", then "-z".
  if (negative) digits += '-';
  std::reverse(digits.begin(), digits.end());
  return digits;
}

std::optional<HistoryEntry> historyEntryFor(const AppState& state, std::int64_t nowMs, LocaleService& locale) {
  if (!state.keepHistory || state.fresh) return std::nullopt;
  const std::string_view calculation = withoutDanglingEnd(state.expr);
  const auto value = evaluateLoose(calculation);
  if (!value || value->isZero()) return std::nullopt;

  const RatesTable rates = effectiveRatesOf(state);
  HistoryEntry entry{toBase36(nowMs), nowMs, state.active, std::string(calculation), {}};
  for (const std::string& code : *state.currencies) {
    std::optional<Decimal> amount = value;
    // The active currency takes the evaluated value as it is and needs no rate; for the others a
    // null table or a missing rate gives no amount, and the code is skipped.
    if (code != state.active) amount = rates ? convert(*value, state.active, code, *rates) : std::nullopt;
    if (amount) entry.values.emplace_back(code, toStoredAmount(*amount, code, locale));
  }
  return entry;
}

HistoryList pushHistory(const HistoryList& list, HistoryEntry entry) {
  const bool empty = !list || list->empty();
  if (!empty && list->front().active == entry.active) {
    const HistoryEntry& head = list->front();
    const std::string* headAmount = head.valueFor(entry.active);
    const std::string* amount = entry.valueFor(entry.active);
    const bool sameAmount = headAmount != nullptr && amount != nullptr && *headAmount == *amount;
    // "10." after "10", or the previous result typed again.
    if (head.expr == entry.expr || (sameAmount && !hasOperator(entry.expr))) return list;
    const bool related = entry.expr.starts_with(head.expr) || head.expr.starts_with(entry.expr);
    if (related && entry.at - head.at < kHistoryMergeMs) {
      auto merged = std::make_shared<std::vector<HistoryEntry>>(*list);
      // The head keeps its id but takes the new time, so each merge restarts the minute: a head
      // from 1000 merged at 60999 accepts a related entry up to 120998.
      entry.id = head.id;
      merged->front() = std::move(entry);
      return merged;
    }
  }
  auto next = std::make_shared<std::vector<HistoryEntry>>();
  // One place is set aside for the new entry, so a full list of 100 keeps 99 and loses its last.
  const std::size_t kept = empty ? 0 : std::min(list->size(), kHistoryLimit - 1);
  next->reserve(kept + 1);
  next->push_back(std::move(entry));
  if (!empty) next->insert(next->end(), list->begin(), list->begin() + static_cast<std::ptrdiff_t>(kept));
  return next;
}

std::string dayLabel(std::int64_t at, std::int64_t nowMs, LocaleService& locale) {
  // Midnights are subtracted, not the times themselves, so 23:59 and 00:00 a minute later are one
  // day apart.
  const LocalDay then = locale.localDay(at);
  const LocalDay today = locale.localDay(nowMs);
  // Days of 23 or 25 hours still count as one.
  const double days = std::floor(static_cast<double>(today.midnightMs - then.midnightMs) / 86400000.0 + 0.5);
  if (days == 0) return "Today";
  if (days == 1) return "Yesterday";
  return locale.formatDate(at, then.year == today.year ? DateFields::WeekdayDayMonth : DateFields::DayMonthYear);
}

std::vector<HistoryGroup> groupByDay(const std::vector<HistoryEntry>& list, std::int64_t nowMs,
                                     LocaleService& locale) {
  std::vector<HistoryGroup> groups;
  for (const HistoryEntry& entry : list) {
    std::string label = dayLabel(entry.at, nowMs, locale);
    if (groups.empty() || groups.back().label != label) groups.push_back(HistoryGroup{std::move(label), {}});
    groups.back().entries.push_back(&entry);
  }
  return groups;
}

}  // namespace cambrel
