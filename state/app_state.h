// AppState is the one state record of the interface. Its list, table and map fields are shared,
// immutable objects: an action builds a new record in which every field it did not set is the very
// same object as before, so views and caches recognise an unchanged field by identity. This file
// holds the record and the small rules about its contents; the actions are in app_store.h.
#pragma once

#include "base/currency_code.h"
#include "base/named_enum.h"
#include "rates/adjustments.h"
#include "rates/rates_document.h"
#include "state/past_day.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cambrel {

using CurrencyList = std::shared_ptr<const std::vector<std::string>>;

// Stored amounts (plain decimal text) by currency code, in the order of the currency list at
// recording time; the record and the page hold them as an object of code → amount.
struct HistoryValues : std::vector<std::pair<std::string, std::string>> {
  using vector::vector;
};

template <class F>
void keyedFields(const HistoryValues& values, F&& f) {
  for (const auto& [code, amount] : values) f(code, amount);
}

// One recorded calculation.
struct HistoryEntry {
  std::string id;
  std::int64_t at = 0;
  std::string active;
  std::string expr;
  HistoryValues values;

  const std::string* valueFor(std::string_view code) const;
  bool operator==(const HistoryEntry&) const = default;
};

// The saved record's, the page's and the test tables' members of an entry, in the record's order.
template <class F>
void fields(const HistoryEntry& e, F&& f) {
  f("id", e.id), f("at", e.at), f("active", e.active), f("expr", e.expr), f("values", e.values);
}

// Newest first, at most kHistoryLimit entries.
using HistoryList = std::shared_ptr<const std::vector<HistoryEntry>>;

enum class RefreshStatus { Idle, Loading, Error };
constexpr std::array<std::string_view, 3> enumNames(RefreshStatus) { return {"idle", "loading", "error"}; }

// "idle", "loading", "error".
std::string_view statusName(RefreshStatus status);

struct AppState {
  CurrencyList currencies;  // never empty, no duplicates
  std::string active;       // always listed
  std::string expr;
  bool fresh = false;
  RatesDocumentPtr rates;
  std::int64_t lastChecked = 0;
  RefreshStatus status = RefreshStatus::Idle;
  bool keypadOpen = true;
  AdjustmentsTable adjustments;
  HistoryList history;
  bool keepHistory = true;
  bool haptics = true;
  // The latest write of the record to one of the places it is kept failed; never saved itself.
  bool unsaved = false;
  // While the user looks at a past day, its table: every conversion runs through it instead of
  // `rates`. Neither saved nor in the page's snapshot; the page reads it through its own model.
  PastDayPtr pastDay;
};

// The members of the page's snapshot and of the saved record's state, in their order
// (web/bindings_state.cpp, state/state_writer.cpp); one that the record does not keep is passed as
// notSaved(member).
template <class F>
void fields(const AppState& s, F&& f) {
  f("currencies", s.currencies), f("active", s.active), f("expr", s.expr), f("fresh", notSaved(s.fresh)),
      f("rates", s.rates), f("lastChecked", s.lastChecked), f("status", notSaved(s.status)),
      f("keypadOpen", s.keypadOpen), f("adjustments", s.adjustments), f("history", s.history),
      f("keepHistory", s.keepHistory), f("haptics", s.haptics), f("unsaved", notSaved(s.unsaved));
}

using StatePtr = std::shared_ptr<const AppState>;

// True when the text holds "+", "*", "/", "%", "(" or ")", or a "-" after the first character:
// "-5" is a plain negative number, "5-3" and "-5+1" are calculations.
bool hasOperator(std::string_view text);

// Every character is one the keypad writes (engine/alphabet.h): no spaces.
bool isExpressionText(std::string_view text);

// evaluateLoose of the state's expression; computed afresh on every call.
std::optional<Decimal> currentResult(const AppState& state);

// The effective rates of the state (of the past day's table while one is shown), through the caller's
// one-entry memo.
RatesTable effectiveRatesOf(const AppState& state, EffectiveRatesMemo& memo);
// The same worked out afresh, for a caller that asks once.
RatesTable effectiveRatesOf(const AppState& state);

}  // namespace cambrel
