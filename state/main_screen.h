// The main screen's view model: every text and flag its rows, status line and keypad show, computed
// from one state record and the current time, so that the view only lays them out. It changes
// nothing; the view's own state (edit mode, open sheet, toast) stays with the view.
#pragma once

#include "rates/conversion.h"
#include "services/locale.h"
#include "state/app_state.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cambrel {

// The step by which a row's value text is made smaller so that it fits the row, from its length in
// characters: 0 up to 11, 1 for 12 to 14, 2 for 15 to 18, 3 longer. The page draws each step.
int valueTextSize(std::string_view valueText);

// What a row draws besides its amount. It changes with the list, the active row and the adjustments,
// never with typing alone: the page redraws a row only when its look is another object.
struct RowLook {
  std::string code;
  bool active = false;
  std::optional<std::string> badge;
  std::string name;
  std::optional<std::string> flag;  // flag image key; none shows the code
  bool canRemove = false;
  // Edit mode: the badge or "Market rate", and the accessible name "USD rate: market rate".
  std::string rateText;
  std::string rateLabel;
  bool operator==(const RowLook&) const = default;
};

// What typing changes in a row: written into the drawn row without a redraw.
struct RowAmount {
  std::string value;       // formatted amount, "—" when there is none
  std::string expression;  // the active row's calculation for display; empty without an operator
  int valueSize = 0;        // valueTextSize(value)
  bool operator==(const RowAmount&) const = default;
};

struct CurrencyRowModel {
  RowLook look;
  RowAmount amount;
  bool operator==(const CurrencyRowModel&) const = default;
};

struct StatusLineModel {
  bool offline = false;  // the last check failed: the struck-through Wi-Fi marker
  bool loading = false;  // the refresh icon spins
  std::string age;       // "5 minutes ago"; "—" for a time stamp that cannot be read
  // Everything before the source link: "Rates updated 5 minutes ago · ".
  std::string text;
  std::optional<std::string> source;
  std::optional<std::string> sourceUrl;
  // Beside the rates text while changes cannot be written: kUnsavedNotice, else none.
  std::optional<std::string> notice;
  bool operator==(const StatusLineModel&) const = default;
};

inline constexpr std::string_view kUnsavedNotice = "Changes are not being saved";

struct MainScreenModel {
  std::vector<CurrencyRowModel> rows;
  StatusLineModel status;
  std::string decimalLabel;  // the keypad's "." key shows the locale's separator
};

template <class F>
void fields(const RowLook& r, F&& f) {
  f("code", r.code), f("active", r.active), f("badge", r.badge), f("name", r.name), f("flag", r.flag),
      f("canRemove", r.canRemove), f("rateText", r.rateText), f("rateLabel", r.rateLabel);
}
template <class F>
void fields(const RowAmount& a, F&& f) {
  f("value", a.value), f("expression", a.expression), f("valueSize", a.valueSize);
}
template <class F>
void fields(const CurrencyRowModel& r, F&& f) {
  f("look", r.look), f("amount", r.amount);
}
template <class F>
void fields(const StatusLineModel& s, F&& f) {
  f("offline", s.offline), f("loading", s.loading), f("age", s.age), f("text", s.text), f("source", s.source),
      f("sourceUrl", s.sourceUrl), f("notice", s.notice);
}
template <class F>
void fields(const MainScreenModel& m, F&& f) {
  f("rows", m.rows), f("status", m.status), f("decimalLabel", m.decimalLabel);
}

// Each row's amount as the main screen shows it: the result itself in the active currency, else
// converted through the table (the amount divided once for all rows) and formatted for the row's
// code; "\u2014" where there is none.
class RowAmounts {
 public:
  RowAmounts(std::optional<Decimal> result, std::string_view active, const RatesMap& rates, LocaleService& locale);
  RowAmounts(const RowAmounts&) = delete;
  RowAmounts& operator=(const RowAmounts&) = delete;
  std::string of(std::string_view code) const;

 private:
  std::optional<Decimal> result_;
  std::string_view active_;
  LocaleService& locale_;
  std::optional<Conversion> conversion_;  // refers to result_
};

// Keeps what does not change while the program runs (the decimal label, currency names and flags)
// and each row's rate texts while the adjustments are the same table, so that a redraw on every key
// press works out only the amounts.
class MainScreenModeler {
 public:
  explicit MainScreenModeler(LocaleService& locale);
  MainScreenModel build(const AppState& state, std::int64_t nowMs);
  // The same into `model`, whose texts' storage is used again: on every key press that saves most
  // of the allocations.
  void build(const AppState& state, std::int64_t nowMs, MainScreenModel& model);

 private:
  struct Currency {
    std::string code;
    std::string name;
    std::optional<std::string> flag;
  };
  struct RateTexts {
    std::optional<std::string> badge;
    std::string rateText;
    std::string rateLabel;
  };
  const Currency& currencyOf(const std::string& code);
  const RateTexts& rateTextsOf(const std::string& code, const AppState& state);

  LocaleService& locale_;
  std::string decimalLabel_;
  std::vector<Currency> currencies_;
  AdjustmentsTable rateTextsFor_;
  std::vector<std::pair<std::string, RateTexts>> rateTexts_;
  EffectiveRatesMemo effectiveRates_;
};

}  // namespace cambrel
