/*
 * Turns the stored history into display texts. historySheetModel fills the fixed labels first, so
 * that a state without a history still gives a usable empty sheet, then walks the day groups and
 * makes one row per entry. Amounts pass through historyAmountText, which formats the stored value
 * and does no conversion.
 */
#include "state/history_sheet.h"

#include "engine/decimal.h"
#include "rates/formatting.h"
#include "state/history.h"

namespace cambrel {

std::string historyAmountText(std::string_view stored, std::string_view code, LocaleService& locale) {
  const auto amount = Decimal::fromText(stored);
  return (amount ? formatAmount(*amount, code, locale) : std::string("\u2014")) + " " + std::string(code);
}

HistorySheetModel historySheetModel(const AppState& state, std::int64_t nowMs, LocaleService& locale) {
  HistorySheetModel model;
  model.emptyText = state.keepHistory
                        ? "Your sums and conversions will show up here, so you can look back or use one again."
                        : "History is off. You can turn it on in Settings.";
  model.title = "History";
  model.clear = "Clear";
  model.clearConfirm = "Clear all?";
  model.deleteLabel = "Delete from history";
  model.footnote = "Amounts use the rates at the time. Tap one to use it again with today's rates.";
  if (!state.history) return model;
  const std::vector<HistoryEntry>& list = *state.history;
  for (const HistoryGroup& group : groupByDay(list, nowMs, locale)) {
    HistorySectionModel section{group.label, {}};
    for (const HistoryEntry* entry : group.entries) {
      HistoryItemModel item;
      item.id = entry->id;
      // The group's entries are pointers into the state's own vector, so the distance from its
      // start is the position there, whatever the grouping. It holds only for this state's list.
      item.index = static_cast<std::size_t>(entry - list.data());
      if (hasOperator(entry->expr)) item.expression = formatExpression(entry->expr, locale) + " = ";
      // A hand-edited record may lack the active amount; the row still says which currency it was.
      const std::string* active = entry->valueFor(entry->active);
      // The dash is not a number either, so historyAmountText gives "— USD" for a missing amount.
      item.amount = historyAmountText(active ? *active : std::string_view("\u2014"), entry->active, locale);
      item.time = locale.formatTime(entry->at);
      for (const auto& [code, stored] : entry->values) {
        if (code == entry->active) continue;
        // The separator goes before each text but the first, so skipping the active currency
        // leaves no stray dot.
        if (!item.others.empty()) item.others += " \u00B7 ";
        item.others += historyAmountText(stored, code, locale);
      }
      section.items.push_back(std::move(item));
    }
    model.sections.push_back(std::move(section));
  }
  return model;
}

}  // namespace cambrel
