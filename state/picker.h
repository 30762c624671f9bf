// The currency picker's sections for a search text: "Results" while the trimmed query is not empty,
// else "Popular" and "All currencies", each row marked when its code is listed. It changes nothing;
// a row's click is the view's addCurrency or removeCurrency.
#pragma once

#include "rates/catalogue.h"
#include "state/app_state.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cambrel {

struct PickerRow {
  std::string code;
  std::string name;
  std::optional<std::string> flag;  // flag image key; none shows the code
  bool listed = false;              // the check mark; otherwise the plus
  bool disabled = false;            // the only listed code, which cannot be removed
  bool operator==(const PickerRow&) const = default;
};

struct PickerSection {
  std::string title;
  std::vector<PickerRow> rows;  // empty: "No currency found"
};

// The members the page sees, in its order: web/js_values.h and the case tables read them from here.
template <class F>
void fields(const PickerRow& r, F&& f) {
  f("code", r.code), f("name", r.name), f("flag", r.flag), f("listed", r.listed), f("disabled", r.disabled);
}
template <class F>
void fields(const PickerSection& s, F&& f) {
  f("title", s.title), f("rows", s.rows);
}

// The query as matched: white space trimmed at both ends and lower-cased, both as the page's
// String#trim and String#toLowerCase do for the scripts currency names use (Latin, Greek,
// Cyrillic): "  EUR " is "eur", "KRÓNA" is "króna".
std::string pickerQuery(std::string_view text);

// Keeps the catalogue of the last rates table it saw, lower-cased for matching, so that a key press
// in the search field costs one pass over it.
class PickerModeler {
 public:
  explicit PickerModeler(LocaleService& locale) : locale_(locale) {}

  std::vector<PickerSection> sections(const AppState& state, std::string_view query);

 private:
  struct Item {
    CurrencyEntry entry;
    std::string lowerCode;
    std::string lowerName;
  };

  void useRates(const RatesTable& rates);
  PickerRow rowOf(const CurrencyEntry& entry, const std::vector<std::string>& currencies) const;

  LocaleService& locale_;
  RatesTable rates_;
  std::vector<Item> catalogue_;
};

}  // namespace cambrel
