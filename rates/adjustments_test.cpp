/*
 * Checks how per-currency adjustments turn a market table into the rates used for conversion, with
 * most cases read from adjustments.json. JSON adjustments are parsed into a map, effectiveRates()
 * applies that map to a market table, and the result is checked both directly and through
 * convert(). The remaining tests pin down when the memo hands back an earlier result, which JSON
 * shapes parse, what the badge shows, and the order the map keeps.
 */
#include "rates/adjustments.h"

#include "rates/built_in_rates.h"
#include "rates/conversion.h"
#include "tests/support/icu_cases.h"
#include "tests/support/cases.h"
#include "tests/support/rates_cases.h"

#include <gtest/gtest.h>

namespace cambrel {
namespace {

using Json = nlohmann::ordered_json;
const auto kCases = testing::loadCases("adjustments.json");

AdjustmentMap adjustmentsOf(const Json& object) {
  AdjustmentMap out;
  // An adjustment that does not parse makes value() throw, so a bad case fails its test instead of
  // being skipped. The ordered JSON hands the codes over in file order.
  for (const auto& [code, value] : object.items()) out.emplace(code, adjustmentFromJson(value).value());
  return out;
}

TEST(EffectiveRates, Cases) {
  auto& locale = testing::icuLocale("en");
  for (const auto& c : kCases["effectiveRates"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    // The case is const, and operator[] on a const JSON object needs the key to exist, so optional
    // fields are tested with contains() first.
    const RatesMap market = c.contains("market") ? testing::ratesTableOf(c["market"]) : *builtInRates()->rates;
    const RatesMap got = effectiveRates(market, adjustmentsOf(c["adjustments"]));
    // The loops below index both tables with one counter, so a size mismatch has to end the test
    // here.
    ASSERT_EQ(got.size(), market.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got.entries()[i].code, market.entries()[i].code);
    if (c.value("sameAsMarket", false)) {
      for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got.entries()[i].rate, market.entries()[i].rate);
    }
    if (c.contains("rates")) {
      for (const auto& [code, rate] : c["rates"].items()) EXPECT_EQ(got.rate(code), rate.get<double>()) << code;
    }
    if (c.contains("convert")) {
      for (const auto& k : c["convert"]) {
        const auto value = convert(Decimal::fromText(k["amount"].get<std::string>()).value(), k["from"].get<std::string>(),
                                   k["to"].get<std::string>(), got);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->toFixed(), k["want"]);
        if (k.contains("stored")) {
          EXPECT_EQ(toStoredAmount(*value, k["to"].get<std::string>(), locale), k["stored"]);
        }
      }
    }
  }
}

TEST(EffectiveRates, TheMemoAnswersByIdentity) {
  EffectiveRatesMemo memo;
  const RatesTable market = builtInRates()->rates;
  const auto none = std::make_shared<const AdjustmentMap>();
  const RatesTable first = memo(market, none);
  // Comparing two shared pointers compares addresses, so this passes only if the memo returns the
  // very same table rather than an equal one.
  EXPECT_EQ(memo(market, none), first);
  // An equal but new map (a removal of an entry that was not there) is a new input.
  const auto same = std::make_shared<const AdjustmentMap>(*none);
  const RatesTable second = memo(market, same);
  // The test still holds `first`, so a newly built table cannot reuse its address and pass for it.
  EXPECT_NE(second, first);
  EXPECT_EQ(memo(market, same), second);
  const auto fee = std::make_shared<const AdjustmentMap>(AdjustmentMap{{"EUR", Adjustment::fee(3)}});
  const RatesTable third = memo(market, fee);
  // A 3 percent fee divides the market rate by 1.03: 0.895588 becomes about 0.869503 EUR per USD.
  // The expected value is the same double division, so exact equality is meant.
  EXPECT_EQ(third->rate("EUR"), 0.895588 / 1.03);
  EXPECT_EQ(market->rate("EUR"), 0.895588) << "the market table is left alone";
  // Same pairs in a new object: the market pointer counts as an input just as the adjustment
  // pointer does.
  const auto newer = std::make_shared<const RatesMap>(market->pairs());
  EXPECT_NE(memo(newer, fee), third);
}

TEST(Adjustments, JsonShapes) {
  for (const auto& c : kCases["adjustmentFromJson"]) {
    SCOPED_TRACE(c["in"].dump());
    const auto got = adjustmentFromJson(c["in"]);
    if (c["want"].is_null()) {
      EXPECT_FALSE(got.has_value());
    } else {
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(toJson(*got), c["want"]);
    }
  }
}

TEST(Adjustments, Badge) {
  for (const auto& c : kCases["adjustmentBadge"]) {
    SCOPED_TRACE(c["in"].dump());
    std::optional<Adjustment> adjustment;
    // A null input stands for a currency without an adjustment and reaches adjustmentBadge() as a
    // null pointer.
    if (!c["in"].is_null()) adjustment = adjustmentFromJson(c["in"]).value();
    const auto got = adjustmentBadge(adjustment ? &*adjustment : nullptr);
    if (c["want"].is_null()) {
      EXPECT_FALSE(got.has_value());
    } else {
      EXPECT_EQ(got, c["want"].get<std::string>());
    }
  }
}

TEST(Adjustments, KeepTheOrderTheyWereSetIn) {
  AdjustmentMap map{{"USD", Adjustment::fee(1)}, {"EUR", Adjustment::fee(2)}};
  map.insert({"CHF", Adjustment::fee(3)});
  EXPECT_FALSE(map.insert({"USD", Adjustment::fee(9)}).second);  // present: keeps place and value
  map.erase("EUR");
  // EUR was erased, so it returns at the end behind CHF instead of in its old second place.
  map.emplace("EUR", Adjustment::fee(4));
  std::vector<std::string> order;
  for (const auto& [code, adjustment] : map) order.push_back(code + "=" + std::to_string(int(adjustment.percent)));
  EXPECT_EQ(order, (std::vector<std::string>{"USD=1", "CHF=3", "EUR=4"}));
}

}  // namespace
}  // namespace cambrel
