/*
 * Checks currency conversion, minor-unit digits and the stored text form against rates.json.
 * Amounts go from text to Decimal, through convert() or a Conversion, and are compared as plain
 * text, so every decimal place counts. Conversion has no expected values of its own: convert() is
 * the reference it has to match. The digit tests cover listed codes and then the whole built-in
 * table.
 */
#include "rates/conversion.h"

#include "rates/built_in_rates.h"
#include "tests/support/icu_cases.h"
#include "tests/support/cases.h"
#include "tests/support/rates_cases.h"

#include <gtest/gtest.h>

namespace cambrel {
namespace {

using Json = nlohmann::ordered_json;
const auto kCases = testing::loadCases("rates.json");

// Amounts are kept as text in the cases so that they do not pass through a double and lose digits.
// Text that is no number makes value() throw.
Decimal amount(const Json& text) { return Decimal::fromText(text.get<std::string>()).value(); }

TEST(Convert, BuiltInTable) {
  auto& locale = testing::icuLocale("en");
  for (const auto& c : kCases["convert"]) {
    SCOPED_TRACE(c.dump());
    const auto got = convert(amount(c["amount"]), c["from"].get<std::string>(), c["to"].get<std::string>(),
                             *builtInRates()->rates);
    if (c["want"].is_null()) {
      EXPECT_FALSE(got.has_value());
      continue;
    }
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->toFixed(), c["want"]);
    // `want` is the exact product, while `stored` is the same value rounded to the target
    // currency's digits.
    EXPECT_EQ(toStoredAmount(*got, c["to"].get<std::string>(), locale), c["stored"]);
  }
}

// These tables have gaps or zeros, and the lookup has to fail even where `from` and `to` are the
// same code.
TEST(Convert, MissingOrZeroRatesComeFirst) {
  for (const auto& c : kCases["convertWithTable"]) {
    SCOPED_TRACE(c.dump());
    const auto got = convert(amount(c["amount"]), c["from"].get<std::string>(), c["to"].get<std::string>(), testing::ratesTableOf(c["rates"]));
    if (c["want"].is_null()) {
      EXPECT_FALSE(got.has_value());
    } else {
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(got->toFixed(), c["want"]);
    }
  }
}

TEST(Convert, SameCodeReturnsTheAmountUnrounded) {
  // Has more than 20 decimals, so it would change if the same code went through the division, or
  // were rounded to JPY's 0 digits.
  const Decimal x = Decimal::fromText("1.0050000000000000000000000001").value();
  const auto got = convert(x, "JPY", "JPY", *builtInRates()->rates);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->toFixed(), x.toFixed());
}

// One amount into many currencies divides once; every result must be convert()'s, missing rates too.
TEST(Conversion, TheResultsOfConvert) {
  auto same = [](const Decimal& value, const std::string& from, const std::vector<std::string>& codes, const RatesMap& table) {
    // Conversion keeps references to the amount and the table and a view of the code. All three
    // are parameters here and outlive it.
    const Conversion conversion(value, from, table);
    for (const std::string& to : codes) {
      SCOPED_TRACE(from + " -> " + to);
      const auto want = convert(value, from, to, table);
      const auto got = conversion.to(to);
      // Inside a lambda a failed ASSERT leaves only the lambda, so the callers go on with their
      // next amount or table.
      ASSERT_EQ(got.has_value(), want.has_value());
      if (want) {
        EXPECT_EQ(got->toFixed(), want->toFixed());
      }
    }
  };
  for (const auto& c : kCases["convertWithTable"]) {
    SCOPED_TRACE(c.dump());
    // Adding the source code itself covers the path that returns the amount unchanged.
    std::vector<std::string> codes{c["to"].get<std::string>(), c["from"].get<std::string>(), "USD", "NONE"};
    same(amount(c["amount"]), c["from"].get<std::string>(), codes, testing::ratesTableOf(c["rates"]));
  }
  const RatesMap& table = *builtInRates()->rates;
  std::vector<std::string> codes;
  for (const auto& entry : table.entries()) codes.push_back(entry.code);
  codes.push_back("XYZ");
  for (const char* from : {"USD", "JPY", "KWD", "XYZ"}) {
    // Zero, a negative amount and a tiny one are included because the quotient is rounded to 20
    // places, where a different order of steps would show.
    for (const char* value : {"0", "1", "100", "-0.004", "1234567890.123456789", "0.00000000000000000001"}) {
      SCOPED_TRACE(std::string(value));
      same(Decimal::fromText(value).value(), from, codes, table);
    }
  }
}

TEST(FractionDigits, CldrDigitsAndTwoWhenRefused) {
  auto& locale = testing::icuLocale("en");
  for (const auto& c : kCases["fractionDigits"]) {
    SCOPED_TRACE(c.dump());
    EXPECT_EQ(fractionDigits(c["code"].get<std::string>(), locale), c["want"].get<int>());
  }
}

TEST(FractionDigits, EveryBuiltInCode) {
  auto& locale = testing::icuLocale("en");
  // The expectation lists only the exceptions, with the digit count as key and the codes as value.
  // Without one for the CLDR data in use the test stops, since the default of 2 would be wrong for
  // codes such as JPY.
  const Json special = testing::expectation(kCases["fractionDigitsOfBuiltIn"]);
  ASSERT_TRUE(special.is_object()) << "no expectation for CLDR " << testing::cldrMajorVersion();
  for (const auto& entry : builtInRates()->rates->entries()) {
    int want = 2;
    for (const auto& [digits, codes] : special.items()) {
      for (const auto& code : codes) {
        if (code == entry.code) want = std::stoi(digits);
      }
    }
    EXPECT_EQ(fractionDigits(entry.code, locale), want) << entry.code;
  }
}

TEST(ToStoredAmount, RoundsHalfUpAndNeverSignsZero) {
  auto& locale = testing::icuLocale("en");
  for (const auto& c : kCases["toStoredAmount"]) {
    SCOPED_TRACE(c.dump());
    const std::string got = toStoredAmount(amount(c["amount"]), c["code"].get<std::string>(), locale);
    EXPECT_EQ(got, c["want"]);
    // The text has to parse again, because a stored amount is later read as an expression.
    EXPECT_TRUE(Decimal::fromText(got).has_value()) << "a stored amount is a valid number";
  }
}

}  // namespace
}  // namespace cambrel
