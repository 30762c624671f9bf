// Rate adjustments: a percentage fee on a currency or a rate of the user's own, how they turn the
// market table into the effective one every conversion runs through, and the badge that marks an
// adjusted currency. The editor's value ranges are the editor's; effectiveRates only guards itself.
#pragma once

#include "rates/rates_map.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cambrel {

enum class AdjustmentKind { Fee, Rate };

struct Adjustment {
  AdjustmentKind kind = AdjustmentKind::Fee;
  // Fee: percent more that one unit of the currency is worth; negative for a discount.
  double percent = 0;
  // Own rate: 1 unit of the currency = value units of `per`; when flipped, 1 `per` = value units.
  std::string per;
  double value = 0;
  bool flipped = false;

  static Adjustment fee(double percent) { return Adjustment{AdjustmentKind::Fee, percent, {}, 0, false}; }
  static Adjustment rate(std::string per, double value, bool flipped = false) {
    return Adjustment{AdjustmentKind::Rate, 0, std::move(per), value, flipped};
  }
  bool operator==(const Adjustment&) const = default;
};

// The user's adjustments by currency code, in the order they were set: a new one goes to the end, and
// the saved record lists them in that order. Lookups are linear; a list holds a handful.
class AdjustmentMap {
 public:
  using value_type = std::pair<std::string, Adjustment>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  AdjustmentMap() = default;
  AdjustmentMap(std::initializer_list<value_type> items) {
    for (const auto& item : items) insert(item);
  }

  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }

  const_iterator find(std::string_view code) const {
    return std::find_if(items_.begin(), items_.end(), [&](const value_type& item) { return item.first == code; });
  }
  iterator find(std::string_view code) {
    return std::find_if(items_.begin(), items_.end(), [&](const value_type& item) { return item.first == code; });
  }
  // As with a map, a code already present keeps its place and its adjustment.
  std::pair<iterator, bool> insert(value_type item) {
    if (auto it = find(item.first); it != items_.end()) return {it, false};
    items_.push_back(std::move(item));
    return {items_.end() - 1, true};
  }
  std::pair<iterator, bool> emplace(std::string code, Adjustment adjustment) {
    return insert({std::move(code), std::move(adjustment)});
  }
  iterator erase(const_iterator it) { return items_.erase(it); }
  std::size_t erase(std::string_view code) {
    const auto it = find(code);
    if (it == items_.end()) return 0;
    items_.erase(it);
    return 1;
  }
  bool operator==(const AdjustmentMap&) const = default;

 private:
  std::vector<value_type> items_;
};
using AdjustmentsTable = std::shared_ptr<const AdjustmentMap>;

// Code → adjustment in the map's order, for the saved record's writer (base/fields.h).
template <class F>
void keyedFields(const AdjustmentMap& map, F&& f) {
  for (const auto& [code, adjustment] : map) f(code, adjustment);
}

// {"kind":"fee","percent":3} or {"kind":"rate","per":"EUR","value":1.15[,"flipped":true]}; no value
// for any other shape. `flipped` is written only when true.
std::optional<Adjustment> adjustmentFromJson(const nlohmann::ordered_json& value);
nlohmann::ordered_json toJson(const Adjustment& adjustment);

// The members of that shape in its order, for every writer: the saved record, the page's values
// (web/js_values.h) and toJson.
template <class F>
void fields(const Adjustment& a, F&& f) {
  switch (a.kind) {
    case AdjustmentKind::Fee:
      f("kind", std::string_view("fee")), f("percent", a.percent);
      return;
    case AdjustmentKind::Rate:
      f("kind", std::string_view("rate")), f("per", a.per), f("value", a.value);
      if (a.flipped) f("flipped", true);
      return;
  }
}

// A new table in the market's order, in doubles: a fee divides the market rate by 1 + percent/100
// (when percent > -100), an own rate is the fee-adjusted rate of `per` divided by value (times value
// when flipped), when value > 0 and both rates are non-zero. Own rates never chain. Anything that
// fails a guard keeps its market rate.
RatesMap effectiveRates(const RatesMap& market, const AdjustmentMap& adjustments);

// effectiveRates with one memo entry: the same pair of table objects gives the same result object.
// Sound because tables are never changed in place; the entry keeps its inputs alive, so an address
// cannot come back as another table. Each owner (a store, a screen's modeler) keeps its own.
class EffectiveRatesMemo {
 public:
  RatesTable operator()(const RatesTable& market, const AdjustmentsTable& adjustments);

 private:
  RatesTable market_;
  AdjustmentsTable adjustments_;
  RatesTable result_;
};

// None for none, "Your rate" for an own rate, else "+3% fee", "+0% fee", "−1.5% fee" (U+2212), the
// number unlocalised and in exponent form below 0.000001 ("+1e-7% fee").
std::optional<std::string> adjustmentBadge(const Adjustment* adjustment);

}  // namespace cambrel
