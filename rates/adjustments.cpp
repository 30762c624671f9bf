/*
 * Turns stored adjustments into the rates that conversions use, and into badge text.
 * effectiveRates works on columns of doubles indexed like the market's entries: fees first, then
 * own rates computed from the fee column, so neither the order of adjustments nor another own rate
 * affects the result. The memo skips that work while both input tables are the same objects.
 */
#include "rates/adjustments.h"

#include "rates/json_writer.h"
#include "rates/numbers.h"

#include <cmath>
#include <utility>
#include <vector>

namespace cambrel {

using Json = nlohmann::ordered_json;

std::optional<Adjustment> adjustmentFromJson(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  auto kind = value.find("kind");
  if (kind == value.end() || !kind->is_string()) return std::nullopt;
  if (*kind == "fee") {
    auto percent = value.find("percent");
    if (percent == value.end() || !percent->is_number()) return std::nullopt;
    return Adjustment::fee(percent->get<double>());
  }
  if (*kind == "rate") {
    auto per = value.find("per");
    auto rate = value.find("value");
    if (per == value.end() || !per->is_string() || rate == value.end() || !rate->is_number()) return std::nullopt;
    auto flipped = value.find("flipped");
    // A `flipped` that is missing or not a boolean reads as false and does not reject the
    // adjustment.
    const bool isFlipped = flipped != value.end() && flipped->is_boolean() && flipped->get<bool>();
    return Adjustment::rate(per->get<std::string>(), rate->get<double>(), isFlipped);
  }
  return std::nullopt;
}

Json toJson(const Adjustment& adjustment) { return fieldsJson(adjustment); }

RatesMap effectiveRates(const RatesMap& market, const AdjustmentMap& adjustments) {
  const auto& entries = market.entries();
  const auto indexOf = [&](std::string_view code) -> std::optional<std::size_t> {
    const RatesMap::Entry* entry = market.find(code);
    if (entry == nullptr) return std::nullopt;
    // find returns a pointer into the entries array, so the difference is the index.
    return static_cast<std::size_t>(entry - entries.data());
  };

  std::vector<double> fee(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) fee[i] = entries[i].rate;
  for (const auto& [code, adjustment] : adjustments) {
    if (adjustment.kind != AdjustmentKind::Fee) continue;
    const auto i = indexOf(code);
    // Written as a negation so that NaN is skipped as well; -100 itself would divide by zero.
    if (!i || entries[*i].rate == 0 || !(adjustment.percent > -100)) continue;
    // A 10% fee on a rate of 2.2 gives about 2: fewer units now buy the same amount.
    fee[*i] = entries[*i].rate / (1 + adjustment.percent / 100);
  }

  std::vector<double> result = fee;
  for (const auto& [code, adjustment] : adjustments) {
    if (adjustment.kind != AdjustmentKind::Rate) continue;
    const auto i = indexOf(code);
    const auto per = indexOf(adjustment.per);
    if (!i || !per || entries[*i].rate == 0 || fee[*per] == 0 || !(adjustment.value > 0)) continue;
    // With `per` at 0.9 and a value of 1.2, the result is 0.75, or 1.08 when flipped.
    result[*i] = adjustment.flipped ? fee[*per] * adjustment.value : fee[*per] / adjustment.value;
  }

  std::vector<std::pair<std::string, double>> pairs;
  pairs.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) pairs.emplace_back(entries[i].code, result[i]);
  return RatesMap(pairs);
}

RatesTable EffectiveRatesMemo::operator()(const RatesTable& market, const AdjustmentsTable& adjustments) {
  // Compares pointers, not contents. Testing result_ first makes the initial call compute even
  // when both tables are null.
  if (result_ && market == market_ && adjustments == adjustments_) return result_;
  static const AdjustmentMap kNone;
  auto result = std::make_shared<const RatesMap>(
      effectiveRates(market ? *market : RatesMap(), adjustments ? *adjustments : kNone));
  market_ = market;
  adjustments_ = adjustments;
  result_ = result;
  return result;
}

std::optional<std::string> adjustmentBadge(const Adjustment* adjustment) {
  if (adjustment == nullptr) return std::nullopt;
  switch (adjustment->kind) {
    case AdjustmentKind::Rate: return std::string("Your rate");
    case AdjustmentKind::Fee: break;
  }
  // The sign is added separately below, so the number must not carry its own.
  const double magnitude = std::abs(adjustment->percent);
  std::string number = shortestNumeral(magnitude);
  // Plain from 0.000001 upward, however large; only tiny fees take the exponent form.
  if (magnitude >= 1e21 && std::isfinite(magnitude)) number = Decimal::fromDouble(magnitude)->toFixed();
  const char* sign = adjustment->percent < 0 ? "\u2212" : "+";
  return sign + number + "% fee";
}

}  // namespace cambrel
