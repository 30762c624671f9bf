// Rate adjustments: a percentage fee on a currency or a rate of the user's own, how they turn the
// market table into the effective one every conversion runs through, and the badge that marks an
// adjusted currency. The editor's value ranges are the editor's; effectiveRates only guards itself.
#pragma once

#include "rates/rates_map.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>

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

using AdjustmentMap = std::map<std::string, Adjustment, std::less<>>;
using AdjustmentsTable = std::shared_ptr<const AdjustmentMap>;

// {"kind":"fee","percent":3} or {"kind":"rate","per":"EUR","value":1.15[,"flipped":true]}; no value
// for any other shape. `flipped` is written only when true.
std::optional<Adjustment> adjustmentFromJson(const nlohmann::ordered_json& value);
nlohmann::ordered_json toJson(const Adjustment& adjustment);

// A new table in the market's order, in doubles: a fee divides the market rate by 1 + percent/100
// (when percent > -100), an own rate is the fee-adjusted rate of `per` divided by value (times value
// when flipped), when value > 0 and both rates are non-zero. Own rates never chain. Anything that
// fails a guard keeps its market rate.
RatesMap effectiveRates(const RatesMap& market, const AdjustmentMap& adjustments);

// effectiveRates with one memo entry: the same pair of table objects gives the same result object.
// Sound because tables are never changed in place; the entry keeps its inputs alive, so an address
// cannot come back as another table.
RatesTable selectEffectiveRates(const RatesTable& market, const AdjustmentsTable& adjustments);

// None for none, "Your rate" for an own rate, else "+3% fee", "+0% fee", "−1.5% fee" (U+2212), the
// number unlocalised and in exponent form below 0.000001 ("+1e-7% fee").
std::optional<std::string> adjustmentBadge(const Adjustment* adjustment);

}  // namespace cambrel
