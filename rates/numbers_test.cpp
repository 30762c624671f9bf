/*
 * Runs the three numeral functions over tables in formatting.json. Results of toSixSignificant are
 * also read back with parseTypedNumber and written again, which must not change the text.
 */
#include "rates/numbers.h"

#include "tests/support/cases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace cambrel {
namespace {

using Json = nlohmann::ordered_json;
const auto kCases = testing::loadCases("formatting.json");

// Tables write the values JSON has no number for as texts.
double numberOf(const Json& value) {
  if (value.is_number()) return value.get<double>();
  const std::string text = value.get<std::string>();
  if (text == "Infinity") return std::numeric_limits<double>::infinity();
  if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
  // Any text other than the two infinities counts as NaN, a misspelt one included.
  return std::numeric_limits<double>::quiet_NaN();
}

TEST(ParseTypedNumber, Cases) {
  for (const auto& c : kCases["parseTypedNumber"]) {
    SCOPED_TRACE(c.dump());
    const double got = parseTypedNumber(c["in"].get<std::string>());
    const double want = numberOf(c["want"]);
    // NaN is unequal even to itself, so EXPECT_EQ could never accept it.
    if (std::isnan(want)) {
      EXPECT_TRUE(std::isnan(got)) << got;
    } else {
      EXPECT_EQ(got, want);
    }
  }
}

TEST(ToSixSignificant, CasesReadBackByParseTypedNumber) {
  for (const auto& c : kCases["toSixSignificant"]) {
    SCOPED_TRACE(c.dump());
    const double x = numberOf(c["in"]);
    const std::string got = toSixSignificant(x);
    EXPECT_EQ(got, c["want"]);
    // Values that are not finite give the empty text, which would read back as 0 and be written as
    // "0".
    if (!got.empty()) {
      const double back = parseTypedNumber(got);
      EXPECT_EQ(toSixSignificant(back), got);
    }
  }
}

TEST(ShortestNumeral, Cases) {
  for (const auto& c : kCases["shortestNumeral"]) {
    SCOPED_TRACE(c.dump());
    EXPECT_EQ(shortestNumeral(numberOf(c["in"])), c["want"]);
  }
}

}  // namespace
}  // namespace cambrel
