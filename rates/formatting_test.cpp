/*
 * Checks the display texts against case tables, using ICU locales named by the cases. Expected
 * texts that vary with the CLDR release are resolved by testing::expectation before the
 * comparison. The number of places below one is also compared with a second calculation made
 * directly from the double, over hand-picked borders and generated values.
 */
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
    // A result that is not a string means the table has no text for the CLDR release in use; the
    // assertion then stops the test before the comparison.
    const Json want = testing::expectation(c["want"]);
    ASSERT_TRUE(want.is_string()) << "no expectation for this CLDR release";
    // The table holds amounts as texts, so digits that a double would lose still reach Decimal.
    const Decimal value = Decimal::fromText(c["amount"].get<std::string>()).value();
    EXPECT_EQ(formatAmount(value, c["code"].get<std::string>(), localeOf(c)), want.get<std::string>());
  }
}

TEST(FormatAmount, ConvertedAmounts) {
  for (const auto& c : kCases["formatConverted"]) {
    SCOPED_TRACE(trace(c));
    // The expected texts depend on the built-in rates: changing that table can change them too.
    const auto value = convert(Decimal::fromText(c["amount"].get<std::string>()).value(), c["from"].get<std::string>(),
                               c["to"].get<std::string>(), *builtInRates()->rates);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(formatAmount(*value, c["to"].get<std::string>(), localeOf(c)), c["want"]);
  }
}

// Below one, the places follow the value's nearest double against the doubles nearest the powers of
// ten; they are worked out from the value's own digits unless rounding could carry it to a power.
// Both must agree everywhere, most of all just below each power, where 0.0999999999999999986 is
// the double 0.1 already.
TEST(AmountDigits, PlacesBelowOneFollowTheNearestDouble) {
  const auto reference = [](const Decimal& value, int d) {
    const double a = std::abs(value.toNumber());
    // A value whose double is 0 or 1 keeps the currency's digits: 1e-330 is too small for a double
    // and becomes 0, so USD keeps 2.
    if (!(a > 0 && a < 1)) return d;
    const int e = a >= 0.1 ? -1 : a >= 0.01 ? -2 : a >= 0.001 ? -3 : a >= 0.0001 ? -4 : -5;
    // For 0.05, e is -2 and 3 - e is 5, so USD shows up to 5 places; from e = -5 on, the cap of 8
    // holds.
    return std::min(8, std::max(d, 3 - e));
  };
  // 0.99999999999999994 and 0.99999999999999995 lie on either side of the midpoint between 1 and
  // the double below it. The first stays below one and gets 4 places; the second becomes 1 and
  // gets only the currency's digits.
  std::vector<std::string> texts = {"0.1", "0.01", "0.001", "0.0001", "0.00001", "0.5", "0.09", "0.0999", "1e-300",
                                    "1e-330", "-0.05", "0.000099999", "0.999999999999999", "0.9999999999999999",
                                    "0.99999999999999994", "0.99999999999999995", "0.999999999999999999999",
                                    "0.0123456789012345678901234567890123456789012345"};
  for (const std::string power : {"0.", "0.0", "0.00", "0.000", "0.0000"}) {
    // Just below each power: 14 to 24 nines, with and without a last digit that tips the rounding.
    for (int nines = 14; nines <= 24; ++nines) {
      for (const std::string last : {"", "1", "4", "5", "6", "9"}) texts.push_back(power + std::string(nines, '9') + last);
    }
    // With "0." the tails 86122 and 86123 straddle the midpoint between 0.1 and the double below
    // it: the first gives 5 places, the second 4.
    for (const std::string tail : {"86122", "86123", "83", "88", "5"}) texts.push_back(power + "09999999999999999" + tail);
  }
  std::uint64_t seed = 42;
  for (int i = 0; i < 2000; ++i) {
    // Unsigned arithmetic wraps at 64 bits, and the seed is constant, so each run tests the same
    // 2000 texts.
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    // Up to 6 leading zeros, then a number of at most 53 bits, which is 16 digits or fewer.
    texts.push_back("0." + std::string(seed % 7, '0') + std::to_string(seed >> 11));
  }
  IcuLocaleService& locale = testing::icuLocale("en");
  for (const std::string& text : texts) {
    const Decimal value = Decimal::fromText(text).value();
    for (const char* code : {"USD", "JPY", "KWD"}) {
      const int d = fractionDigits(code, locale);
      EXPECT_EQ(amountDigits(value, code, locale).maxFraction, reference(value, d)) << text << " " << code;
    }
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
    // A null expectation marks a time stamp that cannot be read.
    if (c["want"].is_null()) {
      EXPECT_FALSE(got.has_value());
    } else {
      EXPECT_EQ(got, c["want"].get<std::string>());
    }
  }
}

TEST(RelativeAge, IsEnglishWhateverTheUserLocale) {
  // The current time is the time stamp's own instant plus 300 000 ms; adding the half minute gives
  // 5.5 minutes, floored to 5.
  const auto got = relativeAge("2026-10-31T00:02:31.000Z", 1793404951000 + 5 * 60000, testing::icuLocale("de"));
  EXPECT_EQ(got, "5 minutes ago");
}

}  // namespace
}  // namespace cambrel
