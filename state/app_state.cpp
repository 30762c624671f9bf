/*
 * Answers questions about a state or history entry without changing either; the conversion rates
 * come from the past day's table while one is set, otherwise from the current one.
 */
#include "state/app_state.h"

#include "engine/alphabet.h"
#include "engine/expression.h"

namespace cambrel {

// The pointer leads into this entry's own `values`, so it must not outlive the entry.
const std::string* HistoryEntry::valueFor(std::string_view code) const {
  for (const auto& [listed, amount] : values) {
    if (listed == code) return &amount;
  }
  return nullptr;
}

std::string_view statusName(RefreshStatus status) { return nameOf(status); }

bool hasOperator(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case '+':
      case '*':
      case '/':
      case '%':
      case '(':
      case ')': return true;
      case '-':
        // Only a minus at index 0 is a sign; "--5" counts through its second one.
        if (i > 0) return true;
        break;
      default: break;
    }
  }
  return false;
}

// Empty text passes.
bool isExpressionText(std::string_view text) {
  for (const char c : text) {
    if (!isExpressionChar(c)) return false;
  }
  return true;
}

std::optional<Decimal> currentResult(const AppState& state) { return evaluateLoose(state.expr); }

RatesTable effectiveRatesOf(const AppState& state, EffectiveRatesMemo& memo) {
  // A past day without a table does not fall back to `state.rates`; the memo then gets an empty
  // RatesTable.
  const RatesDocumentPtr& table = state.pastDay ? state.pastDay->rates : state.rates;
  return memo(table ? table->rates : RatesTable(), state.adjustments);
}

RatesTable effectiveRatesOf(const AppState& state) {
  EffectiveRatesMemo once;
  return effectiveRatesOf(state, once);
}

}  // namespace cambrel
