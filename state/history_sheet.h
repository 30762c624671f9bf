// The history sheet's view model: the entries grouped by day at the current time, each with its
// calculation, amount, time and other-currency texts made from the stored values, and the empty
// form's text. It changes nothing; the view calls restoreHistory, removeHistory and clearHistory.
#pragma once

#include "services/locale.h"
#include "state/app_state.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cambrel {

struct HistoryItemModel {
  std::string id;
  std::size_t index = 0;   // position in the state's history
  std::string expression;  // "12 + 5 = " for a calculation, empty for a plain number
  std::string amount;      // "17.00 USD"
  std::string time;        // "9:41 AM"
  std::string others;      // "15.23 EUR · 12.70 GBP", empty when only the active currency was stored
};

struct HistorySectionModel {
  std::string label;  // "Today", "Yesterday", "Sat, Oct 31", "Oct 31, 2025"
  std::vector<HistoryItemModel> items;
};

struct HistorySheetModel {
  std::vector<HistorySectionModel> sections;  // none when the history is empty
  std::string emptyText;                      // for the current keepHistory
  std::string title;
  std::string clear;         // the action beside the title, "Clear all?" while it asks again
  std::string clearConfirm;
  std::string deleteLabel;   // each row's delete button
  std::string footnote;      // under the sections
};

// The members the page sees, in its order: web/js_values.h and the case tables read them from here.
template <class F>
void fields(const HistoryItemModel& i, F&& f) {
  f("id", i.id), f("index", i.index), f("expression", i.expression), f("amount", i.amount), f("time", i.time),
      f("others", i.others);
}
template <class F>
void fields(const HistorySectionModel& s, F&& f) {
  f("label", s.label), f("items", s.items);
}
template <class F>
void fields(const HistorySheetModel& m, F&& f) {
  f("sections", m.sections), f("emptyText", m.emptyText), f("title", m.title), f("clear", m.clear),
      f("clearConfirm", m.clearConfirm), f("deleteLabel", m.deleteLabel), f("footnote", m.footnote);
}

// A stored amount shown for its code: "1234.5" in USD is "1,234.50 USD"; "—" stands for text that is
// not a number.
std::string historyAmountText(std::string_view stored, std::string_view code, LocaleService& locale);

HistorySheetModel historySheetModel(const AppState& state, std::int64_t nowMs, LocaleService& locale);

}  // namespace cambrel
