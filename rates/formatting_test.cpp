#include "rates/formatting.h"

#include "rates/built_in_rates.h"
#include "rates/conversion.h"
#include "tests/support/icu_cases.h"
#include "tests/support/cases.h"

#include <gtest/gtest.h>

namespace cambrel {
namespace {

using Json = nlohmann::ordered_json;
const auto kCases = testing::loadCases("formatting.json");

LocaleService& localeOf(const Json& c) { return testing::icuLocale(c["locale"].get<std::string>()); }

// Where a CLDR release differs, the table says why; this prints it beside a failure.
std::string trace(const Json& c) { return c.dump() + " (CLDR " + testing::cldrMajorVersion() + ")"; }

TEST(FormatAmount, Cases) {
  for (const auto& c : kCases["formatAmount"]) {
    SCOPED_TRACE(trace(c));
    const Json want = testing::expectation(c["want"]);
    ASSERT_TRUE(want.is_string()) << "no expectation for this CLDR release";
    const Decimal value = Decimal::fromText(c["amount"].get<std::string>()).value();
    EXPECT_EQ(formatAmount(value, c["code"].get<std::string>(), localeOf(c)), want.get<std::string>());
  }
}

TEST(FormatAmount, ConvertedAmounts) {
  for (const auto& c : kCases["formatConverted"]) {
    SCOPED_TRACE(trace(c));
    const auto value = convert(Decimal::fromText(c["amount"].get<std::string>()).value(), c["from"].get<std::string>(),
                               c["to"].get<std::string>(), *builtInRates()->rates);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(formatAmount(*value, c["to"].get<std::string>(), localeOf(c)), c["want"]);
  }
}

TEST(LocaleSeparators, Cases) {
  for (const auto& c : kCases["localeSeparators"]) {
    SCOPED_TRACE(trace(c));
    EXPECT_EQ(localeSeparators(localeOf(c)), c["want"]);
  }
}

TEST(FormatExpression, Cases) {
  for (const auto& c : kCases["formatExpression"]) {
    SCOPED_TRACE(trace(c));
    const Json want = testing::expectation(c["want"]);
    ASSERT_TRUE(want.is_string()) << "no expectation for this CLDR release";
    EXPECT_EQ(formatExpression(c["expr"].get<std::string>(), localeOf(c)), want.get<std::string>());
  }
}

TEST(FormatRate, Cases) {
  for (const auto& c : kCases["formatRate"]) {
    SCOPED_TRACE(trace(c));
    const Json want = testing::expectation(c["want"]);
    ASSERT_TRUE(want.is_string()) << "no expectation for this CLDR release";
    EXPECT_EQ(formatRate(c["x"].get<double>(), localeOf(c)), want.get<std::string>());
  }
}

TEST(RelativeAge, Cases) {
  auto& locale = testing::icuLocale("en");
  for (const auto& c : kCases["relativeAge"]) {
    SCOPED_TRACE(c.dump());
    const auto got = relativeAge(c["at"].get<std::string>(), c["nowMs"].get<std::int64_t>(), locale);
    if (c["want"].is_null()) {
      EXPECT_FALSE(got.has_value());
    } else {
      EXPECT_EQ(got, c["want"].get<std::string>());
    }
  }
}

TEST(RelativeAge, IsEnglishWhateverTheUserLocale) {
  const auto got = relativeAge("2026-10-31T00:02:31.000Z", 1793404951000 + 5 * 60000, testing::icuLocale("de"));
  EXPECT_EQ(got, "5 minutes ago");
}

}  // namespace
}  // namespace cambrel
