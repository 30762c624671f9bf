/*
 * Checks that the compiled-in rates document is one shared object whose header fields, entry order
 * and sampled rates match rates.json, and that it passes isValidRates when written as JSON.
 */
#include "rates/built_in_rates.h"

#include "tests/support/cases.h"

#include <gtest/gtest.h>

namespace cambrel {
namespace {

const auto kCases = testing::loadCases("rates.json");

TEST(BuiltInRates, HoldsTheShippedTableInItsOrder) {
  const auto& want = kCases["builtInRates"];
  const RatesDocument& doc = *builtInRates();
  EXPECT_EQ(builtInRates(), builtInRates()) << "one object for every caller";
  EXPECT_EQ(doc.base, "USD");
  EXPECT_EQ(doc.updatedAt, want["updatedAt"]);
  EXPECT_EQ(doc.source, want["source"].get<std::string>());
  ASSERT_TRUE(doc.sourceUrl.has_value());
  EXPECT_EQ(doc.sourceUrl->rfind("https://", 0), 0u);
  const auto& entries = doc.rates->entries();
  // Fatal, because front(), back() and entries[1] below need a filled table.
  ASSERT_EQ(entries.size(), want["count"].get<std::size_t>());
  EXPECT_EQ(entries.front().code, want["first"]);
  EXPECT_EQ(entries[1].code, want["second"]);
  EXPECT_EQ(entries.back().code, want["last"]);
  // Starts at 2 because USD leads the table outside the alphabetical order.
  for (std::size_t i = 2; i < entries.size(); ++i) EXPECT_LT(entries[i - 1].code, entries[i].code) << i;
  for (const auto& [code, rate] : want["rates"].items()) EXPECT_EQ(doc.rates->rate(code), rate.get<double>()) << code;
  EXPECT_TRUE(isValidRates(toJson(doc)));
}

}  // namespace
}  // namespace cambrel
